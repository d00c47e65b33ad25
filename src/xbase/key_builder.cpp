/*
 * Turns a key text of the simple field form into a function that builds the key by copying field
 * bytes, or gives an empty function for any other text. directKeyBuilder reads the text with
 * Scanner into a list of Pieces, each holding a field index already checked against the field's
 * type. It then returns a lambda that appends those pieces, in order, for the current record of
 * whatever area it is called with. Any text that is not parsed to its end, or that names an
 * unknown or wrongly typed field, gives no builder.
 */
#include "xbase/key_builder.h"

#include <cctype>
#include <vector>

#include "platform/host_path.h"
#include "xbase/number_text.h"
#include "xbase/value_text.h"

namespace xbase {

namespace {

// Raw copies the stored bytes unchanged, Upper copies them and upper-cases ASCII letters, and Str
// formats the numeric value of the field.
enum class Part { Raw, Upper, Str };

struct Piece {
  Part part;
  // Index into the table's fields; -1 when the name is unknown or the field has another type,
  // which makes the text refused.
  int field;
  bool width = false;  // STR with a width given
  // len and dec are read only when width is set.
  int len = 0;
  int dec = 0;
};

// Tokenizer over the key text, skipping spaces and tabs before each token; it keeps a reference,
// so the text must outlive it.
class Scanner {
 public:
  explicit Scanner(const std::string& s) : s_(s) {}
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool done() {
    blanks();
    return i_ >= s_.size();
  }
  bool take(char c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::string name() {
    blanks();
    size_t b = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    // Empty when no letter, digit or underscore stands at the position; otherwise upper-cased so
    // that matching ignores case.
    return platform::asciiUpper(s_.substr(b, i_ - b));
  }
  bool number(int& out) {
    blanks();
    size_t b = i_;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && i_ - b < 3) ++i_;
    if (b == i_) return false;
    out = std::stoi(s_.substr(b, i_ - b));
    return true;
  }

 private:
  const std::string& s_;
  size_t i_ = 0;
};

}  // namespace

KeyFunction directKeyBuilder(const std::string& text, const WorkArea& area) {
  if (!area.isOpen()) return {};
  const DbfTable& table = area.table();
  Scanner in(text);
  std::vector<Piece> pieces;
  // The field's index only when it exists with exactly the given type letter, otherwise -1.
  auto fieldOf = [&](const std::string& name, char type) {
    int f = table.fieldIndex(name);
    return f >= 0 && table.fields()[static_cast<size_t>(f)].type == type ? f : -1;
  };
  bool loneDate = false;
  do {
    std::string word = in.name();
    if (word.empty()) return {};
    if (in.take('(')) {
      std::string arg = in.name();
      // DTOS keeps Part::Raw: the date field's stored bytes are copied as they are.
      Piece p{Part::Raw, -1};
      if (word == "DTOS") p.field = fieldOf(arg, 'D');
      else if (word == "UPPER") p = {Part::Upper, fieldOf(arg, 'C')};
      else if (word == "STR") {
        p = {Part::Str, fieldOf(arg, 'N')};
        if (in.take(',')) {
          p.width = true;
          if (!in.number(p.len) || p.len < 1) return {};
          if (in.take(',') && !in.number(p.dec)) return {};
          // Decimals that leave no room are cut down: STR(n,5,5) becomes 5 wide with 3 decimals,
          // and STR(n,1,1) gets 0 decimals; a dec of 0 is left as is.
          if (p.dec > 0 && p.dec >= p.len) p.dec = p.len > 1 ? p.len - 2 : 0;
        }
      } else {
        return {};
      }
      if (p.field < 0 || !in.take(')')) return {};
      pieces.push_back(p);
    } else {
      int f = fieldOf(word, 'C');
      // A bare date field is accepted only as the sole piece, which is checked once the whole text
      // has been read.
      if (f < 0 && (f = fieldOf(word, 'D')) >= 0) loneDate = true;  // a date adds to nothing
      if (f < 0) return {};
      pieces.push_back({Part::Raw, f});
    }
  } while (in.take('+'));
  // Trailing text, such as an operator other than "+", refuses the whole key.
  if (!in.done() || pieces.empty() || (loneDate && pieces.size() > 1)) return {};

  // Captures the pieces by value and reads the area passed at each call, not the one used here; it
  // appends to out without clearing it.
  return [pieces](WorkArea& a, std::string& out) {
    const DbfTable& t = a.table();
    for (const Piece& p : pieces) {
      switch (p.part) {
        case Part::Raw: out.append(t.raw(p.field)); break;
        case Part::Upper: {
          const size_t from = out.size();
          out.append(t.raw(p.field));
          for (size_t i = from; i < out.size(); ++i)
            if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
          break;
        }
        case Part::Str: {
          const Value v = t.get(p.field);
          // With a width the number is formatted fixed to len and dec; without one, numberToText
          // gives the default STR text.
          out.append(p.width ? formatFixed(v.asNumber(), p.len, p.dec) : numberToText(v));
          break;
        }
      }
    }
  };
}

}  // namespace xbase
