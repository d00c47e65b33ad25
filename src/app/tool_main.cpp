// yardscale-tool: the administrator's command line.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/eval_command.h"
#include "app/table_commands.h"
#include "storage/sample_yard.h"
#include "xbase/error.h"

namespace {

int usage() {
  std::cerr << "usage:\n"
               "  yardscale-tool table dump FILE\n"
               "  yardscale-tool table verify [--alias NAME] FILE [INDEX...]\n"
               "  yardscale-tool eval [--table FILE [--alias NAME] [--recno N]] EXPR...\n"
               "  yardscale-tool sample weighings FILE [COUNT]   (also builds its three indexes)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "table" && args[1] == "dump" && args.size() == 3)
    return app::tableDump(args[2], std::cout, std::cerr);
  if (args.size() >= 3 && args[0] == "table" && args[1] == "verify") {
    std::vector<std::string> rest(args.begin() + 2, args.end());
    std::string alias;
    for (size_t i = 0; i + 1 < rest.size(); ++i)
      if (rest[i] == "--alias") {
        alias = rest[i + 1];
        rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
        break;
      }
    if (rest.empty()) return usage();
    return app::tableVerify(rest[0], {rest.begin() + 1, rest.end()}, alias, std::cout, std::cerr);
  }
  if (!args.empty() && args[0] == "eval") {
    app::EvalRequest request;
    if (!app::parseEvalArguments({args.begin() + 1, args.end()}, request, std::cerr)) return 2;
    return app::evalExpressions(request, std::cout, std::cerr);
  }
  if (args.size() >= 3 && args[0] == "sample" && args[1] == "weighings") {
    storage::SampleYard yard;
    if (args.size() >= 4) {
      char* end = nullptr;
      long n = std::strtol(args[3].c_str(), &end, 10);
      if (!end || *end || n < 0 || n > 100000000) {
        std::cerr << "sample weighings: COUNT must be a whole number from 0 to 100000000\n";
        return 2;
      }
      yard.records = static_cast<uint32_t>(n);
    }
    try {
      storage::writeSampleWeighings(args[2], yard);
      std::cout << args[2] << ": " << yard.records << " weighings written\n";
      for (const auto& ix : storage::buildWeighingIndexes(args[2])) std::cout << ix << ": built\n";
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "sample weighings: " << e.what() << "\n";
      return 1;
    }
  }
  return usage();
}
