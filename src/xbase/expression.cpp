#include "xbase/expression.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <cmath>
#include <cstring>
#include <vector>

#include "xbase/number_text.h"

namespace xbase {

void ExprNode::assign(Runtime& rt, const Value&) const {
  rt.raise(languageError(kErrSyntax, 1005, "Syntax error", ":="));
}

namespace {

std::optional<Value> noVariable(Runtime& rt, const std::string& name) {
  ErrorInfo info = languageError(kErrNoVar, 1003, "Variable does not exist", name);
  info.canRetry = true;
  return rt.raiseOrRetry(std::move(info));
}

// ---------------------------------------------------------------------------------------------
// Nodes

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
    if (!area) return noAlias(rt);
    return area->get(field_);
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override {
    WorkArea* area = resolve(rt);
    if (!area) {
      noAlias(rt);
      return;
    }
    area->put(field_, v);
  }

 private:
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
      if (Value* v = slot(rt)) return *v;
      if (auto r = noVariable(rt, name_)) return *r;
      generation_ = 0;  // look again
    }
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override { rt.vars().assign(name_, v); }

 private:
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
  explicit NameNode(std::string name) : name_(upperName(name)), memvar_(name) {}
  Value eval(Runtime& rt) const override {
    if (WorkArea* a = fieldArea(rt)) return a->get(field_);
    return memvar_.eval(rt);
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override {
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
    Value a = base_->eval(rt);
    Value i = index_->eval(rt);
    const Value* item = locate(rt, a, i);
    return item ? *item : Value();
  }
  bool assignable() const override { return true; }
  void assign(Runtime& rt, const Value& v) const override {
    Value a = base_->eval(rt);
    Value i = index_->eval(rt);
    if (!locate(rt, a, i)) return;
    // Arrays are shared by reference; an array stored into itself would never be freed.
    if (contains(v, &a.asArray())) {
      Value args[] = {a, v};
      argumentError(rt, "array assignment", args, 1069);
      return;
    }
    a.arrayItems()[static_cast<size_t>(i.asNumber()) - 1] = v;
  }

 private:
  static const Value* locate(Runtime& rt, const Value& a, const Value& i) {
    if (a.type() != Value::Type::Array || i.type() != Value::Type::Number) {
      Value args[] = {a, i};
      argumentError(rt, "array access", args, 1068);
      return nullptr;
    }
    double n = i.asNumber();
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
    Value v = value_->eval(rt);
    target_->assign(rt, v);
    return v;
  }

 private:
  std::unique_ptr<ExprNode> target_, value_;
};

enum class Op {
  Plus, Minus, Times, Divide, Modulo, Power, Equal, ExactEqual, NotEqual, Less, LessEqual,
  Greater, GreaterEqual, Contains, And, Or, Not, Negate, Identity
};

const char* opText(Op op) {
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
    if (op_ == Op::Plus && isText(a) && isText(b)) {
      // Concatenation grows the left operand's own text: one allocation less per "+".
      a.mutableText() += b.asText();
      return a;
    }
    return apply(rt, a, b);
  }

