/*
 * Builds and recognises a frame's acknowledgement, which is "OK" followed by the frame's last six
 * columns, the columns that carry its checksum.
 */
#include "transfer/acknowledgement.h"

#include "common/trim.h"
#include "transfer/checksum.h"

namespace transfer {

namespace {

constexpr std::string_view kOk = "OK";

}  // namespace

std::string acknowledgement(std::string_view frame) {
  // A frame shorter than six columns is appended whole.
  return std::string(kOk) + std::string(frame.substr(frame.size() < kChecksumColumns ? 0 : frame.size() - kChecksumColumns));
}

bool acknowledges(std::string_view line, std::string_view awaitedFrame) {
  if (common::trimmed(line) == kOk) return true;
  // Only a line of exactly "OK" plus six columns is read further, and the carried checksums are
  // compared as read, not recomputed.
  if (line.size() != kOk.size() + kChecksumColumns || line.substr(0, kOk.size()) != kOk) return false;
  const std::optional<long> carried = carriedChecksum(line), awaited = carriedChecksum(awaitedFrame);
  return carried && awaited && *carried == *awaited;
}

}  // namespace transfer
