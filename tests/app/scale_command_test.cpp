#include "app/scale_commands.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/test_support.h"

namespace {

// A child process of the tool whose first output line is read back; what type() writes goes to
// its standard input.
struct Simulator {
  pid_t pid = -1;
  std::string device;
  int input = -1;
  explicit Simulator(const std::vector<std::string>& args) {
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(in[0], STDIN_FILENO);
      ::close(out[0]);
      ::close(in[1]);
      std::vector<char*> argv;
      std::vector<std::string> all = {YARDSCALE_TOOL, "scale", "simulate"};
      all.insert(all.end(), args.begin(), args.end());
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(YARDSCALE_TOOL, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    input = in[1];
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') device += c;
    ::close(out[0]);
  }
  void type(const std::string& line) const { ASSERT_EQ(::write(input, line.data(), line.size()), static_cast<ssize_t>(line.size())); }
  ~Simulator() {
    if (input >= 0) ::close(input);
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

platform::ProcessResult read(const std::string& config, double seconds = 30) {
  return platform::runProcess(YARDSCALE_TOOL, {"scale", "read", "--config", config, "--seconds", std::to_string(seconds)});
}

// Started for an installation, the simulator sends a weight below zero the way that
// installation's "Minus" setting reads it; a weight typed on its input reaches the reading, which
// shows each frame as it came.
TEST(ScaleCommands, TypedWeightsWithTheInstallationsSign) {
  testsupport::TempDir dir;
  const struct {
    const char* minus;
    const char* frame;
  } cases[] = {{"0", "frame <STX>2@45-0050"}, {"1", "frame <STX>2B4500050"}};
  for (const auto& c : cases) {
    const std::string link = dir.file(std::string("com-minus") + c.minus);
    const std::string config = configFor(dir, link, std::string("Minus=") + c.minus + "\r\n");
    Simulator simulator({"--pty", "--link", link, "--config", config, "--rate", "50"});
    ASSERT_FALSE(simulator.device.empty());
    simulator.type("-50\n");
    const platform::ProcessResult below = read(config, 2);
    EXPECT_NE(below.exitCode, 0) << below.output;  // a weight below zero is never stable
    EXPECT_NE(below.output.find("       -50 kg"), std::string::npos) << c.minus << below.output;
    EXPECT_NE(below.output.find(c.frame), std::string::npos) << c.minus << below.output;
    simulator.type("12345\n");
    const platform::ProcessResult typed = read(config);
    EXPECT_NE(typed.output.find("stable weight: 12345 kg"), std::string::npos) << c.minus << typed.output;
  }
}

// The yard as a weighing screen meets it: a reading meets a loaded truck driving on (moving
// weights, then steady), the next one the same truck empty.
TEST(ScaleCommands, ALoadedTruckThenTheSameTruckEmpty) {
  testsupport::TempDir dir;
  Simulator simulator({"--pty", "--rate", "50"});
  ASSERT_FALSE(simulator.device.empty());
  const std::string config = configFor(dir, simulator.device);
  auto stableWeight = [](const std::string& output) {
    const size_t at = output.find("stable weight: ");
    return at == std::string::npos ? -1L : std::stol(output.substr(at + 15));
  };
  const platform::ProcessResult in = read(config), out = read(config);
  const long loaded = stableWeight(in.output), empty = stableWeight(out.output);
  EXPECT_GT(loaded, 15000) << in.output;
  EXPECT_LT(loaded, 40000) << in.output;
  EXPECT_GT(empty, 5000) << out.output;
  EXPECT_LT(empty, 10000) << out.output;
  EXPECT_NE(in.output.find("unstable"), std::string::npos) << in.output;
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

// Rates that are no number of frames a second are refused at once (a rate of nan sent without
// ever pausing).
TEST(ScaleCommands, SimulateRefusesRatesThatAreNoRate) {
  for (const char* rate : {"nan", "0", "-5", "1001", "inf"}) {
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, {"scale", "simulate", "--pty", "--rate", rate});
    EXPECT_NE(r.exitCode, 0) << rate;
    EXPECT_NE(r.output.find("--rate must be between"), std::string::npos) << rate << ": " << r.output;
  }
}

}  // namespace
