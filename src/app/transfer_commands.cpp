/*
 * Runs the `transfer serve`, `transfer pull` and `transfer disk` commands from a parsed argument
 * list. Each command first parses its options into an `Arguments` record, limited to what its
 * `Takes` mask allows, then loads the configuration into a `HeadlessProgram`. The serve and pull
 * commands then drive their line object in a loop. Each pass waits up to 10 ms on the file
 * descriptors, advances one step, and echoes new status text to stderr until the run finishes or
 * Ctrl-C asks to cancel. A pull or diskette read merges its spool under a closing lock only once
 * the received data is complete.
 */
#include "app/transfer_commands.h"

#include <poll.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/console_operator.h"
#include "app/tool_commands.h"
#include "app/day_argument.h"
#include "app/headless_program.h"
#include "app/prompt_line.h"
#include "common/globals.h"
#include "common/trim.h"
#include "platform/serial_port.h"
#include "platform/tcp_port.h"
#include "platform/terminal.h"
#include "shell/config.h"
#include "storage/closing_lock.h"
#include "transfer/disk_create.h"
#include "transfer/disk_pull.h"
#include "transfer/file_pull.h"
#include "transfer/link_open.h"
#include "transfer/network_server.h"
#include "transfer/pull_spool.h"
#include "transfer/request_service.h"
#include "transfer/server_poll.h"
#include "transfer/spool_merge.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace app {

