// yardscale-tool transfer serve | pull | disk: the site transfer without a window. The server
// answers calls on its modem or cable port; the client pulls a merchant's records (or every
// merchant's) for a period and merges them only when the server said the answer was complete; the
// diskette is written on the server and read on the client. Progress goes to standard error;
// Ctrl-C cancels (the port closed, nothing merged). Exit 0 only when complete, 1 failed or
// incomplete, 2 bad arguments.
#pragma once

#include <string>
#include <vector>

namespace app {

int transferCommand(const std::vector<std::string>& args);

}  // namespace app
