// The error log ("Error.log"): the error handler's report replaces it, and a fault the program
// goes past without asking the operator (a picture it cannot read) adds a line with its time.
// Written through platform::File, never failing louder than its result: the log is what the
// operator is pointed to after the fact.
#pragma once

#include <string>

#include "platform/clock.h"

namespace shell {

// Replaces the log by the report; false when it could not be written.
bool writeErrorReport(const std::string& path, const std::string& report);
// Adds "dd/mm/yyyy hh:mm:ss what" and CR LF at the end of the log (created when missing); false
// when it could not be written.
bool addErrorNote(const std::string& path, const platform::LocalTime& at, const std::string& what);

}  // namespace shell