namespace {

using xbase::JulianDay;

// The command line of a transfer run.
struct Arguments {
  // Names the run in every message, for example "transfer disk read".
  std::string command;  // "transfer pull", ...
  // Raw option values; an option a run does not take stays empty.
  std::string config, code, from, to, phone, host, listen, device, passwordFile;
  bool modem = false, cable = false, once = false;
  // Multiplies every line timeout, parsed by `--timing-scale` into the range above 0 and up to
  // 100.
  double timingScale = 1;
  // Filled only when the run takes `kRange`, after both days parse and `last` is not before
  // `first`.
  JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;
};

// Options each run takes.
enum Takes { kMedium = 1, kPhone = 2, kCode = 4, kRange = 8, kOnce = 16, kDevice = 32, kPasswordFile = 64 };
// Serving takes --modem, --cable or --listen; pulling --phone, --cable or --host.

// A bad argument: one line, the usage left to "yardscale-tool transfer".
int bad(const Arguments& a, const std::string& problem) {
  // Exit code 2 marks a bad argument, apart from 1 for a failed run.
  std::cerr << a.command << ": " << problem << " (yardscale-tool transfer tells the usage)\n";
  return 2;
}

// Fills the arguments; 0, or the exit code of a bad argument (told on stderr).
int parse(const std::vector<std::string>& args, size_t from, int takes, Arguments& a) {
  // Scanning starts at `from` so that the subcommand words are skipped: 1 for serve and pull, 2
  // for "disk write|read".
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& o = args[i];
    // An option that takes a value counts as valued only when the run's mask admits it; otherwise
    // it falls through to "unexpected argument". `--config` and `--timing-scale` are admitted for
    // every run.
    const bool valued = o == "--config" || o == "--timing-scale" || ((takes & kCode) && o == "--code") ||
                        ((takes & kRange) && (o == "--from" || o == "--to")) ||
                        ((takes & kPhone) && (o == "--phone" || o == "--host")) || ((takes & kMedium) && o == "--listen") ||
                        ((takes & kDevice) && o == "--device") || ((takes & kPasswordFile) && o == "--password-file");
    // Checked before any `args[++i]`, so a trailing option never reads past the end.
    if (valued && i + 1 >= args.size()) return bad(a, o + " wants a value");
    if (o == "--config") a.config = args[++i];
    else if (o == "--timing-scale") {
      // `end` must land on the terminator, so "2x" is refused. The range test is written as a
      // negated conjunction so that NaN also fails it, and "0.5" passes.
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
    else if (valued && o == "--host") a.host = args[++i];
    else if (valued && o == "--listen") a.listen = args[++i];
    else if (valued && o == "--device") a.device = args[++i];
    else if (valued && o == "--password-file") a.passwordFile = args[++i];
    else if ((takes & kMedium) && o == "--modem") a.modem = true;
    else if ((takes & (kMedium | kPhone)) && o == "--cable") a.cable = true;
    else if ((takes & kOnce) && o == "--once") a.once = true;
    else return bad(a, "unexpected argument " + o);
  }
  // Checked after the loop, so options may come in any order.
  if (a.config.empty()) return bad(a, "name the configuration with --config INI");
  if ((takes & kCode) && a.code.empty()) return bad(a, "name the merchant with --code C");
  if (takes & kRange) {
    if (a.from.empty() || a.to.empty()) return bad(a, "give the period with --from DD/MM/YYYY --to DD/MM/YYYY");
    // `dayArgument` signals a bad day with `kEmptyDate`, which the next two lines test.
    a.first = dayArgument(a.from);
    a.last = dayArgument(a.to);
    if (a.first == xbase::kEmptyDate) return bad(a, "--from " + a.from + " is not a day DD/MM/YYYY");
    if (a.last == xbase::kEmptyDate) return bad(a, "--to " + a.to + " is not a day DD/MM/YYYY");
    if (a.last < a.first) return bad(a, "--to is before --from");
  }
  // Counts every medium that was given. For serve, `--phone` and `--host` are never admitted, and
  // for pull, `--modem` and `--listen` are never admitted, so each run counts only its own three
  // media. For example, "--cable --host h:1" gives 2 and is refused. Disk runs take neither mask
  // and skip the test.
  const int media = (a.modem ? 1 : 0) + (a.cable ? 1 : 0) + !a.phone.empty() + !a.host.empty() + !a.listen.empty();
  if ((takes & kPhone) && media != 1) return bad(a, "give one of --phone N, --cable and --host HOST:PORT");
  if ((takes & kMedium) && media != 1) return bad(a, "give one of --modem, --cable and --listen HOST:PORT");
  return 0;
}

// The line's limits, shortened for tests by the factor; counts stay as they are. The client's
// wait for a frame keeps 3 s at least: the server checks the password, a hash made slow on
// purpose, before it sends the first frame, and a busy machine takes a second or more for it.
transfer::TransferTiming timingOf(double factor) {
  // Starts from the default timings and scales them.
  transfer::TransferTiming t;
  // The unscaled frame wait is kept for the lower bound applied after scaling.
  const int frameMs = t.frameMs;
  for (int* ms : {&t.pollMs, &t.answerMs, &t.answerLineMs, &t.requestMs, &t.acknowledgeMs, &t.staleTextMs,
                  &t.modemCommandMs, &t.dialMs, &t.dialLineMs, &t.connectedMs, &t.cableAnswerMs, &t.requestDelayMs,
                  &t.frameMs, &t.hangUpMs})
    *ms = std::max(1, static_cast<int>(*ms * factor + 0.5));
  // The floor is the unscaled wait, capped at 3000. If `frameMs` were 5000, a factor of 0.1 gives
  // 500, raised to min(5000, 3000) = 3000; a factor of 2 gives 10000, which is kept.
  t.frameMs = std::max(t.frameMs, std::min(frameMs, 3000));
  return t;
}

// How the configuration maps a port's name to its device; the device given overrides it.
transfer::PortDevices devicesOf(HeadlessProgram& program, const Arguments& a) {
  // `program` is captured by reference, so the returned function must not be called after the
  // program is gone. `device` is captured by value.
  return [&program, device = a.device](const std::string& name) {
    return device.empty() ? program.station.config.portDevice(name) : device;
  };
}

// The line of a run, opened; told and nothing when it cannot be had.
std::optional<transfer::Link> opened(const Arguments& a, transfer::LinkOpening opening) {
  // On failure, the fault (code page 874) and any detail are told on one line, and the caller
  // returns 1.
  if (!opening.ok()) {
    std::cerr << a.command << ": " << xbase::cp874ToUtf8(opening.fault)
              << (opening.detail.empty() ? std::string() : ": " + opening.detail) << "\n";
    return std::nullopt;
  }
  // A connection over TCP/IP may still be coming up: it is not open until the other side took it.
  if (opening.link.network) std::cerr << a.command << ": connecting to " << opening.link.name << "\n";
  else std::cerr << a.command << ": the line " << opening.link.name << " is open\n";
  // The link is moved out of `opening`, which the caller passed by value.
  return std::move(opening.link);
}

// The transfer port of the mode's setting ("Comm"/"Modem" or "Comm"/"Connect").
std::string portSetting(HeadlessProgram& program, bool modem) {
  // The modem mode reads `TMPORT` and the cable mode `TPORT` from the runtime globals.
  return common::globalText(program.station.rt, modem ? "TMPORT" : "TPORT");
}

// Waits a little for bytes on the sockets or the port, so that a step follows what arrives
// without spinning.
void awaitBytes(const std::vector<int>& fds) {
  // Negative descriptors, such as `fdOf`'s -1, are left out. With none left, `poll` just sleeps
  // the 10 ms timeout, so the loop still paces itself.
  std::vector<pollfd> p;
  for (const int fd : fds)
    if (fd >= 0) p.push_back({fd, POLLIN, 0});
  ::poll(p.data(), p.size(), 10);
}

// Only POSIX serial and TCP ports expose a descriptor; any other port yields -1.
int fdOf(platform::SerialPort& port) {
  if (auto* serial = dynamic_cast<platform::PosixSerialPort*>(&port)) return serial->fd();
  if (auto* network = dynamic_cast<platform::TcpPort*>(&port)) return network->fd();
  return -1;
}

// Tells each new status text of a run on stderr.
class StatusLines {
 public:
  explicit StatusLines(std::string command) : command_(std::move(command)) {}
  // Repeats of the last text are dropped. An empty text is remembered but not printed, so a text
  // that returns after an empty one is told again.
  void show(const std::string& cp874) {
    if (cp874 == last_) return;
    last_ = cp874;
    if (!cp874.empty()) std::cerr << command_ << ": " << xbase::cp874ToUtf8(cp874) << "\n";
  }

