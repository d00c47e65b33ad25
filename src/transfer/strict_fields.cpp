/*
 * Reads a received date or number only when its columns hold exactly what a sender writes. The
 * helpers check that every character is a digit before any value is made, and a number is built
 * from all its digits as one integer and then scaled once.
 */
#include "transfer/strict_fields.h"

#include <cmath>

namespace transfer {

namespace {

bool digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

int digitsValue(std::string_view text) {
  int v = 0;
  for (const char c : text) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

std::optional<xbase::JulianDay> strictDate(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  // Both blank forms give the empty date. They are tested before the slashes because ten blanks
  // have none.
  if (text == "          " || text == "  /  /    ") return xbase::kEmptyDate;
  if (text[2] != '/' || text[5] != '/') return std::nullopt;
  const std::string_view day = text.substr(0, 2), month = text.substr(3, 2), year = text.substr(6, 4);
  if (!digits(day) || !digits(month) || !digits(year)) return std::nullopt;
  const xbase::JulianDay jd = xbase::julianFromYmd(digitsValue(year), digitsValue(month), digitsValue(day));
  // An empty date from julianFromYmd counts as a refusal here, so a written date can never read as
  // blank.
  if (jd == xbase::kEmptyDate) return std::nullopt;
  return jd;
}

std::optional<double> strictNumber(std::string_view text, int decimals) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const std::string_view rest = text.substr(i);
  const size_t point = rest.find('.');
  const std::string_view whole = rest.substr(0, point);
  // digits() refuses an empty part, so blank columns, a lone minus and ".5" are all refused. A
  // minus after any digit, or blanks after the number, fail the same test.
  if (!digits(whole) || whole.size() > 15) return std::nullopt;
  std::string_view fraction;
  if (point != std::string_view::npos) {
    fraction = rest.substr(point + 1);
    // "1." leaves an empty fraction, which is refused. With decimals 0 any point is refused.
    if (!digits(fraction) || fraction.size() > static_cast<size_t>(decimals)) return std::nullopt;
  }
  // Whole number of the digits, scaled once: exact for the widths of the frame's columns.
  double scaled = 0;
  for (const char c : whole) scaled = scaled * 10 + (c - '0');
  for (const char c : fraction) scaled = scaled * 10 + (c - '0');
  // For "  -12.50" with decimals 2, scaled is 1250, divided by 10^2 it gives 12.5, and that is
  // negated.
  const double value = scaled / std::pow(10.0, static_cast<double>(fraction.size()));
  return negative ? -value : value;
}

}  // namespace transfer
