/*
 * Compiles xBase expression text into a tree of ExprNode objects with a recursive-descent Parser.
 * It has one method per precedence level; each takes its operands from the next tighter level and
 * loops over left-associative chains. The parser holds a reference to the text, a cursor and a
 * nesting counter. A Depth guard counts recursion at the levels that can nest without consuming a
 * binary operator, and make and withHeight stamp each node's height, so nesting is capped by
 * kMaxExpressionDepth and long operator chains by kMaxTreeHeight. Every failure throws an Error
 * with syntax code 1449 and a 1-based position.
 */
#include "xbase/expression.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "xbase/expression_nodes.h"
#include "xbase/number_text.h"

namespace xbase {

namespace {

// ---------------------------------------------------------------------------------------------
// Parser: recursive descent over the text, lowest precedence first:
//   :=  .OR.  .AND.  .NOT.  relational  + -  * / %  ** ^  unary + -  postfix  primary

class Parser {
 public:
  // Only a reference to text is kept, so the text must outlive the Parser; compile builds and uses
  // the parser within one statement.
  explicit Parser(const std::string& text) : s_(text) {}

  // Empty or all-blank text fails before any parsing. Text left over after the top-level
  // expression, as in "a b", fails at the position of b.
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
    // The counter is raised on entry, and the destructor lowers it again when the level returns or
    // throws. The check follows the increment, so the 201st nested level fails with "expected less
    // nesting".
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
    // Example: "1 +" leaves the cursor at the end after "+", so it reports "position 4: expected
    // an operand, found the end". Otherwise the single character at the cursor is shown in quotes.
    std::string found = pos_ < s_.size() ? "\"" + s_.substr(pos_, 1) + "\"" : "the end";
    info.description = "Syntax error at position " + std::to_string(pos_ + 1) + ": expected " + expected + ", found " + found;
    info.operation = "compile";
    // The whole source text goes with the error as its argument.
    info.args = {Value::text(s_)};
    throw Error(std::move(info));
  }

  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }
  // Skips blanks and compares at the cursor without advancing. Callers that write ++pos_ after a
  // successful peek are therefore consuming the first character of the token.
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
  std::unique_ptr<ExprNode> make(std::initializer_list<const ExprNode*> children, std::unique_ptr<ExprNode> node) {
    int h = 0;
    for (const ExprNode* c : children) h = std::max(h, c ? c->height : 0);
    node->height = h + 1;
    if (node->height > kMaxTreeHeight) fail("a shorter expression");
    return node;
  }
  static int tallest(const ExprNodes& nodes) {
    int h = 0;
    for (const auto& n : nodes) h = std::max(h, n->height);
    return h;
  }
  // Used for nodes with lists of children, where the caller passes the height of the tallest child
  // from tallest().
  std::unique_ptr<ExprNode> withHeight(std::unique_ptr<ExprNode> node, int childHeight) {
    node->height = childHeight + 1;
    if (node->height > kMaxTreeHeight) fail("a shorter expression");
    return node;
  }
  std::unique_ptr<ExprNode> binary(Op op, std::unique_ptr<ExprNode> l, std::unique_ptr<ExprNode> r) {
    const ExprNode* lp = l.get();
    const ExprNode* rp = r.get();
    return make({lp, rp}, binaryNode(op, std::move(l), std::move(r)));
  }
  std::unique_ptr<ExprNode> unary(Op op, std::unique_ptr<ExprNode> e) {
    const ExprNode* p = e.get();
    return make({p}, unaryNode(op, std::move(e)));
  }

