/*
 * Implements the node kinds of the compiled expression tree and the factory functions the parser
 * calls. Each node evaluates its children with a Runtime and reports failures through rt.raise,
 * whose returned Value becomes the node's result, or through rt.raiseOrRetry, whose empty answer
 * means "look again". Nodes that resolve fields, variables or functions cache the answer in
 * mutable members, keyed on the generation counter of the workspace or the variable table and, for
 * the current area, on its number. Assignment runs through assignable and assign: AssignNode
 * evaluates the value and then asks its target to store it.
 */
#include "xbase/expression_nodes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "xbase/number_text.h"

namespace xbase {

void ExprNode::assign(Runtime& rt, const Value&) const {
  // Nodes that do not override assign report := as a syntax error with sub code 1005.
  rt.raise(languageError(kErrSyntax, 1005, "Syntax error", ":="));
}

namespace {

// The error is marked retryable. An empty optional tells the caller to resolve the name again, and
// a value is used as the variable's value.
std::optional<Value> noVariable(Runtime& rt, const std::string& name) {
  ErrorInfo info = languageError(kErrNoVar, 1003, "Variable does not exist", name);
  info.canRetry = true;
  return rt.raiseOrRetry(std::move(info));
}

class LiteralNode : public ExprNode {
 public:
  explicit LiteralNode(Value v) : value_(std::move(v)) {}
  Value eval(Runtime&) const override { return value_; }

 private:
  Value value_;
};

class ArrayNode : public ExprNode {
 public:
  explicit ArrayNode(std::vector<std::unique_ptr<ExprNode>> items) : items_(std::move(items)) {}
  // Elements are evaluated left to right, and each evaluation yields a new array.
  Value eval(Runtime& rt) const override {
    std::vector<Value> out;
    out.reserve(items_.size());
    for (const auto& i : items_) out.push_back(i->eval(rt));
    return Value::array(std::move(out));
  }

 private:
  std::vector<std::unique_ptr<ExprNode>> items_;
};

// alias->name and FIELD->name (an empty alias: the current area).
class FieldNode : public ExprNode {
 public:
  FieldNode(std::string alias, std::string name) : alias_(upperName(alias)), name_(upperName(name)) {}
  Value eval(Runtime& rt) const override {
    WorkArea* area = resolve(rt);
    // When raise returns instead of throwing, its value stands in for the field.
    if (!area) return noAlias(rt);
    return area->get(field_);
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override {
    WorkArea* area = resolve(rt);
    if (!area) {
      // On failure nothing is stored, and any value returned by the handler is dropped.
      noAlias(rt);
      return;
    }
    area->put(field_, v);
  }

 private:
  // For the current area the cache is keyed on both the generation and the area number, since one
  // node may run with different areas selected. For a named alias only the generation matters, and
  // areaNo_ 0 marks an alias that was not found. The result is null for a closed area, an unknown
  // alias or a missing field (field_ -1).
  WorkArea* resolve(Runtime& rt) const {
    Workspace& ws = rt.workspace();
    if (alias_.empty()) {
      WorkArea& cur = ws.current();
      if (!cur.isOpen()) return nullptr;
      if (generation_ != ws.generation() || areaNo_ != cur.number()) {
        field_ = cur.fieldIndex(name_);
        areaNo_ = cur.number();
        generation_ = ws.generation();
      }
      return field_ >= 0 ? &cur : nullptr;
    }
    if (generation_ != ws.generation()) {
      WorkArea* a = ws.find(alias_);
      areaNo_ = a ? a->number() : 0;
      field_ = a ? a->fieldIndex(name_) : -1;
      generation_ = ws.generation();
    }
    return areaNo_ && field_ >= 0 ? &ws.area(areaNo_) : nullptr;
  }
  Value noAlias(Runtime& rt) const {
    // An unknown alias gives "Alias does not exist" (1002). A known area without the field, or a
    // closed current area, gives 1003 named like the source: with CUST open but no field ZIP,
    // CUST->ZIP reports operation "CUST->ZIP".
    if (!alias_.empty() && !rt.workspace().find(alias_))
      return rt.raise(languageError(kErrNoAlias, 1002, "Alias does not exist", alias_));
    return rt.raise(languageError(kErrNoVar, 1003, "Variable does not exist",
                                  (alias_.empty() ? std::string("FIELD") : alias_) + "->" + name_));
  }

  std::string alias_, name_;
  mutable uint64_t generation_ = 0;
  mutable int areaNo_ = 0;
  mutable int field_ = -1;
};

class MemvarNode : public ExprNode {
 public:
  explicit MemvarNode(std::string name) : name_(upperName(name)) {}
  Value eval(Runtime& rt) const override {
    while (true) {
      // When the handler asks for a retry, the cached generation is reset, which makes slot search
      // the variable table again on the next pass.
      if (Value* v = slot(rt)) return *v;
      if (auto r = noVariable(rt, name_)) return *r;
      generation_ = 0;  // look again
    }
  }
  bool assignable() const override { return true; }
  // Assignment bypasses the cached slot and goes to the variable table by name.
  void assign(Runtime& rt, const Value& v) const override { rt.vars().assign(name_, v); }

