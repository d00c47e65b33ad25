// yardscale: the weighbridge program. One optional argument, the configuration file.
#include <QApplication>
#include <string>
#include <vector>

#include "app/gui_program.h"
#include "ui/qt_translation.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ui::installQtThai(application);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return app::runProgram(args);
}
