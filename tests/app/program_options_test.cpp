// The program's own command line: --help and --version answered before any window (no display
// needed), and an option neither it nor Qt takes refused in a line with exit 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "platform/process.h"

namespace {

TEST(ProgramOptions, AnsweredOrRefusedInALine) {
  // Qt's offscreen platform for the option Qt looks at first; the others are answered before Qt.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;  // the whole output; its beginning when it ends in "...", its end when it starts so
  };
  const Case cases[] = {
      {{"--version"}, 0, std::string("yardscale ") + app::programVersion() + "\n"},
      {{"--help"}, 0, "usage: yardscale [CONFIG]\n..."},
      {{"kesto.ini", "--help"}, 0, "usage: yardscale [CONFIG]\n..."},
      {{"--verbose"}, 2, "yardscale: unknown option --verbose (yardscale --help lists the options)\n"},
      // After Qt, which may have warned of its own setting up.
      {{"-verbose"}, 2, "...yardscale: unknown option -verbose (yardscale --help lists the options)\n"},
  };
  for (const Case& c : cases) {
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_PROGRAM, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front() << ": " << r.output;
    if (c.output.ends_with("..."))
      EXPECT_TRUE(r.output.starts_with(c.output.substr(0, c.output.size() - 3))) << c.args.front() << ": " << r.output;
    else if (c.output.starts_with("..."))
      EXPECT_TRUE(r.output.ends_with(c.output.substr(3))) << c.args.front() << ": " << r.output;
    else
      EXPECT_EQ(r.output, c.output) << c.args.front();
  }
}

}  // namespace