 private:
  // The cached pointer into the variable table's storage is re-found whenever the table's
  // generation changes, so a stale slot is never used after that change.
  Value* slot(Runtime& rt) const {
    if (generation_ != rt.vars().generation()) {
      slot_ = rt.vars().find(name_);
      generation_ = rt.vars().generation();
    }
    return slot_;
  }
  std::string name_;
  mutable uint64_t generation_ = 0;
  mutable Value* slot_ = nullptr;
};

// A bare name: a field of the current work area first, otherwise a memory variable.
class NameNode : public ExprNode {
 public:
  // memvar_ is the fallback for when the current area has no field of this name, with its own
  // cache.
  explicit NameNode(std::string name) : name_(upperName(name)), memvar_(name) {}
  Value eval(Runtime& rt) const override {
    // Reads prefer a field of the current area over a memory variable of the same name.
    if (WorkArea* a = fieldArea(rt)) return a->get(field_);
    return memvar_.eval(rt);
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override {
    // Writes take the opposite order. With field NAME open and no variable NAME, NAME := "x"
    // stores into the field. Once a variable NAME exists, the same assignment goes to the
    // variable, while a read still returns the field. If neither exists, a variable is assigned.
    if (rt.vars().find(name_)) {
      rt.vars().assign(name_, v);
    } else if (WorkArea* a = fieldArea(rt)) {
      a->put(field_, v);
    } else {
      rt.vars().assign(name_, v);
    }
  }

 private:
  WorkArea* fieldArea(Runtime& rt) const {
    Workspace& ws = rt.workspace();
    WorkArea& cur = ws.current();
    if (generation_ != ws.generation() || areaNo_ != cur.number()) {
      // A closed current area caches -1, so the name falls through to the memory variable.
      field_ = cur.isOpen() ? cur.fieldIndex(name_) : -1;
      areaNo_ = cur.number();
      generation_ = ws.generation();
    }
    return field_ >= 0 ? &cur : nullptr;
  }
  std::string name_;
  MemvarNode memvar_;
  mutable uint64_t generation_ = 0;
  mutable int areaNo_ = 0;
  mutable int field_ = -1;
};

// alias->(expression): evaluated with that area current.
class AliasedNode : public ExprNode {
 public:
  AliasedNode(std::string alias, std::unique_ptr<ExprNode> inner) : alias_(upperName(alias)), inner_(std::move(inner)) {}
  Value eval(Runtime& rt) const override {
    Workspace& ws = rt.workspace();
    WorkArea* a = ws.find(alias_);
    if (!a) {
      return rt.raise(languageError(kErrNoAlias, 1002, "Alias does not exist", alias_));
    }
    // The previous area is saved by number and selected again both on return and when the inner
    // expression throws, so alias->( ... ) leaves the same area current as before.
    const int saved = ws.currentNumber();
    ws.select(a->number());
    try {
      Value v = inner_->eval(rt);
      ws.select(saved);
      return v;
    } catch (...) {
      ws.select(saved);
      throw;
    }
  }

