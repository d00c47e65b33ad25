/*
 * Builds each kind of runtime value through a named factory that sets the type tag and fills only
 * the matching member, leaving the others at their defaults; typeLetter maps the tag back to the
 * VALTYPE letter.
 */
#include "xbase/value.h"

#include <utility>

namespace xbase {

Value Value::logical(bool b) {
  Value v;
  v.type_ = Type::Logical;
  v.logical_ = b;
  return v;
}

Value Value::number(double n, int width, int dec) {
  Value v;
  v.type_ = Type::Number;
  v.number_ = n;
  // xBase keeps at most 20 decimals; widths beyond a few thousand mean nothing to a form.
  v.width_ = static_cast<int16_t>(width < -1 ? -1 : (width > 4000 ? 4000 : width));
  // Width is held to -1..4000 and decimals to 0..20, so number(1.5, 5000, 30) keeps width 4000 and
  // 20 decimals.
  v.dec_ = static_cast<int16_t>(dec < 0 ? 0 : (dec > 20 ? 20 : dec));
  return v;
}

Value Value::date(JulianDay jd) {
  Value v;
  v.type_ = Type::Date;
  v.date_ = jd;
  return v;
}

Value Value::text(std::string s) {
  Value v;
  v.type_ = Type::Text;
  v.text_ = std::move(s);
  return v;
}

Value Value::array(std::vector<Value> items) {
  Value v;
  v.type_ = Type::Array;
  // Copies of this Value copy the shared_ptr, so every copy sees and changes the same vector of
  // items.
  v.array_ = std::make_shared<std::vector<Value>>(std::move(items));
  return v;
}

char Value::typeLetter() const {
  switch (type_) {
    case Type::Nil: return 'U';
    case Type::Logical: return 'L';
    case Type::Number: return 'N';
    case Type::Date: return 'D';
    case Type::Text: return 'C';
    case Type::Array: return 'A';
  }
  // Reached only for a tag outside the enum; such a value reports itself as undefined.
  return 'U';
}

}  // namespace xbase
