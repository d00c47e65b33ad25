// yardscale: the weighbridge program. One optional argument, the configuration file.
#include <QApplication>
#include <string>
#include <vector>

#include "app/gui_program.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return app::runProgram(args);
}
