// Argument access for functions registered into the runtime: type checks that raise the
// runtime's argument error naming the function and what it was given.
#pragma once

#include <span>
#include <string>

#include "xbase/runtime.h"

namespace xbase {

// Thrown by FunctionArgs after the error handler chose a value in place of the call's result.
struct ArgumentSubstitute {
  Value value;
};

class FunctionArgs {
 public:
  FunctionArgs(Runtime& rt, const char* name, std::span<const Value> args) : rt_(rt), name_(name), args_(args) {}

  Runtime& rt() { return rt_; }
  size_t count() const { return args_.size(); }
  bool given(size_t i) const { return i < args_.size() && !args_[i].isNil(); }
  const Value& at(size_t i) const {
    static const Value nil;
    return i < args_.size() ? args_[i] : nil;
  }
  bool is(size_t i, Value::Type t) const { return at(i).type() == t; }

  double number(size_t i) { return require(i, Value::Type::Number).asNumber(); }
  double numberOr(size_t i, double fallback) { return given(i) ? number(i) : fallback; }
  const std::string& text(size_t i) { return require(i, Value::Type::Text).asText(); }
  JulianDay date(size_t i) { return require(i, Value::Type::Date).asDate(); }
  bool logical(size_t i) { return require(i, Value::Type::Logical).asLogical(); }

  const Value& require(size_t i, Value::Type t) {
    if (at(i).type() != t) fail();
    return at(i);
  }
  [[noreturn]] void fail() { throw ArgumentSubstitute{argumentError(rt_, name_, args_)}; }

 private:
  Runtime& rt_;
  const char* name_;
  std::span<const Value> args_;
};

// Registers fn under name; argument errors raised inside it end the call with the handler's
// substitute value.
template <typename Fn>
void defineFunction(Runtime& rt, const char* name, Fn fn) {
  rt.registerFunction(name, [name, fn](Runtime& r, std::span<const Value> args) -> Value {
    FunctionArgs a(r, name, args);
    try {
      return fn(a);
    } catch (ArgumentSubstitute& s) {
      return std::move(s.value);
    }
  });
}

}  // namespace xbase
