// The run-time of stored expressions: the work areas they read, the memory variables, the
// function registry (standard functions and the program's own), the settings, the clock, the
// compiled-expression cache and the installable error handler.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/clock.h"
#include "xbase/call_stack.h"
#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/value.h"
#include "xbase/value_text.h"
#include "xbase/workspace.h"

namespace xbase {

class Runtime;
class Expression;

using NativeFunction = std::function<Value(Runtime& rt, std::span<const Value> args)>;

// What the error handler decided for an error: raise it (throw), or carry on with a value in
// place of the failed operation's result (only when the error allows a default).
struct ErrorResolution {
  bool substitute = false;
  Value value;
  // Try the failed operation again (only when the error allows it).
  bool retry = false;
};
using ErrorHandler = std::function<ErrorResolution(const ErrorInfo&)>;

// Where the text being evaluated comes from: a line of a form or definition file.
struct SourceLine {
  std::string file;
  int line = 0;
};

class Runtime {
 public:
  Runtime(Workspace& workspace, const platform::Clock& clock);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Workspace& workspace() { return workspace_; }
  MemVars& vars() { return vars_; }
  Settings& settings() { return settings_; }
  const platform::Clock& clock() const { return clock_; }
  CallStack& calls() { return calls_; }

  // Registers under the name (case-insensitive), replacing an earlier function of that name.
  void registerFunction(const std::string& name, NativeFunction fn);
  // The function of that name; a name of four or more letters may abbreviate a registered
  // name when only one begins with it (TRAN for TRANSFORM). nullptr when none.
  const NativeFunction* findFunction(const std::string& name);

  // Compiles once per text (the cache is keyed by the text). Throws Error (syntax) naming the
  // position and what was expected.
  std::shared_ptr<const Expression> compile(const std::string& text);
  // Compiles and evaluates; failures of the engine on the way go to the handler (guard).
  Value evaluate(const std::string& text);

  // Passes an error to the handler: returns the value to carry on with, or throws Error.
  // The default handler turns a division by zero into 0 and raises everything else.
  Value raise(ErrorInfo info);
  // The same for an operation that can be tried again: nothing when the handler asks for a
  // retry.
  std::optional<Value> raiseOrRetry(ErrorInfo info);
  void setErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }

  // The file line whose text is being evaluated: an error raised meanwhile that names no file
  // of its own names that file and line. Empty when the text is the program's own.
  const SourceLine& source() const { return source_; }
  void setSource(SourceLine source) { source_ = std::move(source); }

  // Runs an operation of the table engine so that its failures reach the handler: an Error, or
  // an I/O, range or other runtime failure turned into one. The handler's Retry runs the
  // operation again; its Default gives fallback; Quit raises. canDefault tells whether the
  // operation has a result that can report failure.
  template <typename Operation, typename Result>
  Result guard(const std::string& operation, Operation&& op, Result fallback, bool canDefault = true);

  // Compiles key expression texts for the work areas' indexes; installed into the workspace.
  KeyCompiler keyCompiler();

 private:
  Workspace& workspace_;
  const platform::Clock& clock_;
  MemVars vars_;
  CallStack calls_;
  Settings settings_;
  std::unordered_map<std::string, NativeFunction> functions_;
  std::unordered_map<std::string, std::shared_ptr<const Expression>> cache_;
  ErrorHandler handler_;
  bool inHandler_ = false;
  SourceLine source_;
};

// Sets the runtime's source line for the scope and restores the one before at its end.
class SourceScope {
 public:
  SourceScope(Runtime& rt, SourceLine source) : rt_(rt), saved_(rt.source()) { rt_.setSource(std::move(source)); }
  ~SourceScope() { rt_.setSource(std::move(saved_)); }
  SourceScope(const SourceScope&) = delete;
  SourceScope& operator=(const SourceScope&) = delete;

 private:
  Runtime& rt_;
  SourceLine saved_;
};

template <typename Operation, typename Result>
Result Runtime::guard(const std::string& operation, Operation&& op, Result fallback, bool canDefault) {
  while (true) {
    ErrorInfo info;
    try {
      return op();
    } catch (const Error& e) {
      if (e.info().handled) throw;  // the operator has decided already
      info = e.info();
      info.canDefault = info.canDefault || canDefault;
    } catch (const std::runtime_error& e) {  // I/O (std::system_error) and other failures
      info = foreignError(e, operation, canDefault);
    } catch (const std::out_of_range& e) {
      info = foreignError(e, operation, canDefault);
    }
    if (info.operation.empty()) info.operation = operation;
    if (raiseOrRetry(std::move(info))) return fallback;
  }
}

// Raises an argument error of a function or operator through the runtime.
Value argumentError(Runtime& rt, const std::string& operation, std::span<const Value> args,
                    int subCode = 1099);

// Registers ABS ... YEAR and the other standard functions stored expressions use.
void registerStandardFunctions(Runtime& rt);

}  // namespace xbase
