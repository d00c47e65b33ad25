// The tool's commands work on an installation that is there: a mistyped configuration path is
// refused, and no configuration file is made at it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/process.h"
#include "shell/config.h"
#include "support/test_support.h"
#include "xbase/runtime.h"

namespace {

TEST(ToolConfiguration, AMissingFileIsRefusedNotMade) {
  testsupport::TempDir dir;
  // The folder exists and only the file is missing, so each refusal must come from the absent
  // configuration and not from a missing directory.
  const std::string missing = dir.file("typo/kesto.ini");
  std::filesystem::create_directories(dir.file("typo"));
  // A readable password file, so the password command has nothing to fail on but the configuration
  // path.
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
    // Checking that the process started keeps a tool that never ran from passing as a refusal.
    EXPECT_TRUE(r.started) << args[0];
    EXPECT_NE(r.exitCode, 0) << args[0];
    EXPECT_NE(r.output.find("no configuration file"), std::string::npos) << args[0] << ": " << r.output;
    // Checked after every command, so any one of them that creates the file at the mistyped path
    // fails here.
    EXPECT_FALSE(std::filesystem::exists(missing)) << args[0];
  }
}

// Commands that only read the configuration, run in loops at once while a station writes
// "Active" (as bookings do) and another key: the file keeps every value, each station's last
// write, and the key that was missing once.
TEST(ToolConfiguration, CommandsAtOnceLeaveTheFileWhole) {
  testsupport::TempDir dir;
  const std::string path = dir.file("kesto.ini");
  {
    platform::SystemClock clock;
    xbase::Workspace ws;
    xbase::Runtime rt(ws, clock);
    shell::Configuration config(rt, clock);
    std::string problem;
    // Loading at a path with no file yet leaves a file that, as the erase below relies on, holds a
    // TrackCode=8429 line.
    ASSERT_TRUE(config.load(path, problem)) << problem;
    ASSERT_TRUE(config.writeKey("Path", "Table", dir.path() + "/"));
    ASSERT_TRUE(config.writeKey("Date", "Lock", "01/02/2024"));
  }
  std::string text = testsupport::readFile(path);
  // Dropping this line makes one key missing before the concurrent run; the checks at the end
  // require it back exactly once.
  text.erase(text.find("TrackCode=8429\r\n"), std::string("TrackCode=8429\r\n").size());
  testsupport::writeFile(path, text);
  constexpr int kReaders = 5, kRounds = 6, kWrites = 30;
  // Children 0 to 4 read and child 5 writes; a non-zero status shows where it failed: 1 an eval, 2
  // the load, 3 a write.
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(kReaders + 1, [&](int n) {
    if (n < kReaders) {
      for (int r = 0; r < kRounds; ++r)
        if (platform::runProcess(YARDSCALE_TOOL, {"eval", "--config", path, "cdrv1"}).exitCode != 0) return 1;
      return 0;
    }
    platform::SystemClock clock;
    xbase::Workspace ws;
    xbase::Runtime rt(ws, clock);
    shell::Configuration station(rt, clock);
    std::string problem;
    if (!station.load(path, problem)) return 2;
    for (int w = 1; w <= kWrites; ++w)
      if (!station.writeKey("Date", "Active", std::to_string(w + 10) + "/01/2024") ||
          !station.writeKey("Misc", "PageL", std::to_string(w)))
        return 3;
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kReaders + 1, 0));
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(path));
  // Values written before the concurrent run must survive it.
  EXPECT_EQ(ini.get("Path", "Table"), dir.path() + "/");
  EXPECT_EQ(ini.get("Date", "Lock"), "01/02/2024");
  EXPECT_EQ(ini.get("Date", "Active"), std::to_string(kWrites + 10) + "/01/2024");
  EXPECT_EQ(ini.get("Misc", "PageL"), std::to_string(kWrites));
  const std::string after = testsupport::readFile(path);
  // find equals rfind only for zero or one occurrence, and the loop below rules out zero.
  EXPECT_EQ(after.find("TrackCode=8429"), after.rfind("TrackCode=8429"));
  for (const auto& k : shell::configKeys()) EXPECT_TRUE(ini.get(k.section, k.key)) << k.key;
}

}  // namespace
