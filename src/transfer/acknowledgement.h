// The client's acknowledgement of a frame. Ours sends "OK" followed by the frame's checksum, so
// that the server can tell a late "OK" for a frame it sent again from one for the frame it awaits;
// older clients send a plain "OK", which a server must still take; older servers look for "OK"
// anywhere in the line, which they find in ours.
#pragma once

#include <string>
#include <string_view>

namespace transfer {

// "OK" and the six checksum columns of the frame (without CR LF).
std::string acknowledgement(std::string_view frame);

// Whether a received line (without CR LF) acknowledges the awaited frame: a plain "OK", or "OK"
// with that frame's checksum. An "OK" with another checksum is for an earlier sending.
bool acknowledges(std::string_view line, std::string_view awaitedFrame);

}  // namespace transfer
