#include "app/transfer_commands.h"

#include <poll.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/console_operator.h"
#include "app/day_argument.h"
#include "app/headless_program.h"
#include "app/prompt_line.h"
#include "common/globals.h"
#include "common/trim.h"
#include "platform/serial_port.h"
#include "platform/terminal.h"
#include "shell/config.h"
#include "storage/closing_lock.h"
#include "transfer/disk_create.h"
#include "transfer/disk_pull.h"
#include "transfer/file_pull.h"
#include "transfer/port_setting.h"
#include "transfer/pull_spool.h"
#include "transfer/request_service.h"
#include "transfer/server_poll.h"
#include "transfer/spool_merge.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace app {

namespace {

using xbase::JulianDay;

const char* kUsage =
    "usage: yardscale-tool transfer serve --config INI (--modem | --cable) [--device PATH] [--once]\n"
    "       yardscale-tool transfer pull --config INI --code C --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "                 (--phone N | --cable) [--device PATH] [--password-file F]\n"
    "       yardscale-tool transfer disk write --config INI --code C --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "       yardscale-tool transfer disk read --config INI --code C\n"
    "   (--timing-scale F shortens the line's limits by the factor F, for tests)\n";

// The command line of a transfer run.
struct Arguments {
  std::string command;  // "transfer pull", ...
  std::string config, code, from, to, phone, device, passwordFile;
  bool modem = false, cable = false, once = false;
  double timingScale = 1;
  JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;
};

// Options each run takes.
enum Takes { kMedium = 1, kPhone = 2, kCode = 4, kRange = 8, kOnce = 16, kDevice = 32, kPasswordFile = 64 };

int bad(const Arguments& a, const std::string& problem) {
  std::cerr << a.command << ": " << problem << "\n" << kUsage;
  return 2;
}

// Fills the arguments; 0, or the exit code of a bad argument (told on stderr).
int parse(const std::vector<std::string>& args, size_t from, int takes, Arguments& a) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& o = args[i];
    const bool valued = o == "--config" || o == "--timing-scale" || ((takes & kCode) && o == "--code") ||
                        ((takes & kRange) && (o == "--from" || o == "--to")) || ((takes & kPhone) && o == "--phone") ||
                        ((takes & kDevice) && o == "--device") || ((takes & kPasswordFile) && o == "--password-file");
    if (valued && i + 1 >= args.size()) return bad(a, o + " wants a value");
    if (o == "--config") a.config = args[++i];
    else if (o == "--timing-scale") {
      char* end = nullptr;
      const std::string& t = args[++i];
      a.timingScale = std::strtod(t.c_str(), &end);
      if (t.empty() || !end || *end || !(a.timingScale > 0 && a.timingScale <= 100))
        return bad(a, "--timing-scale wants a factor above 0 up to 100");
    }
    else if (valued && o == "--code") a.code = args[++i];
    else if (valued && o == "--from") a.from = args[++i];
    else if (valued && o == "--to") a.to = args[++i];
    else if (valued && o == "--phone") a.phone = args[++i];
    else if (valued && o == "--device") a.device = args[++i];
    else if (valued && o == "--password-file") a.passwordFile = args[++i];
    else if ((takes & kMedium) && o == "--modem") a.modem = true;
    else if ((takes & (kMedium | kPhone)) && o == "--cable") a.cable = true;
    else if ((takes & kOnce) && o == "--once") a.once = true;
    else return bad(a, "unexpected argument " + o);
  }
  if (a.config.empty()) return bad(a, "name the configuration with --config INI");
  if ((takes & kCode) && a.code.empty()) return bad(a, "name the merchant with --code C");
  if (takes & kRange) {
    if (a.from.empty() || a.to.empty()) return bad(a, "give the period with --from DD/MM/YYYY --to DD/MM/YYYY");
    a.first = dayArgument(a.from);
    a.last = dayArgument(a.to);
    if (a.first == xbase::kEmptyDate) return bad(a, "--from " + a.from + " is not a day DD/MM/YYYY");
    if (a.last == xbase::kEmptyDate) return bad(a, "--to " + a.to + " is not a day DD/MM/YYYY");
    if (a.last < a.first) return bad(a, "--to is before --from");
  }
  if (takes & kPhone) {
    if (!a.phone.empty()) a.modem = true;
    if (a.modem == a.cable) return bad(a, "give one of --phone N and --cable");
  } else if ((takes & kMedium) && a.modem == a.cable) {
    return bad(a, "give one of --modem and --cable");
  }
  return 0;
}

