/*
 * Registers the numeric functions of stored expressions, together with STR and STRZERO, which turn
 * a number into text of a given width. Each result carries a width and a count of decimals along
 * with the value; many use -1 as the width, and decimals come from an argument, the input value or
 * the runtime's decimals setting. Argument failures go through FunctionArgs::fail, and a zero
 * divisor in MOD is raised to the runtime's error handler.
 */
#include <algorithm>
#include <cmath>

#include "xbase/function_args.h"
#include "xbase/number_text.h"
#include "xbase/std_functions.h"

namespace xbase {

namespace {

// STR() and STRZERO(): the number in a width (its own when none is given) and decimals.
std::string strOf(FunctionArgs& a) {
  const Value& v = a.require(0, Value::Type::Number);
  // With no width, STR gives the number's own text form.
  if (!a.given(1)) return numberToText(v);
  long long width = a.whole(1);
  long long dec = a.wholeOr(2, 0);
  if (dec < 0) dec = 0;
  if (width < 1 || width > 255) a.fail();
  // Width must be 1..255; decimals that do not fit shrink to width - 2, leaving room for a digit
  // and the point: width 5 with 5 decimals gives 3, width 2 with 3 decimals gives 0.
  if (dec > 0 && dec >= width) dec = width > 1 ? width - 2 : 0;
  return formatFixed(v.asNumber(), static_cast<int>(width), static_cast<int>(dec));
}

}  // namespace

void registerNumberFunctions(Runtime& rt) {
  defineFunction(rt, "ABS", [](FunctionArgs& a) {
    const Value& v = a.require(0, Value::Type::Number);
    return Value::number(std::fabs(v.asNumber()), v.width(), v.decimals());
  });
  defineFunction(rt, "INT", [](FunctionArgs& a) { return Value::number(std::trunc(a.number(0)), -1, 0); });
  defineFunction(rt, "ROUND", [](FunctionArgs& a) {
    // Places are clamped to -15..15; negative places scale down, round to whole and scale back:
    // ROUND(1234, -2) rounds 12.34 to 12 and gives 1200.
    int dec = static_cast<int>(std::clamp(a.whole(1), -15LL, 15LL));
    double v = a.number(0);
    double r = dec >= 0 ? roundHalfAway(v, dec) : roundHalfAway(v / std::pow(10.0, -dec), 0) * std::pow(10.0, -dec);
    return Value::number(r, -1, dec > 0 ? dec : 0);
  });
  defineFunction(rt, "SQRT", [](FunctionArgs& a) {
    double v = a.number(0);
    // Zero and negative arguments give 0 instead of an error.
    return Value::number(v > 0 ? std::sqrt(v) : 0, -1, a.rt().settings().decimals);
  });
  auto pick = [](bool wantMax) {
    return [wantMax](FunctionArgs& a) {
      const Value& x = a.at(0);
      const Value& y = a.at(1);
      // Only two numbers or two dates compare, and mixed types fail; on a tie MAX returns the
      // first argument and MIN the second.
      if (x.type() == Value::Type::Number && y.type() == Value::Type::Number)
        return (x.asNumber() >= y.asNumber()) == wantMax ? x : y;
      if (x.type() == Value::Type::Date && y.type() == Value::Type::Date)
        return (x.asDate() >= y.asDate()) == wantMax ? x : y;
      a.fail();
    };
  };
  defineFunction(rt, "MAX", pick(true));
  defineFunction(rt, "MIN", pick(false));
  defineFunction(rt, "MOD", [](FunctionArgs& a) {
    double x = a.number(0), y = a.number(1);
    // canDefault lets the handler substitute a result; with no handler installed, raise turns this
    // zero divisor into 0.
    if (y == 0) {
      ErrorInfo info = languageError(kErrZeroDiv, 1341, "Zero divisor", "MOD");
      info.canDefault = true;
      return a.rt().raise(std::move(info));
    }
    // The result takes the sign of the divisor.
    return Value::number(x - y * std::floor(x / y), -1, a.rt().settings().decimals);
  });
  defineFunction(rt, "STR", [](FunctionArgs& a) { return Value::text(strOf(a)); });
  defineFunction(rt, "STRZERO", [](FunctionArgs& a) {
    std::string s = strOf(a);
    // Overflow text with stars is returned as it is. Otherwise spaces and minus signs become zeros
    // and a minus goes back in front: STR(-5, 4) is "  -5" and becomes "-005".
    if (s.find('*') != std::string::npos) return Value::text(std::move(s));
    bool negative = s.find('-') != std::string::npos;
    for (char& c : s) if (c == ' ' || c == '-') c = '0';
    if (negative) s[0] = '-';
    return Value::text(std::move(s));
  });
  defineFunction(rt, "VAL", [](FunctionArgs& a) {
    const std::string& s = a.text(0);
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    // Only leading spaces, a sign, digits and one fractional part are parsed, and anything after
    // them is ignored; the width is the length of the whole text, so VAL(" 12.5x") gives 12.5 with
    // width 6 and 2 decimals.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    int dec = 0;
    if (i < s.size() && s[i] == '.') {
      // Every character after the point counts as a decimal, digit or not.
      dec = static_cast<int>(s.size() - i - 1);
      ++i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
    double v = parseNumber(std::string_view(s).substr(start, i - start));
    // Empty text gives 0 with width 10.
    if (s.empty()) return Value::number(0, 10, 0);
    return Value::number(v, static_cast<int>(s.size()), dec);
  });
}

}  // namespace xbase
