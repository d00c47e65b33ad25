#include "xbase/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace xbase {

namespace {
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
double pow10(int n) { return n >= 0 && n <= 22 ? kPow10[n] : std::pow(10.0, n); }
}  // namespace

double roundHalfAway(double value, int dec) {
  if (!std::isfinite(value)) return value;
  double p = pow10(dec);
  double s = std::fabs(value) * p;
  double r = std::floor(s + 0.5 + s * 4 * DBL_EPSILON);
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
  if (std::isfinite(value) && dec <= 9 && std::fabs(r0) * pow10(dec) < 1e18) {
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
    double r = roundHalfAway(value, dec);
    if (r == 0) r = 0;  // no "-0.00"
    n = std::snprintf(buf, sizeof buf, "%.*f", dec, r);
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
  unsigned long long mantissa = 0;
  int digits = 0, fraction = 0;
  bool inFraction = false, any = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        if (inFraction) ++fraction;
      } else if (!inFraction) {
        // Too many digits for the integer: fall back to the library parser.
        std::string copy(text);
        return std::strtod(copy.c_str(), nullptr);
      }
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!any) return 0.0;
  double v = static_cast<double>(mantissa);
  if (fraction) v /= pow10(fraction);
  return negative ? -v : v;
}

}  // namespace xbase
