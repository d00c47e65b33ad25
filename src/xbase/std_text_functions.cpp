/*
 * Registers the text functions of stored expressions: trimming, case change, length, extraction,
 * search, replacement, padding, character codes and TRANSFORM with its TRAN alias. Functions read
 * their arguments through FunctionArgs, which converts or rejects them. Functions that can build
 * long text check the result size against FunctionArgs::kMaxTextLength before building it and call
 * fail when it would be exceeded. Positions in the language start at 1, so positions from
 * std::string are shifted by one, and case change touches only the ASCII letters.
 */
#include <algorithm>
#include <cmath>

#include "xbase/function_args.h"
#include "xbase/picture.h"
#include "xbase/std_functions.h"

namespace xbase {

namespace {

// Whole-number result with width -1 and no decimals, used for lengths, positions and codes.
Value width10(double n) { return Value::number(n, -1, 0); }

// Only spaces are trimmed; tabs and other blanks stay, and all-space text gives empty text.
std::string rtrim(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
std::string ltrim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// The text a pad function works on: numbers and dates as they are shown.
std::string padSource(FunctionArgs& a) {
  const Value& v = a.at(0);
  switch (v.type()) {
    case Value::Type::Text: return v.asText();
    // Numbers lose the leading spaces of their shown form before padding.
    case Value::Type::Number: return ltrim(numberToText(v));
    case Value::Type::Date: return dateToText(v.asDate());
    // Logicals, arrays and other types fail.
    default: a.fail();
  }
}

char fillOf(FunctionArgs& a) {
  if (!a.given(2)) return ' ';
  const std::string& f = a.text(2);
  // Only the first character of the fill text is used; empty fill text falls back to a space.
  return f.empty() ? ' ' : f[0];
}

}  // namespace

void registerTextFunctions(Runtime& rt) {
  defineFunction(rt, "ALLTRIM", [](FunctionArgs& a) { return Value::text(ltrim(rtrim(a.text(0)))); });
  defineFunction(rt, "TRIM", [](FunctionArgs& a) { return Value::text(rtrim(a.text(0))); });
  defineFunction(rt, "RTRIM", [](FunctionArgs& a) { return Value::text(rtrim(a.text(0))); });
  defineFunction(rt, "LTRIM", [](FunctionArgs& a) { return Value::text(ltrim(a.text(0))); });
  defineFunction(rt, "UPPER", [](FunctionArgs& a) {
    std::string s = a.text(0);
    for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return Value::text(std::move(s));
  });
  defineFunction(rt, "LOWER", [](FunctionArgs& a) {
    std::string s = a.text(0);
    for (char& c : s) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return Value::text(std::move(s));
  });
  defineFunction(rt, "LEN", [](FunctionArgs& a) {
    // An array's length is its element count; anything else is read as text.
    if (a.is(0, Value::Type::Array)) return width10(static_cast<double>(a.at(0).asArray().size()));
    return width10(static_cast<double>(a.text(0).size()));
  });
  defineFunction(rt, "LEFT", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    // A count beyond the text gives the whole text.
    return Value::text(s.substr(0, std::min(a.count(1), s.size())));
  });
  defineFunction(rt, "RIGHT", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    size_t n = std::min(a.count(1), s.size());
    return Value::text(s.substr(s.size() - n));
  });
  defineFunction(rt, "SUBSTR", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    long long start = a.whole(1);
    const long long size = static_cast<long long>(s.size());
    // Negative starts count from the end: with "HELLO", -2 gives start 4 and "LO"; a start before
    // the first character becomes 1, start 0 is taken as 1, and a start past the end gives empty
    // text.
    if (start < 0) start = std::max(size + start + 1, 1LL);
    if (start == 0) start = 1;
    if (start > size) return Value::text("");
    size_t from = static_cast<size_t>(start - 1);
    // Without a length the rest of the text is taken; substr stops at the end for any longer
    // length.
    size_t len = a.given(2) ? a.count(2) : s.size();
    return Value::text(s.substr(from, len));
  });
  defineFunction(rt, "AT", [](FunctionArgs& a) {
    const std::string& needle = a.text(0);
    const std::string& hay = a.text(1);
    // An empty needle gives 0, although std::string::find would match it at position 0.
    size_t p = needle.empty() ? std::string::npos : hay.find(needle);
    return width10(p == std::string::npos ? 0 : static_cast<double>(p + 1));
  });
  defineFunction(rt, "RAT", [](FunctionArgs& a) {
    const std::string& needle = a.text(0);
    const std::string& hay = a.text(1);
    size_t p = needle.empty() ? std::string::npos : hay.rfind(needle);
    return width10(p == std::string::npos ? 0 : static_cast<double>(p + 1));
  });
  defineFunction(rt, "STRTRAN", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    const std::string& search = a.text(1);
    std::string with = a.given(2) ? a.text(2) : std::string();
    long long first = a.wholeOr(3, 1);
    long long count = a.wholeOr(4, -1);
    if (search.empty()) return Value::text(s);
    std::string out;
    size_t pos = 0;
    long long seen = 0, done = 0;
    // The result keeps to the bound of every text a function builds (as REPLICATE's).
    const auto limit = static_cast<size_t>(FunctionArgs::kMaxTextLength);
    while (true) {
      size_t at = s.find(search, pos);
      if (at == std::string::npos) break;
      ++seen;
      out.append(s, pos, at - pos);
      // Occurrences are counted from 1 and do not overlap; replacing starts at the first-th and
      // stops after count replacements, a negative count meaning all. STRTRAN("a-a-a", "a", "b",
      // 2, 1) gives "a-b-a".
      if (seen >= first && (count < 0 || done < count)) {
        if (out.size() + with.size() > limit) a.fail();
        out += with;
        ++done;
      } else {
        out += search;
      }
      pos = at + search.size();
    }
    // The tail is checked against the limit as each replacement was, before it is appended.
    if (out.size() + (s.size() - pos) > limit) a.fail();
    out.append(s, pos, std::string::npos);
    return Value::text(std::move(out));
  });
  defineFunction(rt, "STUFF", [](FunctionArgs& a) {
    std::string s = a.text(0);
    long long startN = a.whole(1);
    // The 1-based start is clamped to 0..size and the deletion stops at the end: STUFF("ABCDE", 2,
    // 2, "xy") gives "AxyDE".
    size_t start = startN < 1 ? 0 : std::min(static_cast<size_t>(startN - 1), s.size());
    size_t del = std::min(a.count(2), s.size() - start);
    if (s.size() - del + a.text(3).size() > static_cast<size_t>(FunctionArgs::kMaxTextLength)) a.fail();
    return Value::text(s.substr(0, start) + a.text(3) + s.substr(start + del));
  });
  defineFunction(rt, "REPLICATE", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    size_t n = a.length(1);
    // Dividing the limit by n tests whether s.size() * n exceeds it without the product
    // overflowing; n of 0 skips the test and gives empty text.
    if (n && s.size() > static_cast<size_t>(FunctionArgs::kMaxTextLength) / n) a.fail();
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return Value::text(std::move(out));
  });
  defineFunction(rt, "SPACE", [](FunctionArgs& a) {
    size_t n = a.length(0);
    return Value::text(std::string(n, ' '));
  });
  defineFunction(rt, "PADR", [](FunctionArgs& a) {
    std::string s = padSource(a);
    // resize pads with the fill character or cuts to the length.
    s.resize(a.length(1), fillOf(a));
    return Value::text(std::move(s));
  });
  defineFunction(rt, "PADL", [](FunctionArgs& a) {
    std::string s = padSource(a);
    size_t n = a.length(1);
    if (s.size() >= n) return Value::text(s.substr(0, n));
    return Value::text(std::string(n - s.size(), fillOf(a)) + s);
  });
  defineFunction(rt, "PADC", [](FunctionArgs& a) {
    std::string s = padSource(a);
    size_t n = a.length(1);
    if (s.size() >= n) return Value::text(s.substr(0, n));
    // An odd surplus puts the extra fill on the right: PADC("ab", 5) gives " ab  ".
    size_t left = (n - s.size()) / 2;
    char f = fillOf(a);
    return Value::text(std::string(left, f) + s + std::string(n - s.size() - left, f));
  });
  defineFunction(rt, "ASC", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    // The first byte is read unsigned, so codes run 0..255; empty text gives 0.
    return width10(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
  });
  defineFunction(rt, "CHR", [](FunctionArgs& a) {
    long long n = a.whole(0);
    // Codes wrap modulo 256, negatives included: CHR(-1) gives byte 255 and CHR(321) gives code
    // 65.
    return Value::text(std::string(1, static_cast<char>(((n % 256) + 256) % 256)));
  });
  auto transform = [](FunctionArgs& a) {
    std::string out;
    if (!a.given(1)) {
      // With no picture the value is transformed with an empty picture; a false result from
      // transformValue is a failure.
      if (!transformValue(a.at(0), "", out)) a.fail();
      return Value::text(std::move(out));
    }
    if (!transformValue(a.at(0), a.text(1), out)) a.fail();
    return Value::text(std::move(out));
  };
  defineFunction(rt, "TRANSFORM", transform);
  // TRAN is registered under its own name, so findFunction finds it by the exact lookup.
  defineFunction(rt, "TRAN", transform);
}

}  // namespace xbase
