// The "table" commands of yardscale-tool: dump and verify.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

// Prints the structure and every record, text in UTF-8. Returns the exit code.
int tableDump(const std::string& path, std::ostream& out, std::ostream& err);

// Checks the table and each index against it: a sound tree, keys in order, one key per record
// and each key equal to its record's key expression (evaluated with the table open under
// alias, the file name when empty). Prints every fault; returns 0 when there is none.
int tableVerify(const std::string& path, const std::vector<std::string>& indexes, const std::string& alias,
                std::ostream& out, std::ostream& err);

}  // namespace app