 private:
  Value apply(Runtime& rt, const Value& a, const Value& b) const {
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
        if (isDate(a) && isDate(b)) return Value::number(static_cast<double>(a.asDate()) - b.asDate(), -1, 0);
        break;
      case Op::Times:
        if (isNum(a) && isNum(b)) return Value::number(a.asNumber() * b.asNumber(), -1, a.decimals() + b.decimals());
        break;
      case Op::Divide:
        if (isNum(a) && isNum(b)) {
          if (b.asNumber() == 0) return zeroDivide(rt, op_, a, b);
          return Value::number(a.asNumber() / b.asNumber(), -1, rt.settings().decimals);
        }
        break;
      case Op::Modulo:
        if (isNum(a) && isNum(b)) {
          if (b.asNumber() == 0) return zeroDivide(rt, op_, a, b);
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

// ---------------------------------------------------------------------------------------------
// Parser: recursive descent over the text, lowest precedence first:
//   :=  .OR.  .AND.  .NOT.  relational  + -  * / %  ** ^  unary + -  postfix  primary

class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  std::unique_ptr<ExprNode> parseAll() {
    skipBlanks();
    if (pos_ >= s_.size()) fail("an expression");
    auto e = parseAssign();
    skipBlanks();
    if (pos_ < s_.size()) fail("an operator or the end of the expression");
    return e;
  }

 private:
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxExpressionDepth) p_.fail("less nesting");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  [[noreturn]] void fail(const std::string& expected) {
    ErrorInfo info;
    info.genCode = kErrSyntax;
    info.subCode = 1449;
    info.subsystem = "BASE";
    std::string found = pos_ < s_.size() ? "\"" + s_.substr(pos_, 1) + "\"" : "the end";
    info.description = "Syntax error at position " + std::to_string(pos_ + 1) + ": expected " + expected + ", found " + found;
    info.operation = "compile";
    info.args = {Value::text(s_)};
    throw Error(std::move(info));
  }

  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }
  bool peek(const char* tok) {
    skipBlanks();
    return s_.compare(pos_, std::strlen(tok), tok) == 0;
  }
  bool accept(const char* tok) {
    if (!peek(tok)) return false;
    pos_ += std::strlen(tok);
    return true;
  }
  // Dotted words (.AND. .OR. .NOT.), case-insensitive.
  bool acceptWord(const char* word) {
    skipBlanks();
    size_t n = std::strlen(word);
    if (pos_ + n > s_.size()) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::toupper(static_cast<unsigned char>(s_[pos_ + i])) != word[i]) return false;
    pos_ += n;
    return true;
  }
  void expect(const char* tok, const char* what) {
    if (!accept(tok)) fail(what);
  }

  // Gives a new node the height above its children and refuses trees that grow too high.
  template <typename Node, typename... Args>
  std::unique_ptr<ExprNode> make(std::initializer_list<const ExprNode*> children, Args&&... args) {
    int h = 0;
    for (const ExprNode* c : children) h = std::max(h, c ? c->height : 0);
    auto node = std::make_unique<Node>(std::forward<Args>(args)...);
    node->height = h + 1;
    if (node->height > kMaxTreeHeight) fail("a shorter expression");
    return node;
  }
  static int tallest(const std::vector<std::unique_ptr<ExprNode>>& nodes) {
    int h = 0;
    for (const auto& n : nodes) h = std::max(h, n->height);
    return h;
  }
  std::unique_ptr<ExprNode> withHeight(std::unique_ptr<ExprNode> node, int childHeight) {
    node->height = childHeight + 1;
    if (node->height > kMaxTreeHeight) fail("a shorter expression");
    return node;
  }
  std::unique_ptr<ExprNode> binary(Op op, std::unique_ptr<ExprNode> l, std::unique_ptr<ExprNode> r) {
    const ExprNode* lp = l.get();
    const ExprNode* rp = r.get();
    return make<BinaryNode>({lp, rp}, op, std::move(l), std::move(r));
  }
  std::unique_ptr<ExprNode> unary(Op op, std::unique_ptr<ExprNode> e) {
    const ExprNode* p = e.get();
    return make<UnaryNode>({p}, op, std::move(e));
  }

  std::unique_ptr<ExprNode> parseAssign() {
    Depth d(*this);
    auto left = parseOr();
    if (accept(":=")) {
      if (!left->assignable()) fail("a variable or field before :=");
      auto right = parseAssign();
      const ExprNode* lp = left.get();
      const ExprNode* rp = right.get();
      return make<AssignNode>({lp, rp}, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<ExprNode> parseOr() {
    auto left = parseAnd();
    while (acceptWord(".OR.")) left = binary(Op::Or, std::move(left), parseAnd());
    return left;
  }

  std::unique_ptr<ExprNode> parseAnd() {
    auto left = parseNot();
    while (acceptWord(".AND.")) left = binary(Op::And, std::move(left), parseNot());
    return left;
  }

  std::unique_ptr<ExprNode> parseNot() {
    Depth d(*this);
    if (acceptWord(".NOT.")) return unary(Op::Not, parseNot());
    if (peek("!") && !peek("!=")) {
      ++pos_;
      return unary(Op::Not, parseNot());
    }
    return parseRelation();
  }

  std::unique_ptr<ExprNode> parseRelation() {
    auto left = parseAdditive();
    while (true) {
      Op op;
      if (accept("==")) op = Op::ExactEqual;
      else if (accept("!=") || accept("<>") || accept("#")) op = Op::NotEqual;
      else if (accept("<=")) op = Op::LessEqual;
      else if (accept(">=")) op = Op::GreaterEqual;
      else if (peek("=") && !peek("==")) { ++pos_; op = Op::Equal; }
      else if (accept("<")) op = Op::Less;
      else if (accept(">")) op = Op::Greater;
      else if (accept("$")) op = Op::Contains;
      else return left;
      left = binary(op, std::move(left), parseAdditive());
    }
  }

  std::unique_ptr<ExprNode> parseAdditive() {
    auto left = parseMultiplicative();
    while (true) {
      if (peek("+") ) { ++pos_; left = binary(Op::Plus, std::move(left), parseMultiplicative()); }
      else if (peek("-") && !peek("->")) { ++pos_; left = binary(Op::Minus, std::move(left), parseMultiplicative()); }
      else return left;
    }
  }

  std::unique_ptr<ExprNode> parseMultiplicative() {
    auto left = parsePower();
    while (true) {
      if (accept("*")) left = binary(Op::Times, std::move(left), parsePower());
      else if (accept("/")) left = binary(Op::Divide, std::move(left), parsePower());
      else if (accept("%")) left = binary(Op::Modulo, std::move(left), parsePower());
      else return left;
    }
  }

  std::unique_ptr<ExprNode> parsePower() {
    auto left = parseUnary();
    while (true) {
      if (accept("**") || accept("^")) left = binary(Op::Power, std::move(left), parseUnary());
      else return left;
    }
  }

  std::unique_ptr<ExprNode> parseUnary() {
    Depth d(*this);
    if (peek("-") && !peek("->")) {
      ++pos_;
      return unary(Op::Negate, parseUnary());
    }
    if (peek("+")) {
      ++pos_;
      return unary(Op::Identity, parseUnary());
    }
    return parsePostfix();
  }

  std::unique_ptr<ExprNode> parsePostfix() {
    auto e = parsePrimary();
    while (true) {
      if (peek("[")) {
        ++pos_;
        do {
          auto index = parseAssign();
          const ExprNode* bp = e.get();
          const ExprNode* ip = index.get();
          e = make<SubscriptNode>({bp, ip}, std::move(e), std::move(index));
        } while (accept(","));
        expect("]", "\"]\"");
      } else {
        return e;
      }
    }
  }

  std::vector<std::unique_ptr<ExprNode>> parseList(const char* close, const char* what) {
    std::vector<std::unique_ptr<ExprNode>> items;
    if (accept(close)) return items;
    while (true) {
      // An empty argument (f(a,,b)) passes NIL.
      if (peek(",") || peek(close)) items.push_back(std::make_unique<LiteralNode>(Value()));
      else items.push_back(parseAssign());
      if (accept(close)) return items;
      expect(",", what);
    }
  }

  std::string parseIdentifier() {
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  std::unique_ptr<ExprNode> parseNumber() {
    size_t start = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
      ++pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    std::string text = s_.substr(start, pos_ - start);
    return std::make_unique<LiteralNode>(Value::number(parseNumber(text), -1, literalDecimals(text)));
  }

  static double parseNumber(const std::string& text) { return xbase::parseNumber(text); }

  std::unique_ptr<ExprNode> parseString(char close) {
    size_t end = s_.find(close, pos_);
    if (end == std::string::npos) fail(std::string("the closing ") + close);
    std::string text = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return std::make_unique<LiteralNode>(Value::text(std::move(text)));
  }

  std::unique_ptr<ExprNode> parsePrimary() {
    Depth d(*this);
    skipBlanks();
    if (pos_ >= s_.size()) fail("an operand");
    char c = s_[pos_];
    if (c == '"' || c == '\'') {
      ++pos_;
      return parseString(c);
    }
    if (c == '[') {
      ++pos_;
      return parseString(']');
    }
    if (c == '(') {
      ++pos_;
      std::vector<std::unique_ptr<ExprNode>> list;
      list.push_back(parseAssign());
      // (a, b) evaluates both, in order, and gives the last.
      while (accept(",")) list.push_back(parseAssign());
      expect(")", "\")\"");
      if (list.size() == 1) return std::move(list[0]);
      int h = tallest(list);
      return withHeight(std::make_unique<SequenceNode>(std::move(list)), h);
    }
    if (c == '{') {
      ++pos_;
      auto items = parseList("}", "\",\" or \"}\"");
      int h = tallest(items);
      return withHeight(std::make_unique<ArrayNode>(std::move(items)), h);
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))))
      return parseNumber();
    if (c == '.') {
      for (const char* word : {".T.", ".Y."})
        if (acceptWord(word)) return std::make_unique<LiteralNode>(Value::logical(true));
      for (const char* word : {".F.", ".N."})
        if (acceptWord(word)) return std::make_unique<LiteralNode>(Value::logical(false));
      fail("an operand");
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::string name = parseIdentifier();
      std::string upper = upperName(name);
      if (accept("->")) {
        skipBlanks();
        if (accept("(")) {
          auto inner = parseAssign();
          expect(")", "\")\"");
          int h = inner->height;
          return withHeight(std::make_unique<AliasedNode>(name, std::move(inner)), h);
        }
        skipBlanks();
        std::string field = parseIdentifier();
        if (field.empty()) fail("a field name after ->");
        if (upper == "M" || upper == "MEMVAR") return std::make_unique<MemvarNode>(field);
        if (upper == "FIELD" || upper == "_FIELD") return std::make_unique<FieldNode>("", field);
        return std::make_unique<FieldNode>(name, field);
      }
      if (peek("(")) {
        ++pos_;
        auto args = parseList(")", "\",\" or \")\"");
        int h = tallest(args);
        if ((upper == "IIF" || upper == "IF") && args.size() == 3)
          return withHeight(std::make_unique<IifNode>(std::move(args[0]), std::move(args[1]), std::move(args[2])), h);
        return withHeight(std::make_unique<CallNode>(name, std::move(args)), h);
      }
      if (upper == "NIL") return std::make_unique<LiteralNode>(Value());
      return std::make_unique<NameNode>(name);
    }
    fail("an operand");
  }

  const std::string& s_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::shared_ptr<const Expression> Expression::compile(const std::string& text) {
  auto e = std::make_shared<Expression>();
  e->text_ = text;
  e->root_ = Parser(text).parseAll();
  return e;
}

}  // namespace xbase
