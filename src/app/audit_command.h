// yardscale-tool audit export --config INI --from DD/MM/YYYY --to DD/MM/YYYY FILE [--overwrite]:
// the audit entries of the days from and to, in date and time order, into FILE in the delimited
// text of the audit list's export. An existing FILE is written over only with --overwrite. A
// line on stdout (done, or skipped and why), messages on stderr. Exit 0 when written, 1 when
// skipped or failed, 2 on bad arguments.
#pragma once

#include <string>
#include <vector>

namespace app {

int auditCommand(const std::vector<std::string>& args);

}  // namespace app
