// The values of the xBase runtime. A number carries the width and decimals that xBase keeps
// with it for turning it into text; text is a byte string in code page 874; arrays are shared
// by reference as in xBase.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xbase/date.h"

namespace xbase {

class Value {
 public:
  enum class Type : uint8_t { Nil, Logical, Number, Date, Text, Array };

  Value() = default;
  static Value logical(bool b);
  // width < 0 leaves the width to be derived when the number is printed.
  static Value number(double v, int width = -1, int dec = 0);
  static Value date(JulianDay jd);
  static Value text(std::string s);
  static Value array(std::vector<Value> items);

  Type type() const { return type_; }
  bool isNil() const { return type_ == Type::Nil; }
  // Type letter as VALTYPE() gives it: U L N D C A.
  char typeLetter() const;

  bool asLogical() const { return logical_; }
  double asNumber() const { return number_; }
  int width() const { return width_; }
  int decimals() const { return dec_; }
  JulianDay asDate() const { return date_; }
  const std::string& asText() const { return text_; }
  // The text of a text value, for an operation that reuses it in place.
  std::string& mutableText() { return text_; }
  const std::vector<Value>& asArray() const { return *array_; }
  std::vector<Value>& arrayItems() { return *array_; }

 private:
  Type type_ = Type::Nil;
  bool logical_ = false;
  int16_t width_ = -1;
  int16_t dec_ = 0;
  JulianDay date_ = kEmptyDate;
  double number_ = 0;
  std::string text_;
  std::shared_ptr<std::vector<Value>> array_;
};

}  // namespace xbase
