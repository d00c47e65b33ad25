/*
 * Formats values through xBase pictures and checks characters typed into picture-driven edit
 * fields. parsePicture splits the "@" function letters, with any S width, from the template.
 * transformValue keeps the last parsed picture per thread and dispatches on the value's type: text
 * goes to formatText, numbers to formatNumber (which uses formatNumberTemplate when there is a
 * template), and logicals and dates are handled inline. Every result is then cut to the @S width.
 * pictureAccepts reads the same Picture one template position at a time.
 */
#include "xbase/picture.h"

#include <cctype>
#include <cmath>

#include "xbase/number_text.h"

namespace xbase {

namespace {

// The slots that take a character of the value; any other template character is copied into the
// output as a literal.
bool isCharSlot(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case '9': case '#': case '!': case 'A': case 'N': case 'X': case 'L': case 'Y': case '*': case '$':
      return true;
    default:
      return false;
  }
}

bool isDigitSlot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string formatText(const std::string& value, const Picture& p) {
  std::string out;
  // With no template the value passes whole, and only @! changes it.
  if (p.templ.empty()) {
    out = value;
    if (p.has('!')) for (char& c : out) c = upper(c);
  } else if (p.has('R')) {
    size_t next = 0;
    for (char t : p.templ) {
      if (isCharSlot(t)) {
        char c = next < value.size() ? value[next] : ' ';
        ++next;
        out += (t == '!' || p.has('!')) ? upper(c) : c;
      } else {
        out += t;
      }
    }
  } else {
    // Without @R, template position i overlays value position i, so a literal hides that value
    // character: "1234" through "99-99" gives "12-4 ".
    for (size_t i = 0; i < p.templ.size(); ++i) {
      char t = p.templ[i];
      char c = i < value.size() ? value[i] : ' ';
      if (isCharSlot(t)) out += (t == '!' || p.has('!')) ? upper(c) : c;
      else out += t;
    }
  }
  return out;
}

// Lays the number into the template's digit slots.
std::string formatNumberTemplate(double value, const std::string& templ) {
  size_t point = templ.find('.');
  int decSlots = 0;
  if (point != std::string::npos)
    for (size_t i = point + 1; i < templ.size(); ++i) decSlots += isDigitSlot(templ[i]);
  // The sign comes from the rounded value, so -0.004 at two decimal slots is not shown as
  // negative.
  const bool negative = roundHalfAway(value, decSlots) < 0;
  const double a = std::fabs(roundHalfAway(value, decSlots));
  std::string digits = formatFixed(a, 40, decSlots);
  digits.erase(0, digits.find_first_not_of(' '));
  std::string intPart = digits.substr(0, decSlots ? digits.find('.') : digits.size());
  std::string fracPart = decSlots ? digits.substr(digits.find('.') + 1) : std::string();
  std::string out = templ;
  const size_t intEnd = point == std::string::npos ? templ.size() : point;
  // Integer slots from the right.
  int remaining = static_cast<int>(intPart.size());
  int firstDigit = -1;
  // Digits fill from the right. Unfilled slots become blanks, or stay '*' for a '*' slot: 12.5
  // through "999.99" gives " 12.50".
  for (int i = static_cast<int>(intEnd) - 1; i >= 0; --i) {
    char t = templ[static_cast<size_t>(i)];
    if (isDigitSlot(t)) {
      if (remaining > 0) {
        out[static_cast<size_t>(i)] = intPart[static_cast<size_t>(--remaining)];
        firstDigit = i;
      } else {
        out[static_cast<size_t>(i)] = t == '*' ? '*' : ' ';
      }
    }
  }
  // More integer digits than slots makes the whole field asterisks.
  if (remaining > 0) return std::string(templ.size(), '*');
  // Separators show only between digits.
  for (size_t i = 0; i < intEnd; ++i)
    if (templ[i] == ',') out[i] = (firstDigit >= 0 && static_cast<int>(i) > firstDigit) ? ',' : ' ';
  if (point != std::string::npos) {
    size_t f = 0;
    for (size_t i = point + 1; i < templ.size(); ++i)
      if (isDigitSlot(templ[i])) out[i] = f < fracPart.size() ? fracPart[f++] : '0';
  }
  // The minus sign takes the nearest blank left of the first digit: -5 through "99" gives "-5",
  // but -12 gives "**".
  if (negative) {
    int at = firstDigit >= 0 ? firstDigit - 1 : static_cast<int>(intEnd) - 1;
    while (at >= 0 && out[static_cast<size_t>(at)] != ' ') --at;
    if (at < 0) return std::string(templ.size(), '*');
    out[static_cast<size_t>(at)] = '-';
  }
  return out;
}

std::string formatNumber(const Value& v, const Picture& p) {
  double n = v.asNumber();
  std::string out;
  const bool negative = n < 0;
  // With "(", ")" or X the sign is shown by the function, so the digits are laid out from the
  // absolute value.
  const bool signByFunction = negative && (p.has('(') || p.has(')') || p.has('X'));
  const double shown = signByFunction ? -n : n;
  if (p.templ.empty()) {
    out = numberToText(Value::number(shown, v.width(), v.decimals()));
  } else {
    out = formatNumberTemplate(shown, p.templ);
  }
  // @Z returns before the parentheses, B, E, C and X are applied, so a zero gets no suffix.
  if (p.has('Z') && n == 0) return std::string(out.size(), ' ');
  if (signByFunction && (p.has('(') || p.has(')'))) {
    // The parentheses take the first place of the field and the one after it.
    if (!out.empty() && out[0] == ' ') out[0] = '(';
    else out.insert(out.begin(), '(');
    out += ')';
  }
  if (p.has('B')) {
    // @B moves the text to the left but keeps its length by padding on the right.
    size_t first = out.find_first_not_of(' ');
    size_t len = out.size();
    out = first == std::string::npos ? std::string() : out.substr(first);
    out.resize(len, ' ');
  }
  if (p.has('E'))
    for (char& c : out) c = c == '.' ? ',' : (c == ',' ? '.' : c);
  // C adds " CR" for positive values and X adds " DB" for negative ones. Both make the text longer
  // than the template.
  if (p.has('C') && n > 0) out += " CR";
  if (p.has('X') && negative) out += " DB";
  return out;
}

}  // namespace