 private:
  std::string alias_;
  std::unique_ptr<ExprNode> inner_;
};

class CallNode : public ExprNode {
 public:
  CallNode(std::string name, std::vector<std::unique_ptr<ExprNode>> args)
      : name_(upperName(name)), args_(std::move(args)) {}
  Value eval(Runtime& rt) const override {
    // The function is looked up once and then kept for the life of the node. While it is missing,
    // a retry from the handler looks it up again. A returned value stands in for the call, and its
    // arguments are then never evaluated.
    while (!fn_ && !(fn_ = rt.findFunction(name_))) {
      ErrorInfo info = languageError(kErrNoFunc, 1001, "Undefined function", name_);
      info.canRetry = true;
      if (auto r = rt.raiseOrRetry(std::move(info))) return *r;
    }
    // Most calls have one to three arguments: no array of spare values for them.
    switch (args_.size()) {
      case 0:
        return (*fn_)(rt, std::span<const Value>());
      case 1: {
        Value a = args_[0]->eval(rt);
        return (*fn_)(rt, std::span<const Value>(&a, 1));
      }
      case 2: {
        Value a[2] = {args_[0]->eval(rt), args_[1]->eval(rt)};
        return (*fn_)(rt, std::span<const Value>(a, 2));
      }
      case 3: {
        Value a[3] = {args_[0]->eval(rt), args_[1]->eval(rt), args_[2]->eval(rt)};
        return (*fn_)(rt, std::span<const Value>(a, 3));
      }
      default:
        break;
    }
    std::vector<Value> values;
    values.reserve(args_.size());
    for (const auto& a : args_) values.push_back(a->eval(rt));
    // The vector is passed as a span over all evaluated arguments.
    return (*fn_)(rt, values);
  }

 private:
  std::string name_;
  std::vector<std::unique_ptr<ExprNode>> args_;
  mutable const NativeFunction* fn_ = nullptr;
};

// IIF() and IF() evaluate only the branch they choose.
class IifNode : public ExprNode {
 public:
  IifNode(std::unique_ptr<ExprNode> c, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b)
      : cond_(std::move(c)), then_(std::move(a)), else_(std::move(b)) {}
  Value eval(Runtime& rt) const override {
    Value c = cond_->eval(rt);
    // A condition that is not logical gives argument error 1066 with the condition as its
    // argument, and neither branch is evaluated.
    if (c.type() != Value::Type::Logical) {
      Value args[] = {c};
      return argumentError(rt, "IIF", args, 1066);
    }
    return c.asLogical() ? then_->eval(rt) : else_->eval(rt);
  }

