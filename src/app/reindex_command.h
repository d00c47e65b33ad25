// yardscale-tool reindex --config INI [--groups 1234]: file maintenance without a window. The
// tables of the groups named (all four unless given) lose their marked records and get every index
// built anew. A line per table on stdout (done, or skipped and why), the status and the messages
// on stderr. Exit 0 when every table was done, 1 when one was skipped or failed, 2 on bad
// arguments.
#pragma once

#include <string>
#include <vector>

namespace app {

int reindexCommand(const std::vector<std::string>& args);

}  // namespace app
