// The tool's commands work on an installation that is there: a mistyped configuration path is
// refused, and no configuration file is made at it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "support/test_support.h"

namespace {

TEST(ToolConfiguration, AMissingFileIsRefusedNotMade) {
  testsupport::TempDir dir;
  const std::string missing = dir.file("typo/kesto.ini");
  std::filesystem::create_directories(dir.file("typo"));
  testsupport::writeFile(dir.file("password"), "SECRET\n");
  const std::vector<std::vector<std::string>> commands = {
      {"close", "--config", missing},
      {"ticket", "--kind", "1", "--ticket", "000001", "--pdf", dir.file("t.pdf"), "--config", missing},
      {"password", "--config", missing, "ADMIN", "--file", dir.file("password")},
      {"eval", "--config", missing, "1"},
      {"scale", "read", "--config", missing, "--seconds", "1"},
  };
  for (const auto& args : commands) {
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, args);
    EXPECT_TRUE(r.started) << args[0];
    EXPECT_NE(r.exitCode, 0) << args[0];
    EXPECT_NE(r.output.find("no configuration file"), std::string::npos) << args[0] << ": " << r.output;
    EXPECT_FALSE(std::filesystem::exists(missing)) << args[0];
  }
}

}  // namespace
