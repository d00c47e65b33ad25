#include "xbase/number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace xbase {

namespace {
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
double pow10(int n) { return n >= 0 && n <= 22 ? kPow10[n] : std::pow(10.0, n); }

// From 2^52 on a double holds no fraction, so there is nothing left to round.
constexpr double kWholeOnly = 4503599627370496.0;
// Numbers scaled below this are whole numbers of at most 15 digits, exact in a double.
constexpr double kExactDigits = 1e15;

// The text of |value| (finite) with dec decimals. A double carries 15 to 17 significant digits:
// those are the shortest digits that read back as the same double, and places past them are
// zeros, never the digits of the binary fraction.
std::string unsignedText(double value, int dec) {
  char buf[400];
  const double a = std::fabs(value);
  char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific).ptr;
  const char* e = std::find(buf, end, 'e');
  std::string digits;
  for (const char* c = buf; c != e; ++c)
    if (*c != '.') digits += *c;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  if (static_cast<int>(digits.size()) - 1 - exponent > dec) {
    // Digits past the decimals asked for: rounded there (the places kept all lie within the
    // double's own digits).
    end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, dec).ptr;
    return std::string(buf, end);
  }
  auto digit = [&](int i) { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0'; };
  std::string out;
  const int whole = exponent + 1;
  if (whole <= 0) out = "0";
  for (int i = 0; i < whole; ++i) out += digit(i);
  if (dec > 0) out += '.';
  for (int i = 0; i < dec; ++i) out += digit(whole + i);
  return out;
}

}  // namespace

double roundHalfAway(double value, int dec) {
  if (!std::isfinite(value)) return value;
  double p = pow10(dec);
  double s = std::fabs(value) * p;
  if (s >= kWholeOnly) return value;
  // Half away from zero, forgiving a few units of the last place (2.675 * 100 is
  // 267.49999999999997); never so much that a whole number moves up.
  const double whole = std::floor(s);
  const double r = s - whole >= 0.5 - std::min(s * 4 * DBL_EPSILON, 0.25) ? whole + 1 : whole;
  double out = r / p;
  return value < 0 ? -out : out;
}

bool formatFixed(double value, int width, int dec, char* out) {
  if (width <= 0) return true;
  if (dec < 0) dec = 0;
  if (dec > 20) dec = 20;
  // At most 20 decimals and |value| < 1e300 keep the text within the buffer.
  char buf[400];
  int n;
  const double r0 = std::isfinite(value) ? roundHalfAway(value, dec) : 0;
  if (std::isfinite(value) && dec <= 9 && std::fabs(r0) * pow10(dec) < kExactDigits) {
    // Common case without printf: the rounded value as a scaled whole number.
    const long long scaled = std::llround(std::fabs(r0) * pow10(dec));
    char digits[32];
    int len = 0;
    long long v = scaled;
    do {
      digits[len++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 || len <= dec);
    n = 0;
    if (r0 < 0 && scaled != 0) buf[n++] = '-';
    for (int i = len - 1; i >= 0; --i) {
      buf[n++] = digits[i];
      if (i == dec && dec > 0) buf[n++] = '.';
    }
  } else if (!std::isfinite(value) || std::fabs(value) >= 1e300) {
    n = width + 1;
  } else {
    const double r = roundHalfAway(value, dec);
    std::string text = unsignedText(r, dec);
    if (r < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');  // no "-0.00"
    n = static_cast<int>(text.size());
    if (n < static_cast<int>(sizeof buf)) std::memcpy(buf, text.data(), text.size());
  }
  if (n < 0 || n > width || n >= static_cast<int>(sizeof buf)) {
    std::memset(out, '*', static_cast<size_t>(width));
    return false;
  }
  std::memset(out, ' ', static_cast<size_t>(width - n));
  std::memcpy(out + (width - n), buf, static_cast<size_t>(n));
  return true;
}

std::string formatFixed(double value, int width, int dec) {
  std::string s(static_cast<size_t>(width > 0 ? width : 0), ' ');
  formatFixed(value, width, dec, s.data());
  return s;
}

double parseNumber(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Digits are gathered into an integer and scaled once: exact for the widths of N fields.
  // Up to 15 digits the digits make an exact whole number and one division by an exact power of
  // ten rounds correctly; longer texts go to the correctly rounding library parser.
  const size_t start = i;
  unsigned long long mantissa = 0;
  int digits = 0, fraction = 0;
  bool inFraction = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (digits < 19) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      ++digits;
      if (inFraction) ++fraction;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  double v;
  if (digits <= 15 && fraction <= 22) {
    v = static_cast<double>(mantissa);
    if (fraction) v /= pow10(fraction);
  } else {
    v = 0;
    std::from_chars(text.data() + start, text.data() + i, v, std::chars_format::fixed);
  }
  return negative ? -v : v;
}

}  // namespace xbase
