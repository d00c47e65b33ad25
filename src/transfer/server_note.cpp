#include "transfer/server_note.h"

#include "transfer/frame_reader.h"

namespace transfer {

namespace {

// What the note says of a call that ended other than completed, when the server knows why.
std::string endNote(CallEnd end, const std::string& fault) {
  switch (end) {
    case CallEnd::ReadError: return fault.empty() ? std::string(kReadError) : fault;
    case CallEnd::IncorrectPassword: return std::string(kIncorrectPassword);
    default: return {};
  }
}

}  // namespace

void ServerNote::follow(Line line, const CallTally& tally) {
  CallTally& seen = seen_[static_cast<int>(line)];
  if (tally.begun != seen.begun) call_.clear();
  if (tally.ended != seen.ended)
    if (std::string why = endNote(tally.lastEnd, tally.lastFault); !why.empty()) call_ = std::move(why);
  seen = tally;
}

}  // namespace transfer