// The line's limits, shortened for tests by the factor; counts stay as they are.
transfer::TransferTiming timingOf(double factor) {
  transfer::TransferTiming t;
  for (int* ms : {&t.pollMs, &t.answerMs, &t.answerLineMs, &t.requestMs, &t.acknowledgeMs, &t.staleTextMs,
                  &t.modemCommandMs, &t.dialMs, &t.dialLineMs, &t.connectedMs, &t.cableAnswerMs, &t.requestDelayMs,
                  &t.frameMs, &t.hangUpMs})
    *ms = std::max(1, static_cast<int>(*ms * factor + 0.5));
  return t;
}

// The transfer port of the installation ("Comm"/"Modem" or "Comm"/"Connect"), opened with its line
// settings; the device given overrides the configuration's. nullptr when it cannot be had (told).
std::unique_ptr<platform::PosixSerialPort> openPort(HeadlessProgram& program, const Arguments& a, bool modem) {
  const std::string settingText = common::globalText(program.station.rt, modem ? "TMPORT" : "TPORT");
  const transfer::PortSettingReading setting = transfer::readPortSetting(settingText);
  if (!setting.ok()) {
    std::cerr << a.command << ": " << program.station.config.hostPath() << ": " << xbase::cp874ToUtf8(setting.fault) << "\n";
    return nullptr;
  }
  const std::string device = a.device.empty() ? program.station.config.portDevice(setting.setting.port) : a.device;
  std::string why;
  std::unique_ptr<platform::PosixSerialPort> port = platform::PosixSerialPort::open(device, why);
  if (!port || !port->configure(setting.setting.line, why)) {
    std::cerr << a.command << ": cannot open " << setting.setting.port << " (" << device << "): " << why << "\n";
    return nullptr;
  }
  std::cerr << a.command << ": " << setting.setting.port << " on " << device << " (" << common::trimmed(settingText)
            << ")\n";
  return port;
}

// Waits a little for bytes on the port, so that a step follows what arrives without spinning.
void awaitPort(const platform::PosixSerialPort& port) {
  pollfd p{port.fd(), POLLIN, 0};
  ::poll(&p, 1, 10);
}

// Tells each new status text of a run on stderr.
class StatusLines {
 public:
  explicit StatusLines(std::string command) : command_(std::move(command)) {}
  void show(const std::string& cp874) {
    if (cp874 == last_) return;
    last_ = cp874;
    if (!cp874.empty()) std::cerr << command_ << ": " << xbase::cp874ToUtf8(cp874) << "\n";
  }

 private:
  std::string command_;
  std::string last_;
};

const char* callEndText(transfer::CallEnd end) {
  switch (end) {
    case transfer::CallEnd::Completed: return "completed";
    case transfer::CallEnd::ReadError: return "read error";
    case transfer::CallEnd::IncorrectPassword: return "incorrect password";
    case transfer::CallEnd::NotAcknowledged: return "a frame not acknowledged";
    case transfer::CallEnd::NoConnection: return "no connection";
    case transfer::CallEnd::LineFailed: return "the line failed";
    case transfer::CallEnd::None: break;
  }
  return "none";
}

int serve(const std::vector<std::string>& args) {
  Arguments a;
  a.command = "transfer serve";
  if (const int problem = parse(args, 1, kMedium | kOnce | kDevice, a)) return problem;
  HeadlessProgram program;
  if (!program.load(a.config, a.command.c_str())) return 1;
  std::unique_ptr<platform::PosixSerialPort> port = openPort(program, a, a.modem);
  if (!port) return 1;
  transfer::RequestService service(program.station.access(), program.station.rt);
  transfer::ServerPoll poll(*port, program.clock, [&service](const transfer::Request& r) { return service(r); },
                            timingOf(a.timingScale));
  if (!poll.start()) {
    std::cerr << a.command << ": the port refused the first command\n";
    return 1;
  }
  InterruptToCancel interrupt;
  StatusLines status(a.command);
  std::cout << "waiting for calls" << std::endl;
  bool inCall = false;
  int exitCode = a.once ? 1 : 0;
  while (!program.ui.cancelRequested()) {
    awaitPort(*port);
    poll.TRANCHK();
    status.show(poll.status());
    const bool nowInCall = poll.state() != transfer::ServerPoll::State::WaitingForCall;
    if (!inCall && nowInCall) std::cout << "call from the line" << std::endl;
    if (inCall && !nowInCall) {
      std::cout << "call ended: " << callEndText(poll.lastEnd()) << ", " << poll.framesAcknowledged()
                << " frames acknowledged" << std::endl;
      if (!poll.lastFault().empty()) std::cerr << a.command << ": " << xbase::cp874ToUtf8(poll.lastFault()) << "\n";
      if (a.once) {
        exitCode = poll.lastEnd() == transfer::CallEnd::Completed ? 0 : 1;
        break;
      }
    }
    inCall = nowInCall;
  }
  port->close();
  return exitCode;
}

