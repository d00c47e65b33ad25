// A compiled xBase expression: literals, alias->field, FIELD->, M->, bare names (a field of the
// current work area first, then a memory variable), function calls, array literals and
// subscripts, the operators of xBase with their precedence, and assignment with :=. Compiling
// never runs the expression; names and functions are resolved when it is evaluated, so that an
// expression may be compiled before its tables are open.
#pragma once

#include <memory>
#include <string>

#include "xbase/runtime.h"

namespace xbase {

class ExprNode {
 public:
  virtual ~ExprNode() = default;
  // Height of the tree below this node, bounded by the compiler so that evaluating and
  // destroying the tree stay within the stack.
  int height = 1;
  virtual Value eval(Runtime& rt) const = 0;
  // Assignment targets (variables, fields, array elements) override this.
  virtual bool assignable() const { return false; }
  virtual void assign(Runtime& rt, const Value& value) const;
};

class Expression {
 public:
  // Throws Error (syntax) with the position (1-based) and what was expected.
  static std::shared_ptr<const Expression> compile(const std::string& text);

  const std::string& text() const { return text_; }
  Value eval(Runtime& rt) const { return root_->eval(rt); }

 private:
  std::string text_;
  std::unique_ptr<ExprNode> root_;
};

// Bounds on the nesting of parentheses, calls and unary operators, and on the height of the
// compiled tree (chains of binary operators), so that no input text can exhaust the stack.
constexpr int kMaxExpressionDepth = 200;
constexpr int kMaxTreeHeight = 1000;

}  // namespace xbase