 private:
  std::string command_;
  std::string last_;
};

// The return after the switch also covers a value outside the listed cases.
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

// Tells the start and the end of each call on stdout, the end's fault on stderr.
class CallLines {
 public:
  explicit CallLines(const Arguments& a) : a_(a) {}
  void started() const { std::cout << "call from the line" << std::endl; }
  // frames: those acknowledged, when known (else -1).
  void ended(transfer::CallEnd end, int frames, const std::string& fault) const {
    // Written to stdout with `std::endl`, so a script reading the output sees each call at once.
    std::cout << "call ended: " << callEndText(end);
    if (frames >= 0) std::cout << ", " << frames << " frames acknowledged";
    std::cout << std::endl;
    if (!fault.empty()) std::cerr << a_.command << ": " << xbase::cp874ToUtf8(fault) << "\n";
  }

 private:
  // Held by reference; the `Arguments` must outlive this object, which holds in the callers where
  // both are locals.
  const Arguments& a_;
};

// Opens the configured serial or modem port and answers calls on it through `ServerPoll`. The
// `poll.start()` call must succeed before the loop steps it.
int serveLine(HeadlessProgram& program, const Arguments& a, const transfer::RequestHandler& handler) {
  std::optional<transfer::Link> link =
      opened(a, transfer::openSerialLink(portSetting(program, a.modem), devicesOf(program, a)));
  if (!link) return 1;
  platform::SerialPort& port = *link->port;
  transfer::ServerPoll poll(port, program.clock, handler, timingOf(a.timingScale));
  if (!poll.start()) {
    std::cerr << a.command << ": the port refused the first command\n";
    return 1;
  }
  // Lives for the whole loop, so Ctrl-C sets the cancel request that ends the loop instead of
  // killing the process.
  InterruptToCancel interrupt;
  StatusLines status(a.command);
  const CallLines calls(a);
  std::cout << "waiting for calls" << std::endl;
  bool inCall = false;
  // With `--once`, a cancel before any call ends exits 1; without it, cancelling is the normal
  // stop and exits 0.
  int exitCode = a.once ? 1 : 0;
  while (!program.ui.cancelRequested()) {
    awaitBytes({fdOf(port)});
    // Each pass advances the server's state by one step after the short wait for input.
    poll.TRANCHK();
    status.show(poll.status());
    // Calls are detected by edges between `WaitingForCall` and any other state: entering another
    // state tells the start, and returning tells the end.
    const bool nowInCall = poll.state() != transfer::ServerPoll::State::WaitingForCall;
    if (!inCall && nowInCall) calls.started();
    if (inCall && !nowInCall) {
      calls.ended(poll.lastEnd(), poll.framesAcknowledged(), poll.lastFault());
      if (a.once) {
        // With `--once`, the first call to end decides the exit code: 0 only for `Completed`.
        exitCode = poll.lastEnd() == transfer::CallEnd::Completed ? 0 : 1;
        break;
      }
    }
    inCall = nowInCall;
  }
  port.close();
  return exitCode;
}

// The address of --listen; port 0 asks for any free port, which is told (tests and a demo on one
// machine).
platform::HostPortReading listenAddress(const std::string& text) {
  const bool anyPort = text.size() > 2 && text.compare(text.size() - 2, 2, ":0") == 0;
  platform::HostPortReading address = platform::readHostPort(anyPort ? text.substr(0, text.size() - 1) + "1" : text);
  if (address.ok() && anyPort) address.address.port = 0;
  return address;
}

int serveNetwork(HeadlessProgram& program, const Arguments& a, const platform::HostPort& address,
                 const transfer::RequestHandler& handler) {
  // Listens on TCP and runs its calls in `step()`, with the handler answering each request.
  transfer::NetworkServer server(program.clock, handler, timingOf(a.timingScale));
  std::string fault, detail;
  if (!server.listen(address, fault, detail)) {
    std::cerr << a.command << ": " << xbase::cp874ToUtf8(fault) << (detail.empty() ? std::string() : ": " + detail)
              << "\n";
    return 1;
  }
  InterruptToCancel interrupt;
  StatusLines status(a.command);
  const CallLines calls(a);
  // `server.port()` is told after `listen`, so the free port picked for port 0 is the one
  // reported.
  std::cout << "waiting for calls on port " << server.port() << std::endl;
  bool inCall = false;
  int ended = 0, exitCode = a.once ? 1 : 0;
  while (!program.ui.cancelRequested()) {
    // The server supplies its own descriptors, the listening one and those of its calls.
    awaitBytes(server.fds());
    server.step();
    status.show(server.status());
    if (!inCall && server.inCall()) calls.started();
    inCall = server.inCall();
    // Ends are counted through `callsEnded()` rather than the `inCall` edge, so a call that ends
    // between two passes is still told once. The frame count is not known here, hence the -1.
    if (server.callsEnded() == ended) continue;
    ended = server.callsEnded();
    calls.ended(server.lastEnd(), -1, {});
    if (a.once) {
      exitCode = server.lastEnd() == transfer::CallEnd::Completed ? 0 : 1;
      break;
    }
  }
  server.close();
  return exitCode;
}

// Arguments are checked before the configuration loads, so a bad `--listen` returns 2 without
// touching the station.
int serve(const std::vector<std::string>& args) {
  Arguments a;
  a.command = "transfer serve";
  if (const int problem = parse(args, 1, kMedium | kOnce | kDevice, a)) return problem;
  const platform::HostPortReading address = listenAddress(a.listen);
  // The listen address is parsed even when empty, but only a given one is required to read.
  if (!a.listen.empty() && !address.ok()) return bad(a, "--listen " + a.listen + ": " + platform::faultText(address.fault));
  HeadlessProgram program;
  if (!program.load(a.config, a.command.c_str())) return 1;
  // `service` is a local that the handler refers to; it lives until the chosen serve loop returns.
  transfer::RequestService service(program.station.access(), program.station.rt);
  const transfer::RequestHandler handler = [&service](const transfer::Request& r) { return service(r); };
  return a.listen.empty() ? serveLine(program, a, handler) : serveNetwork(program, a, address.address, handler);
}

// The password of a pull: the file's first line, or typed without echo; never an argument.
std::optional<std::string> passwordOf(const Arguments& a) {
  // With no file, the password is read from the terminal, and a failed prompt gives no value.
  if (a.passwordFile.empty()) return promptLine("transfer password: ", true);
  std::ifstream in(a.passwordFile);
  std::string password;
  // An unreadable file and an empty file both fail here. A file whose first line is empty yields
  // an empty password.
  if (!in || !std::getline(in, password)) {
    std::cerr << a.command << ": cannot read " << a.passwordFile << "\n";
    return std::nullopt;
  }
  while (!password.empty() && (password.back() == '\r' || password.back() == ' ')) password.pop_back();
  return password;
}

// Where a run keeps what it received before the merge: the station's work folder.
std::optional<std::string> spoolIn(HeadlessProgram& program, const Arguments& a, const std::string& name) {
  // The folder comes from the `CDRV4` host folder and gets a trailing '/' so that the file name
  // appends cleanly.
  std::string folder = program.station.config.hostFolder("CDRV4");
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::error_code ec;
  // The folder is created if missing; the error code form reports a failure instead of throwing.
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
  // `told` is per returned function, so each wait, the closing wait and the merge wait, is
  // announced once. Returning false once Ctrl-C is requested makes the waiter give up.
  return [command, &ui, describe, told = false](const std::string& holder) mutable {
    if (!told) std::cerr << command << ": waiting for " << describe(holder) << " (Ctrl-C gives up)\n";
    told = true;
    return !ui.cancelRequested();
  };
}

// The booking of a merge: the closing lock beside the tables, a wait for a closing told once.
accounts::BookingContext& mergeBooking(HeadlessProgram& program, storage::ClosingLock& lock, const std::string& command) {
  // Changes the station's shared booking context in place. `lock` must stay alive while `c` is
  // used, which holds in `pull` and `disk` where the lock is a local declared first.
  accounts::BookingContext& c = program.station.booking();
  c.closing = &lock;
  // An empty holder name is told as "another station's closing"; any other holder name is
  // converted from code page 874.
  c.closingWait = toldWait(command, program.ui, [](const std::string& holder) {
    return holder.empty() ? std::string("another station's closing") : xbase::cp874ToUtf8(holder);
  });
  return c;
}

// Prints the merge result and returns 0 only for `Merged`. Every other outcome prints how many
// records were merged anyway and returns 1.
int mergeOutcome(const Arguments& a, const transfer::MergeResult& merged) {
  using Outcome = transfer::MergeResult::Outcome;
  if (merged.outcome == Outcome::Merged) {
    std::cout << "merged " << merged.records << " records (" << merged.appended << " new)";
    // The earliest day is shown only when the merge reported one.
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

// "running" covers `None`, a pull that never reached an end.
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

// The order of checks is: arguments, merchant code length, configuration, password, spool folder,
// line, and spool file. An early failure therefore leaves the line unopened.
int pull(const std::vector<std::string>& args) {
  Arguments a;
  a.command = "transfer pull";
  if (const int problem = parse(args, 1, kPhone | kCode | kRange | kDevice | kPasswordFile, a)) return problem;
  // `kRequestFieldColumns` limits both the code and the password, as the messages say, to 10
  // characters.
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
  // A phone number or host selects the modem link and its `TMPORT` setting; `--cable` selects the
  // cable link and `TPORT`. The dialled address is the host when given, else the phone number.
  const bool dialled = !a.phone.empty() || !a.host.empty();
  std::optional<transfer::Link> link =
      opened(a, transfer::openPullLink(dialled ? transfer::LinkMode::Modem : transfer::LinkMode::Cable,
                                       portSetting(program, dialled), a.host.empty() ? a.phone : a.host,
                                       devicesOf(program, a)));
  if (!link) return 1;
  platform::SerialPort& port = *link->port;
  // The scope's flag is set only when `--code` equals the trimmed `CUSERSER` setting; an empty
  // setting never matches.
  const std::string everyone = common::trimmed(common::globalText(program.station.rt, "CUSERSER"));
  transfer::PullRequest request{
      {a.code, !everyone.empty() && a.code == everyone, a.first, a.last}, *password, link->telephone, link->name};
  transfer::PullSpool spool;
  std::string why;
  // The spool file is created for the request's scope before the first byte arrives, so a failure
  // here returns 1 before any transfer.
  if (!spool.create(*spoolPath, request.scope, why)) {
    std::cerr << a.command << ": " << xbase::cp874ToUtf8(why) << "\n";
    return 1;
  }
  transfer::FilePull pulling(port, program.clock, request, spool, timingOf(a.timingScale));
  InterruptToCancel interrupt;
  StatusLines status(a.command);
  // `FILEPULL()` is called once to begin, before the loop that drives the pull with `GETDATA()`.
  pulling.FILEPULL();
  bool cancelled = false;
  while (!pulling.finished()) {
    awaitBytes({fdOf(port)});
    // `cancel()` is called only once. The loop keeps stepping until `finished()`, so the pull can
    // wind down and the port closes afterwards.
    if (program.ui.cancelRequested() && !cancelled) {
      cancelled = true;
      pulling.cancel();
    }
    pulling.GETDATA();
    status.show(pulling.status());
  }
  // The port is closed before the merge, which may wait on another station's lock.
  port.close();
  if (!pulling.message().empty()) std::cerr << a.command << ": " << xbase::cp874ToUtf8(pulling.message()) << "\n";
  std::cout << pulling.framesReceived() << " frames received: " << pullEndText(pulling.end()) << std::endl;
  // An incomplete pull leaves the spool unmerged and exits 1, whatever was received.
  if (!pulling.complete()) {
    std::cout << "incomplete: nothing merged" << std::endl;
    return 1;
  }
  // The closing lock and the merge both use the `CDRV2` host folder.
  storage::ClosingLock lock(program.station.config.hostFolder("CDRV2"));
  accounts::BookingContext& c = mergeBooking(program, lock, a.command);
  // Two waits are passed: the closing wait set in `mergeBooking`, and this one for another merge
  // in progress. Both give up on Ctrl-C.
  return mergeOutcome(a, transfer::mergeSpool(c, program.station.config.hostFolder("CDRV2"), *spoolPath,
                                              toldWait(a.command, program.ui, [](const std::string& path) {
                                                return "the merge under way (" + path + ")";
                                              })));
}

int disk(const std::vector<std::string>& args) {
  Arguments a;
  // `args[1]` selects the direction; anything else, or nothing, is a bad argument (exit 2).
  const bool write = args.size() >= 2 && args[1] == "write", read = args.size() >= 2 && args[1] == "read";
  a.command = "transfer disk" + std::string(args.size() >= 2 ? " " + args[1] : "");
  if (!write && !read) return bad(a, "give write or read");
  // Parsing starts after "disk write|read". Writing needs a period; reading takes only the
  // merchant code.
  if (const int problem = parse(args, 2, write ? kCode | kRange : kCode, a)) return problem;
  HeadlessProgram program;
  if (!program.load(a.config, a.command.c_str())) return 1;
  StatusLines status(a.command);
  // Progress texts go through `StatusLines`, so repeats are told once.
  const transfer::DiskProgress progress = [&status](const std::string& text) { status.show(text); };
  transfer::DiskRun run;
  if (write) {
    // Writes the merchant's records for the period through the station's tables and path map.
    run = transfer::DISKCREA(program.station.access(), program.station.rt, program.station.config.pathMap(), a.code,
                             a.first, a.last, progress);
  } else {
    const std::optional<std::string> spoolPath = spoolIn(program, a, "disk.spl");
    if (!spoolPath) return 1;
    storage::ClosingLock lock(program.station.config.hostFolder("CDRV2"));
    // Only the reading branch installs the Ctrl-C handler, because only its merge waits can be
    // given up.
    InterruptToCancel interrupt;
    accounts::BookingContext& c = mergeBooking(program, lock, a.command);
    run = transfer::DISKPULL(c, program.station.config.hostFolder("CDRV2"), program.station.config.pathMap(), a.code,
                             *spoolPath, toldWait(a.command, program.ui, [](const std::string& path) {
                               return "the merge under way (" + path + ")";
                             }),
                             progress);
  }
  // The fault goes to stderr; the message and record count go to stdout, and the exit is 0 only
  // when the run is complete.
  if (!run.fault.empty()) std::cerr << a.command << ": " << xbase::cp874ToUtf8(run.fault) << "\n";
  std::cout << xbase::cp874ToUtf8(run.message) << ": " << run.records << " records" << std::endl;
  return run.complete ? 0 : 1;
}

}  // namespace

// Dispatches on `args[0]`. An empty or unknown word prints the tool's transfer usage and returns
// 2.
int transferCommand(const std::vector<std::string>& args) {
  try {
    if (!args.empty() && args[0] == "serve") return serve(args);
    if (!args.empty() && args[0] == "pull") return pull(args);
    if (!args.empty() && args[0] == "disk") return disk(args);
    toolUsage("transfer", std::cerr);
    return 2;
  } catch (const std::exception& e) {
    // Any standard exception escaping a command is told on one line and gives exit 1.
    std::cerr << "transfer: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