// The password of a pull: the file's first line, or typed without echo; never an argument.
std::optional<std::string> passwordOf(const Arguments& a) {
  if (a.passwordFile.empty()) return promptLine("transfer password: ", true);
  std::ifstream in(a.passwordFile);
  std::string password;
  if (!in || !std::getline(in, password)) {
    std::cerr << a.command << ": cannot read " << a.passwordFile << "\n";
    return std::nullopt;
  }
  while (!password.empty() && (password.back() == '\r' || password.back() == ' ')) password.pop_back();
  return password;
}

// Where a run keeps what it received before the merge: the station's work folder.
std::optional<std::string> spoolIn(HeadlessProgram& program, const Arguments& a, const std::string& name) {
  std::string folder = program.station.config.hostFolder("CDRV4");
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::cerr << a.command << ": cannot make the work folder " << folder << ": " << ec.message() << "\n";
    return std::nullopt;
  }
  return folder + name;
}

// A merge's wait for another station's merge or closing, told once; Ctrl-C gives it up.
template <typename Holder>
std::function<bool(const std::string&)> toldWait(const std::string& command, ConsoleOperator& ui, Holder describe) {
  return [command, &ui, describe, told = false](const std::string& holder) mutable {
    if (!told) std::cerr << command << ": waiting for " << describe(holder) << " (Ctrl-C gives up)\n";
    told = true;
    return !ui.cancelRequested();
  };
}

// The booking of a merge: the closing lock beside the tables, a wait for a closing told once.
accounts::BookingContext& mergeBooking(HeadlessProgram& program, storage::ClosingLock& lock, const std::string& command) {
  accounts::BookingContext& c = program.station.booking();
  c.closing = &lock;
  c.closingWait = toldWait(command, program.ui, [](const std::string& holder) {
    return holder.empty() ? std::string("another station's closing") : xbase::cp874ToUtf8(holder);
  });
  return c;
}

int mergeOutcome(const Arguments& a, const transfer::MergeResult& merged) {
  using Outcome = transfer::MergeResult::Outcome;
  if (merged.outcome == Outcome::Merged) {
    std::cout << "merged " << merged.records << " records (" << merged.appended << " new)";
    if (merged.earliest != xbase::kEmptyDate) std::cout << ", the earliest of " << xbase::dateToText(merged.earliest);
    std::cout << std::endl;
    return 0;
  }
  const char* what = merged.outcome == Outcome::Incomplete   ? "incomplete, nothing merged"
                     : merged.outcome == Outcome::Unreadable ? "the spool cannot be read, nothing merged"
                     : merged.outcome == Outcome::Cancelled  ? "cancelled"
                                                             : "failed";
  std::cout << what << ": " << merged.records << " records merged" << std::endl;
  if (!merged.fault.empty()) std::cerr << a.command << ": " << xbase::cp874ToUtf8(merged.fault) << "\n";
  return 1;
}

const char* pullEndText(transfer::PullEnd end) {
  switch (end) {
    case transfer::PullEnd::Completed: return "complete";
    case transfer::PullEnd::Refused: return "refused by the server";
    case transfer::PullEnd::ChecksumFailures: return "frames failed their checksum";
    case transfer::PullEnd::FrameRefused: return "a frame was refused";
    case transfer::PullEnd::Silence: return "the line fell silent";
    case transfer::PullEnd::NoConnection: return "no connection";
    case transfer::PullEnd::LineLost: return "the line was lost";
    case transfer::PullEnd::SpoolFailed: return "the spool could not be written";
    case transfer::PullEnd::Cancelled: return "cancelled";
    case transfer::PullEnd::None: break;
  }
  return "running";
}

