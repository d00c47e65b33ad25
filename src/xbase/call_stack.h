// The routines of the program that are running, innermost last, with their parameters and
// locals, for the error log. A routine registers by holding a CallScope while it runs; the
// scope removes its level again however the routine ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace xbase {

struct CallLevel {
  std::string module;   // source module of the routine
  std::string routine;  // its name as the system names it (OPEN, USERCHK, ...)
  int line = 0;
  std::vector<Value> params;
  std::vector<Value> locals;
};

class CallStack {
 public:
  static constexpr size_t kMaxLevels = 72;  // the log lists no more than this

  void push(CallLevel level) { levels_.push_back(std::move(level)); }
  void pop() {
    if (!levels_.empty()) levels_.pop_back();
  }
  // Innermost last.
  const std::vector<CallLevel>& levels() const { return levels_; }
  // The innermost level, for a routine that notes a local or the line it has reached.
  CallLevel* top() { return levels_.empty() ? nullptr : &levels_.back(); }

 private:
  std::vector<CallLevel> levels_;
};

class CallScope {
 public:
  CallScope(CallStack& stack, std::string module, std::string routine, std::vector<Value> params = {})
      : stack_(stack) {
    stack_.push(CallLevel{std::move(module), std::move(routine), 0, std::move(params), {}});
  }
  ~CallScope() { stack_.pop(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  CallStack& stack_;
};

}  // namespace xbase
