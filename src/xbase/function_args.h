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
  // A number argument as a whole number, truncated and held within +-10^15 (NaN gives 0), so
  // that any value converts safely to a count or a position.
  long long whole(size_t i) {
    double n = number(i);
    if (!(n == n)) return 0;
    if (n > 1e15) return 1000000000000000LL;
    if (n < -1e15) return -1000000000000000LL;
    return static_cast<long long>(n);
  }
  long long wholeOr(size_t i, long long fallback) { return given(i) ? whole(i) : fallback; }
  // A count of characters to take from a text: never negative.
  size_t count(size_t i) {
    long long n = whole(i);
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
  // A count of characters for the functions that build text: 0 .. kMaxTextLength.
  size_t length(size_t i) {
    long long n = whole(i);
    if (n > kMaxTextLength) fail();
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
  static constexpr long long kMaxTextLength = 1000000;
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