int pull(const std::vector<std::string>& args) {
  Arguments a;
  a.command = "transfer pull";
  if (const int problem = parse(args, 1, kPhone | kCode | kRange | kDevice | kPasswordFile, a)) return problem;
  if (a.code.size() > transfer::kRequestFieldColumns) return bad(a, "a merchant code has at most 10 characters");
  HeadlessProgram program;
  if (!program.load(a.config, a.command.c_str())) return 1;
  const std::optional<std::string> password = passwordOf(a);
  if (!password) return 1;
  if (password->size() > transfer::kRequestFieldColumns) {
    std::cerr << a.command << ": a transfer password has at most 10 characters\n";
    return 1;
  }
  const std::optional<std::string> spoolPath = spoolIn(program, a, "pull.spl");
  if (!spoolPath) return 1;
  std::unique_ptr<platform::PosixSerialPort> port = openPort(program, a, a.modem);
  if (!port) return 1;
  const std::string everyone = common::trimmed(common::globalText(program.station.rt, "CUSERSER"));
  transfer::PullRequest request{{a.code, !everyone.empty() && a.code == everyone, a.first, a.last}, *password, a.phone};
  transfer::PullSpool spool;
  std::string why;
  if (!spool.create(*spoolPath, request.scope, why)) {
    std::cerr << a.command << ": " << xbase::cp874ToUtf8(why) << "\n";
    return 1;
  }
  transfer::FilePull pulling(*port, program.clock, request, spool, timingOf(a.timingScale));
  InterruptToCancel interrupt;
  StatusLines status(a.command);
  pulling.FILEPULL();
  bool cancelled = false;
  while (!pulling.finished()) {
    awaitPort(*port);
    if (program.ui.cancelRequested() && !cancelled) {
      cancelled = true;
      pulling.cancel();
    }
    pulling.GETDATA();
    status.show(pulling.status());
  }
  port->close();
  if (!pulling.message().empty()) std::cerr << a.command << ": " << xbase::cp874ToUtf8(pulling.message()) << "\n";
  std::cout << pulling.framesReceived() << " frames received: " << pullEndText(pulling.end()) << std::endl;
  if (!pulling.complete()) {
    std::cout << "incomplete: nothing merged" << std::endl;
    return 1;
  }
  storage::ClosingLock lock(program.station.config.hostFolder("CDRV2"));
  accounts::BookingContext& c = mergeBooking(program, lock, a.command);
  return mergeOutcome(a, transfer::mergeSpool(c, program.station.config.hostFolder("CDRV2"), *spoolPath,
                                              toldWait(a.command, program.ui, [](const std::string& path) {
                                                return "the merge under way (" + path + ")";
                                              })));
}

int disk(const std::vector<std::string>& args) {
  Arguments a;
  const bool write = args.size() >= 2 && args[1] == "write", read = args.size() >= 2 && args[1] == "read";
  a.command = "transfer disk" + std::string(args.size() >= 2 ? " " + args[1] : "");
  if (!write && !read) return bad(a, "give write or read");
  if (const int problem = parse(args, 2, write ? kCode | kRange : kCode, a)) return problem;
  HeadlessProgram program;
  if (!program.load(a.config, a.command.c_str())) return 1;
  StatusLines status(a.command);
  const transfer::DiskProgress progress = [&status](const std::string& text) { status.show(text); };
  transfer::DiskRun run;
  if (write) {
    run = transfer::DISKCREA(program.station.access(), program.station.rt, program.station.config.pathMap(), a.code,
                             a.first, a.last, progress);
  } else {
    const std::optional<std::string> spoolPath = spoolIn(program, a, "disk.spl");
    if (!spoolPath) return 1;
    storage::ClosingLock lock(program.station.config.hostFolder("CDRV2"));
    InterruptToCancel interrupt;
    accounts::BookingContext& c = mergeBooking(program, lock, a.command);
    run = transfer::DISKPULL(c, program.station.config.hostFolder("CDRV2"), program.station.config.pathMap(), a.code,
                             *spoolPath, toldWait(a.command, program.ui, [](const std::string& path) {
                               return "the merge under way (" + path + ")";
                             }),
                             progress);
  }
  if (!run.fault.empty()) std::cerr << a.command << ": " << xbase::cp874ToUtf8(run.fault) << "\n";
  std::cout << xbase::cp874ToUtf8(run.message) << ": " << run.records << " records" << std::endl;
  return run.complete ? 0 : 1;
}

}  // namespace

int transferCommand(const std::vector<std::string>& args) {
  try {
    if (!args.empty() && args[0] == "serve") return serve(args);
    if (!args.empty() && args[0] == "pull") return pull(args);
    if (!args.empty() && args[0] == "disk") return disk(args);
    std::cerr << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "transfer: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
