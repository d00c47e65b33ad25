// yardscale-tool scale simulate | read: an indicator on a serial device or a pseudo-terminal,
// and the installer's reading test with the program's own reading core.
#pragma once

#include <string>
#include <vector>

namespace app {

int scaleCommand(const std::vector<std::string>& args);

}  // namespace app
