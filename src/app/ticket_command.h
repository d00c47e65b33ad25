// yardscale-tool ticket --kind N --ticket NNNNNN --pdf FILE [--config INI]: prints a stored
// weighing ticket from the installation's form to a PDF file, without a window (reprints,
// automation).
#pragma once

#include <string>
#include <vector>

namespace app {

int ticketCommand(const std::vector<std::string>& args);

}  // namespace app
