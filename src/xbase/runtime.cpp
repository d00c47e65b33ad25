/*
 * Implements the runtime's function registry with unique-prefix lookup, the text-keyed expression
 * cache, the path that hands errors to an installable handler, and the compiler of index key
 * expressions. Construction registers the standard functions and installs the key compiler and a
 * pointer to the clock into the workspace; destruction sets that pointer back to nullptr. raise
 * and raiseOrRetry fill in the source line, offer the error to the handler once (guarded against
 * re-entry), and then return a substitute, signal a retry or throw Error marked handled. Each key
 * function built here evaluates a compiled expression with the indexed area selected and appends
 * its value as key text.
 */
#include "xbase/runtime.h"

#include "xbase/expression.h"
#include "xbase/key_builder.h"

namespace xbase {

Runtime::Runtime(Workspace& workspace, const platform::Clock& clock) : workspace_(workspace), clock_(clock) {
  registerStandardFunctions(*this);
  workspace_.setKeyCompiler(keyCompiler());
  // The workspace keeps only a pointer to clock_, which the destructor resets.
  workspace_.setClock(&clock_);
}

Runtime::~Runtime() { workspace_.setClock(nullptr); }

void Runtime::registerFunction(const std::string& name, NativeFunction fn) {
  functions_[upperName(name)] = std::move(fn);
}

const NativeFunction* Runtime::findFunction(const std::string& name) {
  const std::string key = upperName(name);
  if (auto it = functions_.find(key); it != functions_.end()) return &it->second;
  // Prefix matching is tried only for four or more letters; shorter names must match exactly.
  if (key.size() < 4) return nullptr;
  const NativeFunction* only = nullptr;
  for (const auto& [n, fn] : functions_)
    if (n.compare(0, key.size(), key) == 0) {
      // A second registered name starting with the key makes the abbreviation ambiguous, so
      // nullptr is returned rather than either one. TRANS matches only TRANSFORM and finds it;
      // TRAN is registered under its own name, so the exact lookup above finds it first.
      if (only) return nullptr;
      only = &fn;
    }
  return only;
}

std::shared_ptr<const Expression> Runtime::compile(const std::string& text) {
  // The cache is keyed by the exact text, so texts differing only in spacing or case are compiled
  // and stored separately; nothing in this code removes entries.
  if (auto it = cache_.find(text); it != cache_.end()) return it->second;
  // A syntax error throws here before anything is stored, so the same text is compiled again on
  // its next use.
  auto e = Expression::compile(text);
  cache_.emplace(text, e);
  return e;
}

Value Runtime::evaluate(const std::string& text) {
  // A failure of the table engine met on the way (a damaged record, a read error in a related
  // table) reaches the handler as the expression's own errors do.
  return guard("evaluate", [&] { return compile(text)->eval(*this); }, Value::logical(false), true);
}

Value Runtime::raise(ErrorInfo info) {
  // With canRetry cleared, raiseOrRetry cannot return nullopt (that needs retry and canRetry
  // both), so its result can be dereferenced.
  info.canRetry = false;
  return *raiseOrRetry(std::move(info));
}

std::optional<Value> Runtime::raiseOrRetry(ErrorInfo info) {
  // An error naming no file of its own takes the file and line set through setSource or
  // SourceScope.
  if (info.fileName.empty() && !source_.file.empty()) {
    info.fileName = source_.file;
    info.line = source_.line;
  }
  // An error inside the handler itself is not handed to it again.
  if (handler_ && !inHandler_ && !info.handled) {
    // inHandler_ is set around the call so an error raised while the handler runs is thrown
    // without reaching it; the flag is reset on the normal path and on the exception path alike.
    inHandler_ = true;
    ErrorResolution r;
    try {
      r = handler_(info);
    } catch (...) {
      inHandler_ = false;
      throw;
    }
    inHandler_ = false;
    // A retry is honoured only when the error allows one; otherwise the handler's substitute
    // value, if any, is returned.
    if (r.retry && info.canRetry) return std::nullopt;
    if (r.substitute) return r.value;
    // Marking it handled makes guard rethrow it as it is instead of offering it to the handler a
    // second time.
    info.handled = true;
  } else if (!handler_ && info.genCode == kErrZeroDiv) {
    // Without any handler, a division by zero yields the number 0 instead of throwing.
    return Value::number(0, -1, 0);
  }
  throw Error(std::move(info));
}

KeyCompiler Runtime::keyCompiler() {
  return [this](const std::string& text, WorkArea& indexed) -> KeyFunction {
    // Keys that directKeyBuilder can build are used as they come; otherwise the text is compiled
    // once here, and the closure evaluates it for each record.
    if (KeyFunction direct = directKeyBuilder(text, indexed)) return direct;
    auto expr = compile(text);
    return [this, expr](WorkArea& area, std::string& out) {
      Workspace& ws = workspace_;
      const int saved = ws.currentNumber();
      Value v;
      // The expression reads the current area, so the indexed area is selected for the evaluation
      // and the previous selection restored even when eval throws.
      if (saved == area.number()) {
        v = expr->eval(*this);
      } else {
        ws.select(area.number());
        try {
          v = expr->eval(*this);
        } catch (...) {
          ws.select(saved);
          throw;
        }
        ws.select(saved);
      }
      // Dates are appended in dtos form, numbers through numberToText and logicals as one T or F;
      // any other type, such as Nil or an array, throws an invalid key type error.
      switch (v.type()) {
        case Value::Type::Text: out.append(v.asText()); break;
        case Value::Type::Date: out.append(dtos(v.asDate())); break;
        case Value::Type::Number: out.append(numberToText(v)); break;
        case Value::Type::Logical: out.push_back(v.asLogical() ? 'T' : 'F'); break;
        default: {
          ErrorInfo info;
          info.genCode = kErrDataType;
          info.subCode = 1020;
          info.subsystem = "DBFNTX";
          info.description = "invalid key type";
          info.operation = expr->text();
          throw Error(std::move(info));
        }
      }
    };
  };
}

Value argumentError(Runtime& rt, const std::string& operation, std::span<const Value> args, int subCode) {
  // The arguments are copied into the error for the handler; raise forbids retry, so this returns
  // the handler's substitute or throws.
  ErrorInfo info = languageError(kErrArg, subCode, "Argument error", operation);
  info.args.assign(args.begin(), args.end());
  return rt.raise(std::move(info));
}

}  // namespace xbase
