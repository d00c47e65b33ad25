/*
 * Joins two pseudo-terminals through a transfer::LineEmulator, so the transfer's server and client
 * on one machine can talk as over modems or a null-modem cable. lineCommand parses the options and
 * opens both terminals, optionally linking each under a given name. It prints both device paths,
 * then loops until a cancel is requested. Each pass feeds what each side wrote into the emulator,
 * notes a side letting go, steps the emulator and writes back what each side is due. The links are
 * removed when the loop ends or when linking fails.
 */
#include "app/line_emulate_command.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/console_operator.h"
#include "app/tool_commands.h"
#include "platform/pseudo_terminal.h"
#include "transfer/line_emulator.h"

namespace app {

namespace {

// A bad argument in one line; the usage when none was named.
int usage(const std::string& problem) {
  // A named problem exits with 2; without one, the full usage from toolUsage decides the code.
  if (!problem.empty()) {
    std::cerr << "line emulate: " << problem << " (yardscale-tool line tells the usage)\n";
    return 2;
  }
  return toolUsage("line emulate", std::cerr);
}

// A positive decimal; nothing for another text.
std::optional<double> factorArgument(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Trailing text is refused through end, and NaN fails the range test: "0.5" gives 0.5, "2x" and
  // "0" give nothing.
  if (text.empty() || !end || *end || !(value > 0 && value <= 100)) return std::nullopt;
  return value;
}

// One end of the line: a pseudo-terminal whose device a program opens as its serial port.
struct End {
  std::unique_ptr<platform::PseudoTerminal> terminal;
  std::string link;
  bool held = false;  // a program holds the device open

  // Whether a program holds the device: the master side hangs up while none does.
  bool heldNow() const {
    pollfd p{terminal->masterFd(), POLLOUT, 0};
    // If poll itself fails, the side counts as not held.
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
  }
};

void removeLinks(const End (&ends)[2]) {
  for (const End& e : ends) {
    std::error_code ec;
    if (!e.link.empty()) std::filesystem::remove(e.link, ec);
  }
}

}  // namespace

int lineCommand(const std::vector<std::string>& args) {
  // The first argument must be the word emulate; the options follow it.
  if (args.empty() || args[0] != "emulate") return usage({});
  std::optional<transfer::LineMedium> medium;
  transfer::LineFault fault = transfer::LineFault::None;
  std::optional<unsigned> seed;
  double factor = 1;
  End ends[2];
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--modem" || a == "--cable") {
      if (medium) return usage("give one of --modem and --cable");
      medium = a == "--modem" ? transfer::LineMedium::Modem : transfer::LineMedium::Cable;
    } else if (a == "--link" && i + 2 < args.size()) {
      ends[0].link = args[++i];
      ends[1].link = args[++i];
    } else if (a == "--fault" && i + 1 < args.size()) {
      const std::optional<transfer::LineFault> f = transfer::lineFault(args[++i]);
      if (!f) return usage("unknown fault " + args[i]);
      fault = *f;
    } else if (a == "--seed" && i + 1 < args.size()) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(args[++i].c_str(), &end, 10);
      if (args[i].empty() || !end || *end || n > 0xffffffffUL) return usage("--seed wants a whole number");
      seed = static_cast<unsigned>(n);
    } else if (a == "--timing-scale" && i + 1 < args.size()) {
      const std::optional<double> f = factorArgument(args[++i]);
      if (!f) return usage("--timing-scale wants a factor above 0 up to 100");
      factor = *f;
    } else {
      return usage("unexpected argument " + a);
    }
  }
  if (!medium) return usage("give --modem or --cable");
  // A fault needs a seed, presumably so the same faults can be reproduced; without a fault, seed 0
  // is passed.
  if (fault != transfer::LineFault::None && !seed) return usage("a fault wants its --seed");

  std::string why;
  for (End& e : ends) {
    e.terminal = platform::PseudoTerminal::open(why);
    if (!e.terminal) {
      std::cerr << "line emulate: " << why << "\n";
      return 1;
    }
    // Opened and closed once, the line tells from then on whether a program holds it open.
    ::close(::open(e.terminal->devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  }
  for (End& e : ends) {
    if (e.link.empty()) continue;
    std::error_code ec;
    // An old file at the link's name is removed first, so create_symlink does not fail on it.
    std::filesystem::remove(e.link, ec);
    std::filesystem::create_symlink(e.terminal->devicePath(), e.link, ec);
    if (ec) {
      std::cerr << "line emulate: cannot link " << e.link << ": " << ec.message() << "\n";
      removeLinks(ends);
      return 1;
    }
  }
  // The two device paths go to standard output, flushed with endl, so a caller can read them
  // before the loop starts. Messages go to standard error.
  std::cout << ends[0].terminal->devicePath() << "\n" << ends[1].terminal->devicePath() << std::endl;

  transfer::LineEmulator line(*medium, fault, seed.value_or(0), transfer::EmulatorTiming{}.scaled(factor));
  ConsoleOperator console(std::cerr);
  InterruptToCancel interrupt;
  // With SIGPIPE ignored, a write to an end that has gone away cannot end the process through the
  // signal.
  std::signal(SIGPIPE, SIG_IGN);
  const auto started = std::chrono::steady_clock::now();
  const auto now = [&started] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };
  // poll skips entries with a negative descriptor, so only held sides can wake it. The 5 ms limit
  // keeps the emulator stepping while both sides are idle.
  while (!console.cancelRequested()) {
    // A side nobody holds would wake the wait at once (it hangs up): it is looked at, not waited on.
    pollfd p[2] = {{ends[0].held ? ends[0].terminal->masterFd() : -1, POLLIN, 0},
                   {ends[1].held ? ends[1].terminal->masterFd() : -1, POLLIN, 0}};
    ::poll(p, 2, 5);
    for (int side = 0; side < 2; ++side) {
      End& e = ends[side];
      char buffer[1024];
      // Reads repeat until a read returns nothing, so all waiting bytes enter the emulator before
      // it steps.
      for (size_t n; (n = e.terminal->read(buffer, sizeof buffer)) > 0;) line.written(side, {buffer, n}, now());
      const bool held = e.heldNow();
      // letGo is reported only on the change from held to not held; re-opening is noticed by the
      // next check.
      if (e.held && !held) line.letGo(side, now());
      e.held = held;
    }
    // All times come from one steady clock, counted in milliseconds from the start.
    line.step(now());
    for (int side = 0; side < 2; ++side) {
      const std::string bytes = line.take(side, now());
      if (!bytes.empty()) ends[side].terminal->write(bytes);
    }
    for (const std::string& text : line.takeEvents()) std::cerr << "line: " << text << "\n";
  }
  removeLinks(ends);
  return 0;
}

}  // namespace app