 private:
  std::unique_ptr<ExprNode> cond_, then_, else_;
};

class SubscriptNode : public ExprNode {
 public:
  SubscriptNode(std::unique_ptr<ExprNode> base, std::unique_ptr<ExprNode> index)
      : base_(std::move(base)), index_(std::move(index)) {}
  Value eval(Runtime& rt) const override {
    // The base is evaluated before the index. If locate reports an error and the handler returns,
    // the read gives NIL.
    Value a = base_->eval(rt);
    Value i = index_->eval(rt);
    const Value* item = locate(rt, a, i);
    return item ? *item : Value();
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override {
    // Assignment evaluates base and index once, for the target itself. The element is written into
    // a's array, which is shared by reference, so every holder of that array sees the change.
    Value a = base_->eval(rt);
    Value i = index_->eval(rt);
    if (!locate(rt, a, i)) return;
    // Arrays are shared by reference; an array stored into itself would never be freed.
    if (contains(v, &a.asArray())) {
      Value args[] = {a, v};
      argumentError(rt, "array assignment", args, 1069);
      return;
    }
    // The index is truncated: 2.7 writes element 2.
    a.arrayItems()[static_cast<size_t>(i.asNumber()) - 1] = v;
  }

 private:
  static const Value* locate(Runtime& rt, const Value& a, const Value& i) {
    // A base that is not an array, or an index that is not a number, gives argument error 1068
    // with both values.
    if (a.type() != Value::Type::Array || i.type() != Value::Type::Number) {
      Value args[] = {a, i};
      argumentError(rt, "array access", args, 1068);
      return nullptr;
    }
    double n = i.asNumber();
    // Example: a three-element array accepts indexes from 1 up to 3; 0.5 and 3.5 give bound error
    // 1132, and 1.9 reads element 1.
    if (!(n >= 1 && n <= static_cast<double>(a.asArray().size()))) {  // NaN is out of bounds too
      ErrorInfo info = languageError(kErrBound, 1132, "Bound error", "array access");
      info.args = {i};
      rt.raise(std::move(info));
      return nullptr;
    }
    return &a.asArray()[static_cast<size_t>(n) - 1];
  }
  // Whether target is value itself or reachable through its elements.
  static bool contains(const Value& value, const std::vector<Value>* target, int depth = 0) {
    // Nesting deeper than 1000 levels counts as containing the target, so the check stops instead
    // of recursing further.
    if (value.type() != Value::Type::Array) return false;
    if (&value.asArray() == target || depth > 1000) return true;
    for (const Value& item : value.asArray())
      if (contains(item, target, depth + 1)) return true;
    return false;
  }
  std::unique_ptr<ExprNode> base_, index_;
};

class SequenceNode : public ExprNode {
 public:
  explicit SequenceNode(std::vector<std::unique_ptr<ExprNode>> items) : items_(std::move(items)) {}
  Value eval(Runtime& rt) const override {
    Value last;
    // Evaluates every item in order and keeps only the last result; with no items the result is
    // NIL.
    for (const auto& i : items_) last = i->eval(rt);
    return last;
  }

 private:
  std::vector<std::unique_ptr<ExprNode>> items_;
};

class AssignNode : public ExprNode {
 public:
  AssignNode(std::unique_ptr<ExprNode> target, std::unique_ptr<ExprNode> value)
      : target_(std::move(target)), value_(std::move(value)) {}
  Value eval(Runtime& rt) const override {
    // The value is evaluated before the target, and the assigned value is the result, so a := b :=
    // 1 leaves both a and b at 1.
    Value v = value_->eval(rt);
    target_->assign(rt, v);
    return v;
  }

