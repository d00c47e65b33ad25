// The report the error handler writes to the error log: the application, the routines of the
// runtime's call stack, the system, the variables in use, the tables and their indexes and
// relations, and the memory, sections in order, lines ended by CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "xbase/runtime.h"

namespace shell {

// "Error DBFNTX/1001  description: file" as the log and the dialog show it ("file, line 7" for an
// error in a line of a form or definition file).
std::string errorMessageText(const xbase::ErrorInfo& error);
// A value as the log shows it: texts in double quotes, numbers without blanks, "Len: " and the
// length of an array, nothing for an empty value.
std::string errorValueText(const xbase::Value& value);
// "   Called from: module => routine(line)", one level of the call stack.
std::string calledFrom(const xbase::CallLevel& level);
// The whole report of an error met at `now`, `secondsRunning` after the program started. The
// routines listed are those of the runtime's call stack (xbase::CallScope).
std::string errorReport(xbase::Runtime& rt, const xbase::ErrorInfo& error, const platform::LocalTime& now,
                        int64_t secondsRunning);

}  // namespace shell
