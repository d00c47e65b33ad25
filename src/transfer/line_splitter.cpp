/*
 * Collects bytes into current_ and moves each line that the terminator ends into the lines_ queue,
 * where next hands it out oldest first. A line that grows too long is trimmed while it arrives and
 * is queued as an empty overlong entry.
 */
#include "transfer/line_splitter.h"

#include <stdexcept>

namespace transfer {

LineSplitter::LineSplitter(size_t longest, std::string terminator)
    : longest_(longest), terminator_(std::move(terminator)) {
  // The tail test in push needs at least one terminator byte.
  if (terminator_.empty()) throw std::logic_error("a line needs a terminator");
}

void LineSplitter::push(std::string_view bytes) {
  const size_t end = terminator_.size();
  for (const char c : bytes) {
    current_ += c;
    // The tail is checked after every byte, so a CR LF split across two pushes is still found.
    if (current_.size() >= end && current_.compare(current_.size() - end, end, terminator_) == 0) {
      current_.resize(current_.size() - end);
      // A line of exactly longest bytes is kept; one byte more makes it overlong.
      lines_.push_back(overlong_ || current_.size() > longest_ ? ReceivedText{{}, true} : ReceivedText{current_, false});
      current_.clear();
      overlong_ = false;
    } else if (current_.size() > longest_ + end) {
      // Past any line we take: keep only what could begin the terminator.
      overlong_ = true;
      // end - 1 bytes are kept: with CR LF, a trailing CR can still meet its LF. With CR alone,
      // nothing is kept.
      current_.erase(0, current_.size() - (end - 1));
    }
  }
}

std::optional<ReceivedText> LineSplitter::next() {
  if (lines_.empty()) return std::nullopt;
  ReceivedText line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void LineSplitter::clear() {
  current_.clear();
  overlong_ = false;
  lines_.clear();
}

}  // namespace transfer
