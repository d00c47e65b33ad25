// The one exception type of the xBase runtime. It carries what an error handler needs to decide
// between absorbing, retrying, substituting a default and quitting.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace xbase {

// General error codes as xBase runtimes number them.
enum ErrorCode : int {
  kErrArg = 1,
  kErrBound = 2,
  kErrStrOverflow = 3,
  kErrNumOverflow = 4,
  kErrZeroDiv = 5,
  kErrNumErr = 6,
  kErrSyntax = 7,
  kErrComplexity = 8,
  kErrMem = 11,
  kErrNoFunc = 12,
  kErrNoVar = 14,
  kErrNoAlias = 15,
  kErrBadAlias = 17,
  kErrDupAlias = 18,
  kErrCreate = 20,
  kErrOpen = 21,
  kErrClose = 22,
  kErrRead = 23,
  kErrWrite = 24,
  kErrUnsupported = 30,
  kErrLimit = 31,
  kErrCorruption = 32,
  kErrDataType = 33,
  kErrDataWidth = 34,
  kErrNoTable = 35,
  kErrNoOrder = 36,
  kErrShared = 37,
  kErrUnlocked = 38,
  kErrReadOnly = 39,
  kErrAppendLock = 40,
  kErrLock = 41,
};

enum class Severity { Warning, Error, Catastrophic };

struct ErrorInfo {
  int genCode = 0;
  int subCode = 0;
  Severity severity = Severity::Error;
  std::string subsystem;    // "DBFNTX", "BASE", ...
  std::string description;  // what went wrong, in words
  std::string fileName;     // the file concerned, if any
  int line = 0;             // the line of that file (a form's or definition's line), 0 for none
  std::string operation;    // the operation or function
  std::vector<Value> args;  // the arguments of the failed operation, as they were
  int osCode = 0;
  bool canRetry = false;
  bool canDefault = false;
  // Set once the error handler has had the error: it is raised on as it is, never handed to
  // the handler a second time.
  bool handled = false;
};

class Error : public std::runtime_error {
 public:
  explicit Error(ErrorInfo info);
  const ErrorInfo& info() const { return info_; }

 private:
  static std::string render(const ErrorInfo& info);
  ErrorInfo info_;
};

// An error of the language runtime (subsystem "BASE").
ErrorInfo languageError(int genCode, int subCode, std::string description, std::string operation);

// The error of the runtime for a failure that escaped as another exception: an I/O failure
// (std::system_error, with its OS code and file when the file layer raised it), a number out of
// range (std::out_of_range) or another std::runtime_error. I/O failures may be retried;
// canDefault is given by the caller (operations with a logical result can report failure).
ErrorInfo foreignError(const std::exception& e, const std::string& operation, bool canDefault);

// Convenience for faults of a file (damaged header, unsupported kind, I/O failure).
[[noreturn]] void throwFileError(int genCode, int subCode, const std::string& fileName,
                                 const std::string& operation, const std::string& description,
                                 int osCode = 0);

// Convenience for faults of the table engine's operations (no alias, no order, bad area).
[[noreturn]] void throwEngineError(int genCode, const std::string& operation,
                                   const std::string& description, const std::string& fileName = {});

}  // namespace xbase
