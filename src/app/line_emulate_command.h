// yardscale-tool line emulate: two pseudo-terminals joined as two modems on a telephone line or
// as a null-modem cable, for the transfer's server and client on one machine.
#pragma once

#include <string>
#include <vector>

namespace app {

int lineCommand(const std::vector<std::string>& args);

}  // namespace app
