// yardscale-tool eval: evaluates expressions, optionally with a table open and positioned.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

struct EvalRequest {
  std::string table;  // empty: no table
  std::string alias;  // empty: the file name
  long recno = 0;     // 0: the first record
  std::string config; // empty: none; else the installation's configuration, loaded as at start-up
  std::vector<std::string> expressions;
};

// Prints one line per expression: its type letter, a blank and the value as the ? command
// shows it (text in UTF-8). On an error prints the error text to err and returns 1.
int evalExpressions(const EvalRequest& request, std::ostream& out, std::ostream& err);

// Parses the arguments after "eval"; false (with a message in err) when they are not usable.
bool parseEvalArguments(const std::vector<std::string>& args, EvalRequest& request, std::ostream& err);

}  // namespace app
