/*
 * Turns runtime values into the text xBase prints and parses dates back from text. Numbers use
 * their own width or one derived from their size. Dates go to and from dd/mm/yyyy, with two-digit
 * years placed through the epoch window in Settings. Text comparison follows the SET EXACT rules.
 */
#include "xbase/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "xbase/number_text.h"

namespace xbase {

int defaultIntegerWidth(double value) {
  double a = std::fabs(value);
  // Any magnitude below 1e9 fits in the standard width of 10.
  if (a < 1e9) return 10;
  // Wider numbers get one place more than their digits, for the sign.
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.0f", std::floor(a));
  // For 12345678901 the integer text has 11 digits, so the width is 12.
  return n + 1 > 10 ? n + 1 : 10;
}

std::string numberToText(const Value& number) {
  const int dec = number.decimals() > 0 ? number.decimals() : 0;
  int width = number.width();
  // With no width of its own, 3.5 with 2 decimals gets 10 + 2 + 1 = 13 places, the 1 being the
  // decimal point.
  if (width <= 0) width = defaultIntegerWidth(number.asNumber()) + (dec ? dec + 1 : 0);
  return formatFixed(number.asNumber(), width, dec);
}

std::string dateToText(JulianDay date) {
  if (date == kEmptyDate) return "  /  /    ";
  int y, m, d;
  ymdFromJulian(date, y, m, d);
  char buf[10] = {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10), '/',
                  static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '/',
                  static_cast<char>('0' + y / 1000), static_cast<char>('0' + y / 100 % 10),
                  static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10)};
  return std::string(buf, 10);
}

// Accepts exactly three digit runs of at most four digits each, separated by '/', '.', '-' or ' '.
// Leading spaces before a run are skipped, and any other character gives the empty date.
JulianDay textToDate(std::string_view text, const Settings& settings) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int p = 0;
  bool inNumber = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (p > 2) return kEmptyDate;
      parts[p] = parts[p] * 10 + (c - '0');
      if (++digits[p] > 4) return kEmptyDate;
      inNumber = true;
    } else if (c == ' ' && !inNumber) {
      continue;
    } else {
      if (inNumber) ++p;
      inNumber = false;
      if (c != '/' && c != '.' && c != '-' && c != ' ') return kEmptyDate;
    }
  }
  if (inNumber) ++p;
  if (p != 3) return kEmptyDate;
  int year = parts[2];
  // With epoch 1970, "05" first becomes 1905, which lies below 1970, so it moves to 2005; "85"
  // stays 1985.
  if (digits[2] <= 2) {
    int century = settings.epoch / 100 * 100;
    year += century;
    if (year < settings.epoch) year += 100;
  }
  // Parts are day, month, year in that order; whether that day and month exist is left to
  // julianFromYmd.
  return julianFromYmd(year, parts[1], parts[0]);
}

std::string displayText(const Value& value) {
  switch (value.type()) {
    case Value::Type::Nil: return "NIL";
    case Value::Type::Logical: return value.asLogical() ? ".T." : ".F.";
    case Value::Type::Number: return numberToText(value);
    case Value::Type::Date: return dateToText(value.asDate());
    case Value::Type::Text: return value.asText();
    case Value::Type::Array: return "{ Array of " + std::to_string(value.asArray().size()) + " }";
  }
  return {};
}

int compareText(std::string_view left, std::string_view right, bool exact) {
  // With exact false, an empty right text equals anything. "ABC" against "AB" gives 0 here and 1
  // with exact; "AB" against "ABC" gives -1 either way.
  if (!exact && right.empty()) return 0;
  size_t n = left.size() < right.size() ? left.size() : right.size();
  int c = n ? std::memcmp(left.data(), right.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (left.size() == right.size()) return 0;
  if (left.size() > right.size()) return exact ? 1 : 0;
  return -1;
}

int literalDecimals(std::string_view text) {
  size_t dot = text.find('.');
  // For "0.10" the dot is at 1 and the size is 4, so 4 - 1 - 1 = 2.
  return dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

}  // namespace xbase
