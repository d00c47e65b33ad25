#include "app/scale_commands.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/test_support.h"

namespace {

// A child process of the tool whose first output line is read back.
struct Simulator {
  pid_t pid = -1;
  std::string device;
  explicit Simulator(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      std::vector<char*> argv;
      std::vector<std::string> all = {YARDSCALE_TOOL, "scale", "simulate"};
      all.insert(all.end(), args.begin(), args.end());
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(YARDSCALE_TOOL, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') device += c;
    ::close(out[0]);
  }
  ~Simulator() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

std::string configFor(testsupport::TempDir& dir, const std::string& device, const std::string& extra = {}) {
  static int made = 0;
  const std::string file = dir.file("kesto" + std::to_string(++made) + ".ini");
  testsupport::writeFile(file, "[Comm]\r\nTimer=50\r\n" + extra + "[Ports]\r\nCOM1=" + device + "\r\n");
  return file;
}

// The simulator and the installer's reading test against each other over a pseudo-terminal.
TEST(ScaleCommands, SimulateAndReadAgainstEachOther) {
  testsupport::TempDir dir;
  Simulator simulator({"--pty", "--weights", "12300*3,12340*100", "--rate", "50", "--trailer", "\\r"});
  ASSERT_FALSE(simulator.device.empty());
  const platform::ProcessResult r =
      platform::runProcess(YARDSCALE_TOOL, {"scale", "read", "--config", configFor(dir, simulator.device)});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("stable weight: 12340 kg"), std::string::npos) << r.output;
}

TEST(ScaleCommands, ReadTellsWhatIsWrong) {
  testsupport::TempDir dir;
  Simulator silent({"--pty", "--fault", "silent"});
  ASSERT_FALSE(silent.device.empty());
  struct Case {
    std::string config;
    std::vector<std::string> more;
    const char* says;
  } cases[] = {
      {configFor(dir, silent.device), {}, "no signal"},
      {configFor(dir, dir.file("no-such-tty")), {}, "no such serial device"},
      {configFor(dir, silent.device, "Port#1=19201,N,8,1,002,005,005\r\n"), {}, "19201"},
      {configFor(dir, silent.device), {"--scale", "7"}, "1 to 4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"scale", "read", "--config", c.config};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, args);
    EXPECT_NE(r.exitCode, 0) << c.says;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