  // The right side recurses into parseAssign, so := is right-associative: a := b := 1 parses as a
  // := (b := 1). The left side is parsed at .OR. level first and is only checked for assignability
  // once := follows it.
  std::unique_ptr<ExprNode> parseAssign() {
    Depth d(*this);
    auto left = parseOr();
    if (accept(":=")) {
      if (!left->assignable()) fail("a variable or field before :=");
      auto right = parseAssign();
      const ExprNode* lp = left.get();
      const ExprNode* rp = right.get();
      return make({lp, rp}, assignNode(std::move(left), std::move(right)));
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
    // "!" is a synonym for .NOT., but "!=" is left untouched here so that it reaches the
    // relational level.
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
      // Longer tokens are tried before their prefixes: "==" before "=", "<=" and "<>" before "<",
      // and ">=" before ">". Relations chain from the left, so a < b < c compares the logical
      // result of a < b with c.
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
      // A "-" that begins "->" is not taken as minus. The expression ends there, and the enclosing
      // level then meets "->" as unexpected text.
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

  // Operands come from parseUnary, so unary minus binds tighter than power: -2**2 is (-2)**2,
  // which is 4. The loop makes power left-associative: 2**3**2 is (2**3)**2, which is 64.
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

  // a[1,2] builds the same tree as a[1][2]: each comma-separated index wraps the node so far in
  // one more subscript, and the loop allows further bracket groups.
  std::unique_ptr<ExprNode> parsePostfix() {
    auto e = parsePrimary();
    while (true) {
      if (peek("[")) {
        ++pos_;
        do {
          auto index = parseAssign();
          const ExprNode* bp = e.get();
          const ExprNode* ip = index.get();
          e = make({bp, ip}, subscriptNode(std::move(e), std::move(index)));
        } while (accept(","));
        expect("]", "\"]\"");
      } else {
        return e;
      }
    }
  }

  // An immediate close gives no arguments, so f() is a call with none. Empty slots become NIL:
  // f(a,) gives [a, NIL] and f(,) gives [NIL, NIL].
  ExprNodes parseList(const char* close, const char* what) {
    ExprNodes items;
    if (accept(close)) return items;
    while (true) {
      // An empty argument (f(a,,b)) passes NIL.
      if (peek(",") || peek(close)) items.push_back(literalNode(Value()));
      else items.push_back(parseAssign());
      if (accept(close)) return items;
      expect(",", what);
    }
  }

  // The caller has already checked that the first character is a letter or underscore; letters,
  // digits and underscores are taken after it.
  std::string parseIdentifier() {
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  std::unique_ptr<ExprNode> parseNumber() {
    size_t start = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    // A dot is a decimal point only when a digit follows it. So "1.AND.x" reads the number 1 and
    // leaves ".AND." for parseAnd.
    if (pos_ < s_.size() && s_[pos_] == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
      ++pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    std::string text = s_.substr(start, pos_ - start);
    // The number of decimals of the literal comes from its spelling through literalDecimals.
    return literalNode(Value::number(parseNumber(text), -1, literalDecimals(text)));
  }

  // The member overloads hide the free function of the same name, so the call must be qualified,
  // and parseNumber(text) above resolves to this static overload.
  static double parseNumber(const std::string& text) { return xbase::parseNumber(text); }

  std::unique_ptr<ExprNode> parseString(char close) {
    // There are no escapes: the string runs to the first closing character, so it cannot contain
    // its own delimiter. Blanks inside are kept, and an unclosed string fails.
    size_t end = s_.find(close, pos_);
    if (end == std::string::npos) fail(std::string("the closing ") + close);
    std::string text = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return literalNode(Value::text(std::move(text)));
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
    // In operand position "[" opens a bracketed string, while after an operand parsePostfix takes
    // it as a subscript: [abc] is text, a[1] is an element.
    if (c == '[') {
      ++pos_;
      return parseString(']');
    }
    if (c == '(') {
      ++pos_;
      ExprNodes list;
      list.push_back(parseAssign());
      // (a, b) evaluates both, in order, and gives the last.
      while (accept(",")) list.push_back(parseAssign());
      expect(")", "\")\"");
      // A single parenthesized expression is returned unwrapped, so (x) := 1 still has an
      // assignable target.
      if (list.size() == 1) return std::move(list[0]);
      int h = tallest(list);
      return withHeight(sequenceNode(std::move(list)), h);
    }
    if (c == '{') {
      ++pos_;
      auto items = parseList("}", "\",\" or \"}\"");
      int h = tallest(items);
      return withHeight(arrayNode(std::move(items)), h);
    }
    // Numbers may begin with a dot, as in ".5".
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))))
      return parseNumber();
    // A dot without a following digit must open a logical literal (.T., .Y., .F., .N., in any
    // case). Other dotted words, such as .NOT. straight after "+", fail here.
    if (c == '.') {
      for (const char* word : {".T.", ".Y."})
        if (acceptWord(word)) return literalNode(Value::logical(true));
      for (const char* word : {".F.", ".N."})
        if (acceptWord(word)) return literalNode(Value::logical(false));
      fail("an operand");
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::string name = parseIdentifier();
      std::string upper = upperName(name);
      // Blanks may follow "->". The alias keeps its spelling here, and the nodes upper-case names
      // themselves.
      if (accept("->")) {
        skipBlanks();
        // alias->( ... ) takes a single expression, not a comma list.
        if (accept("(")) {
          auto inner = parseAssign();
          expect(")", "\")\"");
          int h = inner->height;
          return withHeight(aliasedNode(name, std::move(inner)), h);
        }
        skipBlanks();
        std::string field = parseIdentifier();
        if (field.empty()) fail("a field name after ->");
        // M-> and MEMVAR-> name a memory variable, FIELD-> and _FIELD-> a field of the current
        // area, and any other alias a field of that area.
        if (upper == "M" || upper == "MEMVAR") return memvarNode(field);
        if (upper == "FIELD" || upper == "_FIELD") return fieldNode("", field);
        return fieldNode(name, field);
      }
      if (peek("(")) {
        ++pos_;
        auto args = parseList(")", "\",\" or \")\"");
        int h = tallest(args);
        // Only IIF or IF with exactly three arguments becomes the node that evaluates one branch.
        // Other argument counts stay ordinary calls by that name, resolved when evaluated.
        if ((upper == "IIF" || upper == "IF") && args.size() == 3)
          return withHeight(iifNode(std::move(args[0]), std::move(args[1]), std::move(args[2])), h);
        return withHeight(callNode(name, std::move(args)), h);
      }
      // NIL is the only bare name turned into a literal; every other bare name is resolved when it
      // is evaluated.
      if (upper == "NIL") return literalNode(Value());
      return nameNode(name);
    }
    fail("an operand");
  }

  const std::string& s_;
  size_t pos_ = 0;
  // Counts the Depth guards currently alive, checked against kMaxExpressionDepth.
  int depth_ = 0;
};

}  // namespace

std::shared_ptr<const Expression> Expression::compile(const std::string& text) {
  // A syntax error propagates out of compile, so no Expression is returned for bad text. The
  // parser reads the caller's text, and text_ keeps a copy for text().
  auto e = std::make_shared<Expression>();
  e->text_ = text;
  e->root_ = Parser(text).parseAll();
  return e;
}

}  // namespace xbase
