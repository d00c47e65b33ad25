// yardscale: the weighbridge program. One optional argument, the configuration file.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/gui_program.h"
#include "ui/qt_translation.h"

namespace {

const app::CommandHelp kProgram{
    "",
    {"[CONFIG]"},
    "The weighbridge program of a produce yard. CONFIG is the installation's configuration file\n"
    "(kesto.ini); without it the program looks for $XDG_CONFIG_HOME/yardscale/kesto.ini\n"
    "(~/.config/yardscale/kesto.ini), then kesto.ini in the working folder. Qt's own options\n"
    "(-platform, -style, ...) are taken as well.",
    {{"--version", "", "shows the version and exits"}}};

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so that they work without a display.
  if (const auto answered = app::answerProgramOptions("yardscale", kProgram, {argv + 1, argv + argc}, std::cout, std::cerr))
    return *answered;
  QApplication application(argc, argv);
  ui::installQtThai(application);
  // Qt has taken its own options out of argv; an option left is none of them.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    if (args.back().size() > 1 && args.back()[0] == '-') return app::refuseOption("yardscale", kProgram, args.back(), std::cerr);
  }
  return app::runProgram(args);
}
