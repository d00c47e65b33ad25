/*
 * Sums a frame's bytes, writes the sum in six columns and reads it back from a line's end;
 * checksumMatches puts the reading and the sum together.
 */
#include "transfer/checksum.h"

#include "xbase/number_text.h"

namespace transfer {

long frameChecksum(std::string_view text) {
  long sum = 0;
  // For example, "AB" sums to 65 + 66 = 131.
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return sum;
}

std::string checksumColumns(long sum) {
  return xbase::formatFixed(static_cast<double>(sum), kChecksumColumns, 0);
}

std::optional<long> carriedChecksum(std::string_view line) {
  if (line.size() < static_cast<size_t>(kChecksumColumns)) return std::nullopt;
  const std::string_view columns = line.substr(line.size() - kChecksumColumns);
  size_t i = 0;
  while (i < columns.size() && columns[i] == ' ') ++i;
  // Six blanks carry nothing, and a blank after a digit also fails, since it is not a digit.
  if (i == columns.size()) return std::nullopt;
  long sum = 0;
  for (; i < columns.size(); ++i) {
    if (columns[i] < '0' || columns[i] > '9') return std::nullopt;
    sum = sum * 10 + (columns[i] - '0');
  }
  return sum;
}

bool checksumMatches(std::string_view line) {
  const std::optional<long> carried = carriedChecksum(line);
  // A line shorter than six columns yields nothing first, so the subtraction is never reached for
  // it.
  return carried && *carried == frameChecksum(line.substr(0, line.size() - kChecksumColumns));
}

}  // namespace transfer
