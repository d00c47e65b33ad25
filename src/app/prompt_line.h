// A line typed on the terminal after a prompt on standard error, without echo when asked
// (passwords).
#pragma once

#include <string>

namespace app {

std::string promptLine(const char* prompt, bool hidden);

}  // namespace app