Picture parsePicture(std::string_view picture) {
  Picture p;
  // The function letters run from "@" to the first blank and the template follows that blank. With
  // no blank there is no template.
  if (!picture.empty() && picture[0] == '@') {
    size_t end = picture.find(' ');
    std::string_view fn = picture.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    for (size_t i = 0; i < fn.size(); ++i) {
      char c = upper(fn[i]);
      // The digits after S are consumed here, so they are not added as function letters; the S
      // itself still is.
      if (c == 'S') {
        int n = 0;
        while (i + 1 < fn.size() && std::isdigit(static_cast<unsigned char>(fn[i + 1]))) {
          n = n * 10 + (fn[++i] - '0');
          if (n > 100000) n = 100000;  // wider than any field or form line
        }
        p.scrollWidth = n;
      }
      p.functions += c;
    }
    if (end != std::string_view::npos) p.templ = std::string(picture.substr(end + 1));
  } else {
    p.templ = std::string(picture);
  }
  return p;
}

bool transformValue(const Value& value, std::string_view picture, std::string& out) {
  // Reports and forms apply the same few pictures record after record.
  thread_local std::string lastText;
  thread_local Picture last;
  if (picture != lastText) {
    last = parsePicture(picture);
    lastText = std::string(picture);
  }
  const Picture& p = last;
  switch (value.type()) {
    case Value::Type::Text: out = formatText(value.asText(), p); break;
    case Value::Type::Number: out = formatNumber(value, p); break;
    case Value::Type::Logical: {
      // The template's first character picks Y/N output. Anything else gives T/F.
      char t = p.templ.empty() ? 'L' : upper(p.templ[0]);
      if (t == 'Y') out = value.asLogical() ? "Y" : "N";
      else out = value.asLogical() ? "T" : "F";
      break;
    }
    case Value::Type::Date: {
      out = dateToText(value.asDate());
      // @E drops the characters at positions 6 and 7 of the date text. An empty date is left as it
      // is.
      if (p.has('E') && value.asDate() != kEmptyDate) out = out.substr(0, 6) + out.substr(8);
      break;
    }
    default:
      return false;
  }
  if (p.scrollWidth > 0 && out.size() > static_cast<size_t>(p.scrollWidth)) out.resize(static_cast<size_t>(p.scrollWidth));
  return true;
}

bool pictureAccepts(const Picture& p, size_t position, char& c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // Letters of code page 874 are the Thai characters from 0xA1 up, besides ASCII letters.
  const bool letter = std::isalpha(u) || u >= 0xA1;
  const bool digit = std::isdigit(u);
  // Past the end of the template, every position behaves like an X slot and accepts anything.
  char slot = position < p.templ.size() ? upper(p.templ[position]) : 'X';
  switch (slot) {
    case '9': if (!digit && c != '-' && c != '+' && c != '.') return false; break;
    case '#': if (!digit && c != ' ' && c != '-' && c != '+' && c != '.') return false; break;
    case 'A': if (!letter) return false; break;
    case 'N': if (!letter && !digit) return false; break;
    // For L and Y slots, c is upper-cased in place before the check, so a rejected character comes
    // back changed too.
    case 'L': c = upper(c); if (c != 'T' && c != 'F' && c != 'Y' && c != 'N') return false; break;
    case 'Y': c = upper(c); if (c != 'Y' && c != 'N') return false; break;
    case '!': c = upper(c); break;
    default: break;
  }
  // @! upper-cases every accepted character, whatever its slot.
  if (p.has('!')) c = upper(c);
  return true;
}

}  // namespace xbase