 private:
  std::unique_ptr<ExprNode> target_, value_;
};

// ---------------------------------------------------------------------------------------------
// Operators

const char* opText(Op op) {
  // Names an operator in error messages. Negate and Identity share the text of minus and plus, and
  // all three spellings of not-equal show as "<>".
  switch (op) {
    case Op::Plus: return "+";
    case Op::Minus: return "-";
    case Op::Times: return "*";
    case Op::Divide: return "/";
    case Op::Modulo: return "%";
    case Op::Power: return "**";
    case Op::Equal: return "=";
    case Op::ExactEqual: return "==";
    case Op::NotEqual: return "<>";
    case Op::Less: return "<";
    case Op::LessEqual: return "<=";
    case Op::Greater: return ">";
    case Op::GreaterEqual: return ">=";
    case Op::Contains: return "$";
    case Op::And: return ".AND.";
    case Op::Or: return ".OR.";
    case Op::Not: return ".NOT.";
    case Op::Negate: return "-";
    case Op::Identity: return "+";
  }
  return "?";
}

int opSubCode(Op op) {
  // Negate and Identity share sub code 1080; 1099 is returned only for a value outside the enum.
  switch (op) {
    case Op::Plus: return 1081;
    case Op::Minus: return 1082;
    case Op::Times: return 1083;
    case Op::Divide: return 1084;
    case Op::Modulo: return 1085;
    case Op::Power: return 1088;
    case Op::Equal: return 1071;
    case Op::ExactEqual: return 1070;
    case Op::NotEqual: return 1072;
    case Op::Less: return 1073;
    case Op::LessEqual: return 1074;
    case Op::Greater: return 1075;
    case Op::GreaterEqual: return 1076;
    case Op::Contains: return 1109;
    case Op::And: return 1078;
    case Op::Or: return 1079;
    case Op::Not: return 1077;
    case Op::Negate: return 1080;
    case Op::Identity: return 1080;
  }
  return 1099;
}

Value zeroDivide(Runtime& rt, Op op, const Value& a, const Value& b) {
  // Division gives sub code 1340 and modulo 1341. canDefault lets the handler supply a result,
  // which becomes the operator's value.
  ErrorInfo info = languageError(kErrZeroDiv, op == Op::Divide ? 1340 : 1341, "Zero divisor", opText(op));
  info.args = {a, b};
  info.canDefault = true;
  return rt.raise(std::move(info));
}

Value binaryError(Runtime& rt, Op op, const Value& a, const Value& b) {
  Value args[] = {a, b};
  return argumentError(rt, opText(op), args, opSubCode(op));
}

bool isNum(const Value& v) { return v.type() == Value::Type::Number; }
bool isText(const Value& v) { return v.type() == Value::Type::Text; }
bool isDate(const Value& v) { return v.type() == Value::Type::Date; }

// Compares two values of one type for the relational operators; false when not comparable.
bool compareValues(const Value& a, const Value& b, Op op, int& result) {
  // Values of different types, and types other than the five listed, such as arrays, are not
  // comparable; the caller then reports an operator error. == on text compares exactly and yields
  // only 0 or 1, which is enough because == checks only for 0.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Text:
      result = op == Op::ExactEqual ? (a.asText() == b.asText() ? 0 : 1) : compareText(a.asText(), b.asText(), false);
      return true;
    case Value::Type::Number:
      result = a.asNumber() < b.asNumber() ? -1 : (a.asNumber() > b.asNumber() ? 1 : 0);
      return true;
    case Value::Type::Date:
      result = a.asDate() < b.asDate() ? -1 : (a.asDate() > b.asDate() ? 1 : 0);
      return true;
    case Value::Type::Logical:
      result = static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
      return true;
    case Value::Type::Nil:
      result = 0;
      return true;
    default:
      return false;
  }
}

class BinaryNode : public ExprNode {
 public:
  BinaryNode(Op op, std::unique_ptr<ExprNode> l, std::unique_ptr<ExprNode> r)
      : op_(op), left_(std::move(l)), right_(std::move(r)) {}

  Value eval(Runtime& rt) const override {
    // .AND. and .OR. short-circuit: the right side is not evaluated once the left decides. A left
    // side that is not logical is reported with NIL as the second argument, because the right was
    // never evaluated.
    if (op_ == Op::And || op_ == Op::Or) {
      Value a = left_->eval(rt);
      if (a.type() != Value::Type::Logical) return binaryError(rt, op_, a, Value());
      if (op_ == Op::And && !a.asLogical()) return Value::logical(false);
      if (op_ == Op::Or && a.asLogical()) return Value::logical(true);
      Value b = right_->eval(rt);
      if (b.type() != Value::Type::Logical) return binaryError(rt, op_, a, b);
      return Value::logical(b.asLogical());
    }
    Value a = left_->eval(rt);
    Value b = right_->eval(rt);
    // Text plus text is handled here, before apply, so that the local copy a is appended to rather
    // than building a third string.
    if (op_ == Op::Plus && isText(a) && isText(b)) {
      // Concatenation grows the left operand's own text: one allocation less per "+".
      a.mutableText() += b.asText();
      return a;
    }
    return apply(rt, a, b);
  }

