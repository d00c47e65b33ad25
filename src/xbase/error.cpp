/*
 * Builds the ErrorInfo records of the runtime and the Error exception that carries one. Error
 * turns the record into its what() text once, at construction, and keeps the record itself for
 * handlers through info(). languageError and foreignError only fill a record for the caller to
 * raise, while throwFileError and throwEngineError fill one and throw it at once.
 */
#include "xbase/error.h"

#include <utility>

#include "platform/file.h"
#include "xbase/value_text.h"

namespace xbase {

// render reads the parameter, because the base class is built before info_, so the record is
// rendered before it is moved into the member.
Error::Error(ErrorInfo info) : std::runtime_error(render(info)), info_(std::move(info)) {}

std::string Error::render(const ErrorInfo& info) {
  std::string text;
  text.append(info.subsystem.empty() ? std::string("BASE") : info.subsystem);
  text.append("/");
  // The sub code is shown when set, and the general code only when the sub code is 0.
  text.append(std::to_string(info.subCode ? info.subCode : info.genCode));
  text.append("  ");
  text.append(info.description);
  if (!info.operation.empty()) text += ": " + info.operation;
  if (!info.fileName.empty())
    text += " (" + info.fileName + (info.line ? " line " + std::to_string(info.line) : std::string()) + ")";
  if (!info.args.empty()) {
    text += " [";
    for (size_t i = 0; i < info.args.size(); ++i) text += (i ? ", " : "") + displayText(info.args[i]);
    text += "]";
  }
  if (info.osCode) text += " OS error " + std::to_string(info.osCode);
  return text;
}

ErrorInfo languageError(int genCode, int subCode, std::string description, std::string operation) {
  ErrorInfo info;
  info.genCode = genCode;
  info.subCode = subCode;
  info.subsystem = "BASE";
  info.description = std::move(description);
  info.operation = std::move(operation);
  return info;
}

ErrorInfo foreignError(const std::exception& e, const std::string& operation, bool canDefault) {
  ErrorInfo info;
  info.subsystem = "DBFNTX";
  info.operation = operation;
  info.description = e.what();
  info.canDefault = canDefault;
  // The file layer's IoError is tested first, so it gets its path and its read/write split. Any
  // operation other than "read" counts as a write.
  if (const auto* io = dynamic_cast<const platform::IoError*>(&e)) {
    info.genCode = io->operation() == "read" ? kErrRead : kErrWrite;
    info.subCode = io->operation() == "read" ? 1010 : 1011;
    info.osCode = io->code().value();
    info.fileName = io->path();
    info.description = std::string(io->operation() == "read" ? "Read error" : "Write error") + " (" +
                       io->code().message() + ")";
    info.canRetry = true;
  } else if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) {
    info.genCode = kErrWrite;
    info.subCode = 1011;
    info.osCode = sys->code().value();
    info.canRetry = true;
  } else if (dynamic_cast<const std::out_of_range*>(&e)) {
    info.genCode = kErrBound;
    info.subCode = 1132;
  } else {
    info.genCode = kErrCorruption;
    info.subCode = 1012;
  }
  return info;
}

void throwFileError(int genCode, int subCode, const std::string& fileName,
                    const std::string& operation, const std::string& description, int osCode) {
  ErrorInfo info;
  info.genCode = genCode;
  info.subCode = subCode;
  info.subsystem = "DBFNTX";
  info.description = description;
  info.fileName = fileName;
  info.operation = operation;
  info.osCode = osCode;
  throw Error(std::move(info));
}

void throwEngineError(int genCode, const std::string& operation, const std::string& description,
                      const std::string& fileName) {
  // The sub code is derived from the general code: kErrNoAlias (15) gives 1015.
  throwFileError(genCode, 1000 + genCode, fileName, operation, description);
}

}  // namespace xbase
