// What a client makes of one received line (without its CR LF). A line beginning with "<<" is
// one of the server's status lines and carries no checksum. Any other line must end in the
// checksum of what comes before it; one that does not, one too short to carry a checksum and a
// kind, and one longer than any frame (the splitter's overlong line) are checksum failures, which
// the server answers by sending the frame again. A frame whose checksum is good is taken only as
// a record of its kind: the kind's exact length (STAFF from nothing up to our width), dates
// dd/mm/yyyy or blank, numbers that read with no more decimals than their columns carry and fit
// our field, the merchant asked for and a date in the range asked for. Anything else is a fault
// naming the frame and what is wrong with it; the reader never throws.
#pragma once

#include <string>
#include <string_view>

#include "transfer/frame_record.h"
#include "xbase/date.h"

namespace transfer {

// The status lines of a server.
inline constexpr std::string_view kCompleted = "<< COMPLETED >>";
inline constexpr std::string_view kReadError = "<< READ ERROR >>";
inline constexpr std::string_view kIncorrectPassword = "<< INCORRECT PASSWORD >>";

// What the client asked for: one merchant's records, or every merchant's when the code asked is
// the installation's all-merchants code, dated first .. last.
struct RequestScope {
  std::string code;
  bool everyMerchant = false;
  xbase::JulianDay first = xbase::kEmptyDate;
  xbase::JulianDay last = xbase::kEmptyDate;
};

struct ReceivedFrame {
  enum class Kind { Record, Status, ChecksumFailure, Fault };
  Kind kind = Kind::Fault;
  FrameRecord record;  // Record
  std::string text;    // Status: the line; Fault: what is wrong (code page 874)
};

ReceivedFrame readReceived(std::string_view line, bool overlong, const RequestScope& scope);

// The record of a frame whose checksum was found good, or the fault (Fault) that refuses it.
ReceivedFrame readFrame(std::string_view line, const RequestScope& scope);

}  // namespace transfer