 private:
  Value apply(Runtime& rt, const Value& a, const Value& b) const {
    // Any pair of types not matched below breaks out to binaryError, with the sub code of the
    // operator.
    switch (op_) {
      case Op::Plus:
        if (isNum(a) && isNum(b))
          return Value::number(a.asNumber() + b.asNumber(), -1, std::max(a.decimals(), b.decimals()));
        if (isText(a) && isText(b)) return Value::text(a.asText() + b.asText());
        if (isDate(a) && isNum(b)) return Value::date(addDays(a.asDate(), b.asNumber()));
        if (isNum(a) && isDate(b)) return Value::date(addDays(b.asDate(), a.asNumber()));
        break;
      case Op::Minus:
        if (isNum(a) && isNum(b))
          return Value::number(a.asNumber() - b.asNumber(), -1, std::max(a.decimals(), b.decimals()));
        if (isText(a) && isText(b)) {
          // The trailing blanks of the left text move to the end of the result.
          const std::string& l = a.asText();
          size_t end = l.find_last_not_of(' ');
          size_t keep = end == std::string::npos ? 0 : end + 1;
          return Value::text(l.substr(0, keep) + b.asText() + std::string(l.size() - keep, ' '));
        }
        if (isDate(a) && isNum(b)) return Value::date(addDays(a.asDate(), -b.asNumber()));
        // Date minus date gives the number of days between them, with 0 decimals.
        if (isDate(a) && isDate(b)) return Value::number(static_cast<double>(a.asDate()) - b.asDate(), -1, 0);
        break;
      case Op::Times:
        if (isNum(a) && isNum(b)) return Value::number(a.asNumber() * b.asNumber(), -1, a.decimals() + b.decimals());
        break;
      case Op::Divide:
        if (isNum(a) && isNum(b)) {
          // Only an exact zero divisor is refused; zeroDivide's result is returned as the value.
          if (b.asNumber() == 0) return zeroDivide(rt, op_, a, b);
          return Value::number(a.asNumber() / b.asNumber(), -1, rt.settings().decimals);
        }
        break;
      case Op::Modulo:
        if (isNum(a) && isNum(b)) {
          if (b.asNumber() == 0) return zeroDivide(rt, op_, a, b);
          // fmod takes the sign of the dividend: -7 % 3 gives -1.
          return Value::number(std::fmod(a.asNumber(), b.asNumber()), -1, std::max(a.decimals(), b.decimals()));
        }
        break;
      case Op::Power:
        if (isNum(a) && isNum(b)) return Value::number(std::pow(a.asNumber(), b.asNumber()), -1, rt.settings().decimals);
        break;
      case Op::Contains:
        if (isText(a) && isText(b))
          return Value::logical(!a.asText().empty() && b.asText().find(a.asText()) != std::string::npos);
        break;
      default: {
        int c = 0;
        // With NIL, = and == are true only when both sides are NIL, and <> is true when exactly
        // one is. Ordering comparisons with NIL are operator errors.
        if (a.isNil() || b.isNil()) {
          if (op_ == Op::Equal || op_ == Op::ExactEqual) return Value::logical(a.isNil() && b.isNil());
          if (op_ == Op::NotEqual) return Value::logical(!(a.isNil() && b.isNil()));
          break;
        }
        if (!compareValues(a, b, op_, c)) break;
        switch (op_) {
          case Op::Equal:
          case Op::ExactEqual: return Value::logical(c == 0);
          case Op::NotEqual: return Value::logical(c != 0);
          case Op::Less: return Value::logical(c < 0);
          case Op::LessEqual: return Value::logical(c <= 0);
          case Op::Greater: return Value::logical(c > 0);
          case Op::GreaterEqual: return Value::logical(c >= 0);
          default: break;
        }
      }
    }
    return binaryError(rt, op_, a, b);
  }

