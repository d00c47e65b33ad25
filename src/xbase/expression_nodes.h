// The nodes of a compiled expression and what they mean: each evaluates itself (and assigns, when
// it names a variable, a field or an array element) against the runtime, resolving names and
// functions as it runs. The parser builds its trees from these.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xbase/expression.h"

namespace xbase {

enum class Op {
  Plus, Minus, Times, Divide, Modulo, Power, Equal, ExactEqual, NotEqual, Less, LessEqual,
  Greater, GreaterEqual, Contains, And, Or, Not, Negate, Identity
};

using ExprNodes = std::vector<std::unique_ptr<ExprNode>>;

std::unique_ptr<ExprNode> literalNode(Value value);
// {a, b, ...}
std::unique_ptr<ExprNode> arrayNode(ExprNodes items);
// alias->name and FIELD->name (an empty alias: the current area).
std::unique_ptr<ExprNode> fieldNode(std::string alias, std::string name);
// M->name
std::unique_ptr<ExprNode> memvarNode(std::string name);
// A bare name: a field of the current work area first, otherwise a memory variable.
std::unique_ptr<ExprNode> nameNode(std::string name);
// alias->(expression): evaluated with that area current.
std::unique_ptr<ExprNode> aliasedNode(std::string alias, std::unique_ptr<ExprNode> inner);
std::unique_ptr<ExprNode> callNode(std::string name, ExprNodes args);
// IIF() and IF() evaluate only the branch they choose.
std::unique_ptr<ExprNode> iifNode(std::unique_ptr<ExprNode> condition, std::unique_ptr<ExprNode> then,
                                  std::unique_ptr<ExprNode> otherwise);
// base[index]
std::unique_ptr<ExprNode> subscriptNode(std::unique_ptr<ExprNode> base, std::unique_ptr<ExprNode> index);
// (a, b, ...): evaluates all, in order, and gives the last.
std::unique_ptr<ExprNode> sequenceNode(ExprNodes items);
// target := value
std::unique_ptr<ExprNode> assignNode(std::unique_ptr<ExprNode> target, std::unique_ptr<ExprNode> value);
std::unique_ptr<ExprNode> binaryNode(Op op, std::unique_ptr<ExprNode> left, std::unique_ptr<ExprNode> right);
std::unique_ptr<ExprNode> unaryNode(Op op, std::unique_ptr<ExprNode> operand);

}  // namespace xbase
