// The line under the server window's status, for the operator who comes back to the server: the
// result of the last call when it ended other than completed ("<< INCORRECT PASSWORD >>", why a
// request did not read), or what the tables said during it. A call that begins clears it, so a
// result is never shown beside a later call; a standing fault of the server (an address it cannot
// listen on) shows whenever no call has anything to say.
#pragma once

#include <string>

#include "transfer/server_poll.h"

namespace transfer {

class ServerNote {
 public:
  enum class Line { Serial, Network };

  // A fault that holds while the server runs.
  void setStanding(std::string text) { standing_ = std::move(text); }
  // What the tables said during the current call.
  void said(std::string text) { call_ = std::move(text); }
  // One look at a line's calls after its step.
  void follow(Line line, const CallTally& tally);
  // The note to show (code page 874).
  const std::string& text() const { return call_.empty() ? standing_ : call_; }

 private:
  CallTally seen_[2];
  std::string standing_;
  std::string call_;
};

}  // namespace transfer
