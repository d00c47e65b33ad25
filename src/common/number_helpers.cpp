/*
 * Provides money rounding, quarter rounding, zero padding, field splitting and discount texts.
 * Discount rounds each percentage part with xround when asked to.
 */
#include "common/number_helpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "xbase/number_text.h"

namespace common {

double xround(double value, int decimals, bool generous) {
  const bool negative = value < 0;
  // p is 10 to the power decimals, so decimals -1 gives 0.1 and rounds to tens.
  const double p = std::pow(10.0, decimals);
  double x = std::fabs(value) * p;
  double whole = std::floor(x);
  double fraction = x - whole;
  // A decimal half such as 2.345 reaches here as 0.50000000000003: representation error is not
  // taken as "above one half".
  const double noise = std::max(1e-9, x * 8 * DBL_EPSILON);
  // For example, 2.345 at 2 decimals gives x ≈ 234.5, whose fraction is not above 0.5 + noise, so
  // the result is 2.34. With generous, the fraction ≥ 0.499999 and the result is 2.35.
  if (generous ? fraction >= 0.499999 : fraction > 0.5 + noise) whole += 1;
  // Dividing back by p can leave binary error, which roundHalfAway trims. Negative decimals are
  // trimmed at 0.
  double r = xbase::roundHalfAway(whole / p, decimals > 0 ? decimals : 0);
  return negative ? -r : r;
}

double stang(double value) {
  const double whole = std::trunc(value);
  const double f = value - whole;
  // Whole numbers return unchanged, and so do negative values, whose truncated fraction is
  // negative. For example, 3.30 gives 3.25 and 3.90 gives 4.
  if (f <= 0) return value;
  if (f <= 0.125) return whole;
  if (f <= 0.375) return whole + 0.25;
  if (f <= 0.625) return whole + 0.50;
  if (f <= 0.875) return whole + 0.75;
  return whole + 1;
}

std::string zeroPadded(double value, int width) {
  if (width <= 0) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::trunc(value));
  // Digits are padded and then cut from the left, so 42 at width 5 gives "00042" and 123456 at
  // width 3 gives "456".
  std::string digits = std::string(static_cast<size_t>(width), '0') + buf;
  return digits.substr(digits.size() - static_cast<size_t>(width));
}

std::string splitField(std::string_view text, long n, char separator) {
  if (n <= 0) return "";
  std::string s(text);
  // The appended separator lets the last field end at a separator. For "a,b", n 2 gives "b" and n
  // 3 gives "".
  s += separator;
  size_t start = 0;
  for (long field = 1;; ++field) {
    size_t end = s.find(separator, start);
    if (end == std::string::npos) return "";
    if (field == n) return s.substr(start, end - start);
    start = end + 1;
  }
}

double splitNumber(std::string_view field, int* decimals) {
  std::string kept;
  for (char c : field)
    if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') kept += c;
  if (decimals) {
    size_t dot = kept.find('.');
    *decimals = dot == std::string::npos ? 0 : static_cast<int>(kept.size() - dot - 1);
  }
  return xbase::parseNumber(kept);
}

double discount(double amount, std::string_view text, bool roundPercentages, bool generous) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  std::string_view t = b == std::string_view::npos ? std::string_view() : text.substr(b, e - b + 1);
  double remainder = amount;
  std::string buffer;
  auto takeFixed = [&] {
    remainder -= xbase::parseNumber(buffer);
    buffer.clear();
  };
  // The text is applied in order to a falling remainder. Digits collect, "%" takes that percent of
  // what remains, and "+" or "-" subtracts the collected number as a fixed amount. For example,
  // 100 with "10%+5" takes 10, then 5, and returns 15. "10%10%" takes 10, then 9, and returns 19.
  for (char c : t) {
    if ((c >= '0' && c <= '9') || c == '.') {
      buffer += c;
    } else if (c == '%') {
      double part = remainder * xbase::parseNumber(buffer) / 100.0;
      if (roundPercentages) part = xround(part, 2, generous);
      remainder -= part;
      buffer.clear();
    } else if (c == '+' || c == '-') {
      takeFixed();
    }
  }
  // A trailing number without "%" counts as a fixed amount.
  takeFixed();
  return amount - remainder;
}

}  // namespace common