  static JulianDay addDays(JulianDay d, double n) {
    // Beyond the calendar's years 1..9999 there is no date to give.
    if (d == kEmptyDate || !(std::fabs(n) < 4e6)) return kEmptyDate;
    // The count is floored: 1.9 adds 1 day and -0.5 subtracts 1.
    long long r = d + static_cast<long long>(std::floor(n));
    return r < julianFromYmd(1, 1, 1) || r > julianFromYmd(9999, 12, 31) ? kEmptyDate : static_cast<JulianDay>(r);
  }

  Op op_;
  std::unique_ptr<ExprNode> left_, right_;
};

class UnaryNode : public ExprNode {
 public:
  UnaryNode(Op op, std::unique_ptr<ExprNode> operand) : op_(op), operand_(std::move(operand)) {}
  Value eval(Runtime& rt) const override {
    Value v = operand_->eval(rt);
    // .NOT. needs a logical value and unary minus or plus a number; anything else is an argument
    // error with the operator's sub code. Negation keeps the width and decimals, and unary plus
    // returns the value unchanged.
    if (op_ == Op::Not) {
      if (v.type() == Value::Type::Logical) return Value::logical(!v.asLogical());
    } else if (isNum(v)) {
      return op_ == Op::Negate ? Value::number(-v.asNumber(), v.width(), v.decimals()) : v;
    }
    Value args[] = {v};
    return argumentError(rt, opText(op_), args, opSubCode(op_));
  }

 private:
  Op op_;
  std::unique_ptr<ExprNode> operand_;
};

}  // namespace

// These factories let the parser build nodes without seeing the node classes, which live in this
// file's anonymous namespace.
std::unique_ptr<ExprNode> literalNode(Value value) { return std::make_unique<LiteralNode>(std::move(value)); }
std::unique_ptr<ExprNode> arrayNode(ExprNodes items) { return std::make_unique<ArrayNode>(std::move(items)); }
std::unique_ptr<ExprNode> fieldNode(std::string alias, std::string name) {
  return std::make_unique<FieldNode>(std::move(alias), std::move(name));
}
std::unique_ptr<ExprNode> memvarNode(std::string name) { return std::make_unique<MemvarNode>(std::move(name)); }
std::unique_ptr<ExprNode> nameNode(std::string name) { return std::make_unique<NameNode>(std::move(name)); }
std::unique_ptr<ExprNode> aliasedNode(std::string alias, std::unique_ptr<ExprNode> inner) {
  return std::make_unique<AliasedNode>(std::move(alias), std::move(inner));
}
std::unique_ptr<ExprNode> callNode(std::string name, ExprNodes args) {
  return std::make_unique<CallNode>(std::move(name), std::move(args));
}
std::unique_ptr<ExprNode> iifNode(std::unique_ptr<ExprNode> condition, std::unique_ptr<ExprNode> then,
                                  std::unique_ptr<ExprNode> otherwise) {
  return std::make_unique<IifNode>(std::move(condition), std::move(then), std::move(otherwise));
}
std::unique_ptr<ExprNode> subscriptNode(std::unique_ptr<ExprNode> base, std::unique_ptr<ExprNode> index) {
  return std::make_unique<SubscriptNode>(std::move(base), std::move(index));
}
std::unique_ptr<ExprNode> sequenceNode(ExprNodes items) { return std::make_unique<SequenceNode>(std::move(items)); }
std::unique_ptr<ExprNode> assignNode(std::unique_ptr<ExprNode> target, std::unique_ptr<ExprNode> value) {
  return std::make_unique<AssignNode>(std::move(target), std::move(value));
}
std::unique_ptr<ExprNode> binaryNode(Op op, std::unique_ptr<ExprNode> left, std::unique_ptr<ExprNode> right) {
  return std::make_unique<BinaryNode>(op, std::move(left), std::move(right));
}
std::unique_ptr<ExprNode> unaryNode(Op op, std::unique_ptr<ExprNode> operand) {
  return std::make_unique<UnaryNode>(op, std::move(operand));
}

}  // namespace xbase
