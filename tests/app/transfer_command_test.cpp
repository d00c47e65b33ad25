// The site transfer as the administrator runs it: a head office's demo installation serving, a
// yard's empty one pulling merchant C001's records, each a tool process, over the line emulator's
// modems or cable or over TCP/IP on this machine, with the line's limits shortened alike on
// every side (--timing-scale).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <limits>
#include <csignal>
#include <optional>
#include <set>
#include <sstream>

#include "app/demo_yard.h"
#include "app/installation.h"
#include "platform/clock.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/tcp_port.h"
#include "support/test_support.h"
#include "transfer/frame_layout.h"
#include "transfer/frame_writer.h"
#include "transfer/table_record.h"
#include "xbase/value_text.h"
#include "xbase/work_area.h"
#include "xbase/workspace.h"

namespace {

using xbase::JulianDay;
namespace fs = std::filesystem;

const std::string kScale = "0.1";
const std::string kMerchant = "C001";

// A tool process in the background whose output lines (standard output, and standard error with
// it when asked) are read as they come.
class Background {
 public:
  Background(const std::vector<std::string>& args, bool withErrors, const std::string& errorLog = "/dev/null") {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      if (withErrors) ::dup2(out[1], STDERR_FILENO);
      else if (const int log = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644); log >= 0) ::dup2(log, STDERR_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<std::string> all = {YARDSCALE_TOOL};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(YARDSCALE_TOOL, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Background() {
    stop();
    if (out_ >= 0) ::close(out_);
  }
  // The next whole line, waiting at most ms; nothing when none came in time or the output ended.
  std::optional<std::string> line(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (const size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string text = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        seen_ += text + "\n";
        return text;
      }
      if (out_ < 0) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) {
        if (left.count() <= 0) return std::nullopt;
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(out_);
        out_ = -1;
        continue;
      }
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Reads lines until one holds the text, and returns it; nothing when none did within ms.
  std::optional<std::string> await(const std::string& text, int ms = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
      if (const auto l = line(static_cast<int>(
              std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count()));
          l && l->find(text) != std::string::npos)
        return l;
    return std::nullopt;
  }
  void interrupt() const {
    if (pid_ > 0) ::kill(pid_, SIGINT);
  }
  // Interrupts the process and returns its exit code.
  int stop() {
    if (pid_ <= 0) return -1;
    interrupt();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The exit code once the process ends by itself.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::string seen_;
};

JulianDay today() {
  const platform::LocalTime now = platform::SystemClock().now();
  return xbase::julianFromYmd(now.year, now.month, now.day);
}

// Every record of the data folder's ten frame tables of the merchant (any merchant when code is
// empty) dated first .. last and not marked, as the frame that carries it: what a client must
// hold field by field after a pull. A record held twice is there twice.
std::multiset<std::string> framesOf(const std::string& dataFolder, const std::string& code, JulianDay first,
                                    JulianDay last) {
  std::multiset<std::string> frames;
  for (int kind = transfer::kFirstKind; kind <= transfer::kLastKind; ++kind) {
    const transfer::FrameLayout& layout = *transfer::frameLayout(kind);
    xbase::Workspace ws;
    xbase::WorkArea& a = ws.area(1);
    a.use(dataFolder + platform::asciiLower(layout.table) + ".dbf", xbase::OpenMode::Shared);
    for (uint32_t r = 1; r <= a.recCount(); ++r) {
      a.goTo(r);
      const JulianDay d = a.get(layout.dateField).asDate();
      std::string merchant = a.get(layout.merchantField).asText();
      merchant.erase(merchant.find_last_not_of(' ') + 1);
      if (a.deleted() || d < first || d > last || (!code.empty() && merchant != code)) continue;
      frames.insert(transfer::writeFrame(transfer::frameFromArea(kind, a)).line);
    }
  }
  return frames;
}

// A new installation in the folder, with the demo's data when asked; its configuration file.
std::string installation(const std::string& folder, bool demo) {
  std::ostringstream log;
  platform::SystemClock clock;
  const std::string config = app::prepareInstallation(folder, {"ADMIN", "SECRET"}, clock, log);
  if (demo) app::addDemoData(folder, clock, log);
  return config;
}

// The head office: the demo installation, made once for every test.
struct HeadOffice {
  HeadOffice() : config(installation(dir.file("office"), true)), data(app::foldersOf(dir.file("office")).data) {}
  testsupport::TempDir dir;
  std::string config, data;
};

HeadOffice& office() {
  static HeadOffice o;
  return o;
}

// The yard: an installation with empty tables, made once; each exchange starts it afresh from a
// copy of its data folder and configuration as they were made (making one takes seconds).
struct Yard {
  Yard() : config(installation(dir.file("yard"), false)), data(app::foldersOf(dir.file("yard")).data) {
    fs::copy(data, dir.file("pristine"), fs::copy_options::recursive);
    fs::copy_file(config, dir.file("pristine.ini"));
  }
  void afresh() const {
    fs::remove_all(data);
    fs::copy(dir.file("pristine"), data, fs::copy_options::recursive);
    fs::copy_file(dir.file("pristine.ini"), config, fs::copy_options::overwrite_existing);
  }
  testsupport::TempDir dir;
  std::string config, data;
};

const Yard& freshYard() {
  static Yard y;
  y.afresh();
  return y;
}

enum class Medium { Modem, Cable, Network };

const char* mediumName(Medium m) { return m == Medium::Modem ? "modem" : m == Medium::Cable ? "cable" : "TCP/IP"; }

// The yard afresh and the head office's server: on the line emulator's modems or cable, or
// listening on a free port of this machine.
struct Exchange {
  explicit Exchange(Medium medium, const std::vector<std::string>& fault = {})
      : medium(medium), yard(freshYard()), config(yard.config), data(yard.data) {
    password = dir.file("password");
    testsupport::writeFile(password, "PW1000\n");
    std::vector<std::string> serve = {"transfer", "serve", "--config", office().config, "--timing-scale", kScale};
    if (medium == Medium::Network) {
      serve.insert(serve.end(), {"--listen", "127.0.0.1:0"});
    } else {
      std::vector<std::string> args = {"line", "emulate", medium == Medium::Modem ? "--modem" : "--cable",
                                       "--timing-scale", kScale};
      args.insert(args.end(), fault.begin(), fault.end());
      line.emplace(args, false, dir.file("line.log"));
      yardDevice = line->line(5000).value_or("");
      serve.insert(serve.end(), {medium == Medium::Modem ? "--modem" : "--cable", "--device", line->line(5000).value_or("")});
    }
    server.emplace(serve, true);
    const std::optional<std::string> ready = server->await("waiting for calls", 10000);
    serverReady = ready.has_value();
    if (ready && medium == Medium::Network) host = "127.0.0.1:" + ready->substr(ready->rfind(' ') + 1);
  }

  platform::ProcessResult pull(const std::string& code = kMerchant, const std::string& passwordFile = {}) {
    std::vector<std::string> args = {"transfer", "pull", "--config", config, "--code", code,
                                      "--from", xbase::dateToText(first), "--to", xbase::dateToText(last),
                                      "--password-file", passwordFile.empty() ? password : passwordFile,
                                      "--timing-scale", kScale};
    if (medium == Medium::Modem) args.insert(args.end(), {"--device", yardDevice, "--phone", "5551234"});
    if (medium == Medium::Cable) args.insert(args.end(), {"--device", yardDevice, "--cable"});
    if (medium == Medium::Network) args.insert(args.end(), {"--host", host});
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, args);
    // A call the server took part in has ended there before the next one is made.
    while (server->line(0)) {}
    while (count(server->seen(), "call from the line") > count(server->seen(), "call ended"))
      if (!server->line(15000)) break;
    return r;
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  std::multiset<std::string> pulled() const {
    return framesOf(data, {}, std::numeric_limits<JulianDay>::min(), std::numeric_limits<JulianDay>::max());
  }
  std::multiset<std::string> served() const { return framesOf(office().data, kMerchant, first, last); }
  std::string lineLog() const { return line ? testsupport::readFile(dir.file("line.log")) : std::string(); }

  Medium medium;
  const Yard& yard;
  testsupport::TempDir dir;
  std::string config, data, password;
  JulianDay first = today() - 40, last = today();
  std::optional<Background> line;
  std::string yardDevice, host;
  std::optional<Background> server;
  bool serverReady = false;
};

// A whole pull over each medium: the yard then holds every record of the merchant in the period,
// field by field as the head office has it, once each; its tables are sound.
TEST(TransferCommands, PullOverTheModemTheCableAndTcp) {
  for (const Medium medium : {Medium::Modem, Medium::Cable, Medium::Network}) {
    SCOPED_TRACE(mediumName(medium));
    Exchange x(medium);
    ASSERT_TRUE(x.serverReady) << x.server->seen();
    ASSERT_GT(x.served().size(), 3u) << "the demo merchant has records in the period";
    const platform::ProcessResult r = x.pull();
    EXPECT_EQ(r.exitCode, 0) << r.output << x.lineLog();
    EXPECT_NE(r.output.find("merged"), std::string::npos) << r.output;
    EXPECT_EQ(x.pulled(), x.served());
    const platform::ProcessResult check = platform::runProcess(YARDSCALE_TOOL, {"check", x.config});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // The same pull again changes nothing and doubles nothing.
    EXPECT_EQ(x.pull().exitCode, 0);
    EXPECT_EQ(x.pulled(), x.served());
  }
}

// A host:port where nothing listens: the tool does not call the line open, and says the server
// could not be reached there; exit 1, nothing merged.
TEST(TransferCommands, APullWhereNothingListensSaysNoConnection) {
  const Yard& yard = freshYard();
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("password"), "PW1000\n");
  std::string why;
  const std::string nowhere = "127.0.0.1:" + std::to_string(platform::TcpListener::listen(
      platform::HostPort{"127.0.0.1", 0}, why)->port());
  const platform::ProcessResult r = platform::runProcess(
      YARDSCALE_TOOL, {"transfer", "pull", "--config", yard.config, "--code", kMerchant, "--from",
                       xbase::dateToText(today() - 1), "--to", xbase::dateToText(today()), "--password-file",
                       dir.file("password"), "--timing-scale", kScale, "--host", nowhere});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_EQ(r.output.find("is open"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("lost"), std::string::npos) << r.output;
  const bool refusedAtOnce = r.output.find("ไม่สามารถเปิด " + nowhere + " ได้") != std::string::npos;
  const bool refusedLater = r.output.find("ไม่สามารถติดต่อเครื่องแม่ข่ายทาง " + nowhere + " ได้") != std::string::npos &&
                            r.output.find("no connection") != std::string::npos;
  EXPECT_TRUE(refusedAtOnce || refusedLater) << r.output;
}

// A password the server refuses, a blank one, and another merchant's: exit 1, nothing merged.
TEST(TransferCommands, RefusedPasswordsMergeNothing) {
  Exchange x(Medium::Cable);
  ASSERT_TRUE(x.serverReady) << x.server->seen();
  for (const char* password : {"WRONG\n", "\n", "PW1001\n"}) {
    SCOPED_TRACE(password);
    testsupport::writeFile(x.dir.file("other"), password);
    const platform::ProcessResult r = x.pull(kMerchant, x.dir.file("other"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("INCORRECT PASSWORD"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("incomplete: nothing merged"), std::string::npos) << r.output;
    EXPECT_TRUE(x.pulled().empty());
  }
}

// A pull over a line with the fault, struck once: it either completes, the yard then equal to a
// clean pull, or is reported incomplete with the yard unchanged; pulled again, the yard is equal,
// nothing doubled, its tables sound.
void pullThroughFault(Medium medium, const char* fault, const char* seed) {
  SCOPED_TRACE(std::string(fault) + " " + mediumName(medium) + " seed " + seed);
  Exchange x(medium, {"--fault", fault, "--seed", seed});
  ASSERT_TRUE(x.serverReady) << x.server->seen();
  const platform::ProcessResult first = x.pull();
  if (first.exitCode == 0) {
    EXPECT_EQ(x.pulled(), x.served()) << first.output;
  } else {
    EXPECT_EQ(first.exitCode, 1) << first.output;
    EXPECT_NE(first.output.find("incomplete: nothing merged"), std::string::npos) << first.output;
    EXPECT_TRUE(x.pulled().empty()) << first.output;
  }
  const platform::ProcessResult again = x.pull();
  EXPECT_EQ(again.exitCode, 0) << again.output << x.lineLog();
  EXPECT_EQ(x.pulled(), x.served());
  EXPECT_NE(x.lineLog().find("fault " + std::string(fault)), std::string::npos) << x.lineLog();
  const platform::ProcessResult check = platform::runProcess(YARDSCALE_TOOL, {"check", x.config});
  EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST(TransferCommands, CableFaultsLeaveTheYardWholeOrUnchanged) {
  const char* const faults[] = {"corrupt", "drop-line", "drop-ok", "late-ok", "delay", "carrier", "silence"};
  for (size_t i = 0; i < std::size(faults); ++i) pullThroughFault(Medium::Cable, faults[i], std::to_string(i + 1).c_str());
}

TEST(TransferCommands, ModemFaultsLeaveTheYardWholeOrUnchanged) {
  const char* const faults[] = {"corrupt", "late-ok", "carrier", "silence", "busy", "no-answer", "no-carrier"};
  for (size_t i = 0; i < std::size(faults); ++i) pullThroughFault(Medium::Modem, faults[i], std::to_string(i + 4).c_str());
}

// Ctrl-C while the pull dials: it hangs up, closes the port and merges nothing.
TEST(TransferCommands, CtrlCCancelsThePull) {
  Exchange x(Medium::Modem, {"--fault", "no-answer", "--seed", "1"});
  ASSERT_TRUE(x.serverReady);
  Background pull({"transfer", "pull", "--config", x.config, "--code", kMerchant, "--from", xbase::dateToText(x.first),
                   "--to", xbase::dateToText(x.last), "--device", x.yardDevice, "--password-file", x.password,
                   "--phone", "5551234", "--timing-scale", kScale},
                  true);
  ASSERT_TRUE(pull.await("5551234").has_value()) << pull.seen();
  pull.interrupt();
  EXPECT_EQ(pull.wait(), 1);
  while (pull.line(1000)) {}
  EXPECT_NE(pull.seen().find("cancelled"), std::string::npos) << pull.seen();
  EXPECT_NE(pull.seen().find("incomplete: nothing merged"), std::string::npos) << pull.seen();
  EXPECT_TRUE(x.pulled().empty());
}

// The diskette: written by the head office into the folder its drive A is mapped to, read by the
// yard into the same records a pull brings; unmapped, the drive is refused and nothing is merged.
TEST(TransferCommands, DiskWriteAndRead) {
  const Yard& yard = freshYard();
  testsupport::TempDir disk;
  const std::string from = xbase::dateToText(today() - 40), to = xbase::dateToText(today());
  const platform::ProcessResult unmapped =
      platform::runProcess(YARDSCALE_TOOL, {"transfer", "disk", "read", "--config", yard.config, "--code", kMerchant});
  EXPECT_EQ(unmapped.exitCode, 1) << unmapped.output;
  for (const std::string& config : {office().config, yard.config})
    testsupport::writeFile(config, testsupport::readFile(config) + "[Drives]\r\nA=" + disk.path() + "\r\n");
  const platform::ProcessResult write = platform::runProcess(
      YARDSCALE_TOOL, {"transfer", "disk", "write", "--config", office().config, "--code", kMerchant, "--from", from, "--to", to});
  EXPECT_EQ(write.exitCode, 0) << write.output;
  const platform::ProcessResult read =
      platform::runProcess(YARDSCALE_TOOL, {"transfer", "disk", "read", "--config", yard.config, "--code", kMerchant});
  EXPECT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(framesOf(yard.data, {}, std::numeric_limits<JulianDay>::min(), std::numeric_limits<JulianDay>::max()),
            framesOf(office().data, kMerchant, today() - 40, today()));
  EXPECT_EQ(platform::runProcess(YARDSCALE_TOOL, {"check", yard.config}).exitCode, 0);
}

// Bad command lines: a one-line error and exit 2, before anything is opened.
TEST(TransferCommands, BadArgumentsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"transfer", "pull", "--config", "k.ini", "--from", "01/01/2024", "--to", "31/01/2024", "--cable"},
      {"transfer", "pull", "--config", "k.ini", "--code", "C1", "--from", "1/1/2024", "--to", "31/01/2024", "--cable"},
      {"transfer", "pull", "--config", "k.ini", "--code", "C1", "--from", "01/02/2024", "--to", "31/01/2024", "--cable"},
      {"transfer", "pull", "--config", "k.ini", "--code", "C1", "--from", "01/01/2024", "--to", "31/01/2024"},
      {"transfer", "pull", "--config", "k.ini", "--code", "C1", "--from", "01/01/2024", "--to", "31/01/2024", "--cable",
       "--phone", "1"},
      {"transfer", "pull", "--config", "k.ini", "--code", "C1", "--from", "01/01/2024", "--to", "31/01/2024", "--cable",
       "--password", "SECRET"},
      {"transfer", "serve", "--config", "k.ini"},
      {"transfer", "serve", "--config", "k.ini", "--modem", "--cable"},
      {"transfer", "serve", "--config", "k.ini", "--listen", "office"},
      {"transfer", "serve", "--config", "k.ini", "--cable", "--listen", "127.0.0.1:5000"},
      {"transfer", "pull", "--config", "k.ini", "--code", "C1", "--from", "01/01/2024", "--to", "31/01/2024", "--host",
       "h:1", "--cable"},
      {"transfer", "disk", "write", "--config", "k.ini", "--code", "C1"},
      {"transfer", "disk", "copy", "--config", "k.ini", "--code", "C1"},
      {"line", "emulate"},
      {"line", "emulate", "--cable", "--fault", "corrupt"},
      {"line", "emulate", "--cable", "--fault", "thunder", "--seed", "1"},
  };
  for (const auto& args : cases) {
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, args);
    EXPECT_EQ(r.exitCode, 2) << args[1] << " " << args.back() << "\n" << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_EQ(r.output.find("SECRET"), std::string::npos);
  }
}

}  // namespace
