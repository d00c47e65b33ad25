// The "table" commands of yardscale-tool: dump and verify.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

// Prints the structure and every record, text in UTF-8. Returns the exit code.
int tableDump(const std::string& path, std::ostream& out, std::ostream& err);

// Checks the table and each index against it; prints every fault. Returns 0 when sound.
int tableVerify(const std::string& path, const std::vector<std::string>& indexes, std::ostream& out,
                std::ostream& err);

}  // namespace app
