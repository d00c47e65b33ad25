/*
 * Has two subcommands. simulate plays a weighbridge indicator: it writes frames at a fixed rate to
 * a new pseudo-terminal or a serial device, shaped by an installation's reader settings or by
 * built-in ones and changed by options. read opens an installation's scale port and polls it until
 * a stable weight, four seconds without a signal, or the time limit. During simulate, SIGINT and
 * SIGTERM only set a flag that the frame loop checks, and lines typed on standard input steer the
 * player's weight between frames. scaleCommand picks the subcommand and turns any std::exception
 * into a message and exit 1.
 */
#include "app/scale_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/headless_program.h"
#include "app/tool_commands.h"
#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"
#include "platform/terminal.h"
#include "scale/indicator_simulator.h"
#include "scale/polling_tick.h"
#include "scale/scale_config.h"
#include "shell/config.h"
#include "xbase/number_text.h"
#include "xbase/runtime.h"

namespace app {

namespace {

// A decimal argument (an optional sign, digits, at most one point), read alike whatever the
// locale; nothing for any other text.
std::optional<double> decimalArgument(const std::string& text) {
  // The counts of digits, leading sign and points must add up to the whole length, so any other
  // character refuses the text; "-2.5" passes (2+1+1=4), while "1e3", "." and "1-2" fail.
  const auto digits = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
  const size_t signs = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  const size_t points = static_cast<size_t>(std::count(text.begin(), text.end(), '.'));
  if (digits == 0 || points > 1 || digits + signs + points != text.size()) return std::nullopt;
  return xbase::parseNumber(text);
}

volatile std::sig_atomic_t stopRequested = 0;
// The handler only sets the flag, and the simulate loop reads it before each frame.
void onStop(int) { stopRequested = 1; }

// "\r", "\n", "\t" and "\xNN" in a trailer given on the command line.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Characters other than a backslash, and a backslash at the very end, are copied unchanged.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size() + 1 && i + 2 <= text.size()) {
      // The two characters after x are read as hex, so "\x41" becomes the byte 0x41; unknown
      // escapes such as "\q" give the bare character.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

// The scale commands' usage lines, for a message to end with.
std::string usageText() {
  std::ostringstream text;
  toolUsage("scale", text);
  return text.str();
}

// The scale to use: the one given, else the installation's default.
int scaleOf(xbase::Runtime& rt, int given) {
  // 0 means no --scale was given, and the installation's default must also fall within 1 to 4.
  const int n = given ? given : scale::defaultScale(rt);
  if (n < 1 || n > 4) throw std::runtime_error("the scale number must be 1 to 4 (--scale N)");
  return n;
}

// Whether a program holds the pseudo-terminal's line open: the master side hangs up while none
// does.
bool readerPresent(int master) {
  // A poll with a zero timeout reports a hang-up on the master while no program has the line open;
  // a poll error also counts as no reader.
  pollfd p{master, POLLOUT, 0};
  return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

// Waits until the moment, or less when the program reading the line lets it go (so that one
// closing and the next opening it at once are seen as two). True when it was let go.
bool letGoBefore(int master, std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  pollfd p{master, 0, 0};
  // The wait is clamped to 0 once the moment has passed; with no events requested, only a hang-up
  // before the deadline returns true, and a timeout returns false.
  return ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) > 0 && (p.revents & POLLHUP);
}

// Lines typed on standard input, without waiting: a weight, or "auto".
class TypedWeights {
 public:
  TypedWeights() : open_(true) {
    if (platform::inputIsTerminal())
      std::cerr << "type a weight in kg and Enter to put it on the platform, auto and Enter for the trucks\n";
  }
  void apply(scale::WeighbridgePlayer& player) {
    while (open_) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      // The function returns at once when nothing is waiting, so typed input never delays a frame;
      // a hang-up is passed on so that read can see the end of input.
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return;
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        open_ = false;  // no more input: the platform goes on as it is
        return;
      }
      pending_.append(buffer, static_cast<size_t>(n));
      // Each complete line is handled and erased, and a partial line stays in pending_ for the
      // next call: "12" then "00\n" make the single line "1200".
      for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) line(pending_.substr(0, end), player);
    }
  }

 private:
  static void line(std::string text, scale::WeighbridgePlayer& player) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Trailing whitespace (a carriage return included) and leading blanks or tabs are removed
    // before the text is compared.
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
    if (text.empty()) return;
    if (text == "auto") {
      player.resume();
      std::cerr << "the platform follows the trucks again\n";
      return;
    }
    char* end = nullptr;
    const long weight = std::strtol(text.c_str(), &end, 10);
    // The whole text must parse as a whole number, so "12kg" and "1.5" are refused without
    // changing the platform.
    if (!end || *end || text == "-" || text == "+") {
      std::cerr << "\"" << text << "\" is not a weight in kg (a whole number, - for below zero) nor auto\n";
      return;
    }
    // The typed weight is held until "auto" resumes the weight script.
    player.type(weight);
    std::cerr << "the platform moves to " << weight << " kg and holds it\n";
  }
  bool open_;
  std::string pending_;
};

int simulate(const std::vector<std::string>& args) {
  std::string device, link, lineText, weightsText, faultText = "none", configPath;
  bool pty = false;
  double rate = 10;
  long frames = -1;
  int scaleNumber = 0, status = 0, sign = -1;  // sign: -1 as configured, 0 minus in the field, 1 status bit
  std::string trailer;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The lambda takes the next argument as the option's value and throws when there is none.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--pty") pty = true;
    else if (a == "--link") link = value();
    else if (a == "--device") device = value();
    else if (a == "--config") configPath = value();
    else if (a == "--scale") scaleNumber = std::stoi(value());
    else if (a == "--line") lineText = value();
    else if (a == "--weights") weightsText = value();
    else if (a == "--rate") rate = decimalArgument(value()).value_or(0);  // refused below
    else if (a == "--trailer") trailer = unescape(value());
    else if (a == "--status") status = std::stoi(value());
    else if (a == "--sign-bit") sign = 1;
    else if (a == "--minus-in-field") sign = 0;
    else if (a == "--fault") faultText = value();
    else if (a == "--frames") frames = std::stol(value());
    else throw std::runtime_error("unexpected argument " + a + "\n" + usageText());
  }
  // Giving both --pty and --device, or neither of them, is refused.
  if (pty == !device.empty()) throw std::runtime_error(std::string("give either --pty or --device\n") + usageText());
  // The negated test also refuses the 0 that an unreadable --rate leaves.
  if (!(rate > 0 && rate <= 1000)) throw std::runtime_error("--rate must be between 0 and 1000 frames a second");
  std::string why;
  // The frames the installation's reading expects (its line and where it looks for the sign), or
  // those of an installation's defaults; the options given change them.
  scale::ReaderSettings settings;
  if (!configPath.empty()) {
    // The headless program is needed only to read the reader settings, and it ends with this
    // block.
    HeadlessProgram program;
    if (!program.load(configPath, "scale")) return 1;
    xbase::Runtime& rt = program.station.rt;
    if (!scale::readerSettings(rt, scaleOf(rt, scaleNumber), settings, why)) throw std::runtime_error(why);
  }
  if (!lineText.empty() && !scale::parseScaleLine(lineText, settings.line, why)) throw std::runtime_error(why);
  // Without --config or --line, a fixed built-in line description is used.
  if (configPath.empty() && lineText.empty() && !scale::parseScaleLine("09600,E,7,1,002,005,005", settings.line, why))
    throw std::runtime_error(why);
  // A sign of -1 and a status of 0 leave the settings as they were read.
  if (sign >= 0) settings.signBit = sign == 1;
  if (status > 0) settings.statusPosition = status;
  scale::SimulatedFrameStyle style = scale::frameStyleFor(settings);
  style.trailer = trailer;
  std::vector<long> weights;
  if (!weightsText.empty() && !scale::parseWeightScript(weightsText, weights, why)) throw std::runtime_error(why);
  scale::WeighbridgePlayer player(weights);
  const std::pair<const char*, scale::LineFault> faults[] = {{"none", scale::LineFault::None},
                                                             {"noise", scale::LineFault::Noise},
                                                             {"control", scale::LineFault::ControlInField},
                                                             {"silent", scale::LineFault::Silent},
                                                             {"no-start", scale::LineFault::NoStartCharacter}};
  scale::LineFault fault = scale::LineFault::None;
  bool known = false;
  for (const auto& [name, f] : faults)
    if (faultText == name) fault = f, known = true;
  // A fault name must match one entry of the table exactly.
  if (!known) throw std::runtime_error("unknown --fault " + faultText);

  std::unique_ptr<platform::PseudoTerminal> terminal;
  std::unique_ptr<platform::PosixSerialPort> port;
  if (pty) {
    terminal = platform::PseudoTerminal::open(why);
    if (!terminal) throw std::runtime_error(why);
    // Opened and closed once, the line tells from then on whether a program holds it open.
    ::close(::open(terminal->devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!link.empty()) {
      std::error_code ec;
      // An existing link is removed first, ignoring any error, so a stale link is replaced; only a
      // failure to create the new link stops the command.
      std::filesystem::remove(link, ec);
      std::filesystem::create_symlink(terminal->devicePath(), link, ec);
      if (ec) throw std::runtime_error("cannot link " + link + ": " + ec.message());
    }
    // The device path goes to standard output, flushed by endl, so a script can read it before any
    // frame is sent.
    std::cout << terminal->devicePath() << std::endl;
  } else {
    port = platform::PosixSerialPort::open(device, why);
    // The serial device takes the line settings that the frames are built for.
    if (!port || !port->configure(style.line.line, why)) throw std::runtime_error(why);
    std::cout << "simulated indicator on " << device << std::endl;
  }
  std::signal(SIGINT, onStop);
  std::signal(SIGTERM, onStop);
  // SIGPIPE is ignored so that a write to a line nobody reads cannot end the process.
  std::signal(SIGPIPE, SIG_IGN);
  TypedWeights typed;
  // The period between frames follows from the rate: a rate of 10 gives 100000 microseconds.
  const auto period = std::chrono::microseconds(static_cast<long long>(1e6 / rate));
  auto next = std::chrono::steady_clock::now();
  bool reading = false;
  // A negative frame count means no limit, and the stop flag is checked before each frame.
  for (long n = 0; !stopRequested && (frames < 0 || n < frames); ++n) {
    typed.apply(player);
    // On a pseudo-terminal each program that opens the line meets the next truck; on a device
    // nobody can be seen coming, so a truck leaves after standing 20 seconds and the next comes.
    const bool present = terminal ? readerPresent(terminal->masterFd()) : true;
    // The player meets a new truck when a reader first appears; on a device it also does so after
    // 20 seconds of steady frames, which at rate 10 is more than 200 frames.
    if (present && (!reading || (!terminal && player.steadyFrames() > static_cast<long>(rate * 20)))) player.readerOpened();
    reading = present;
    if (present) {
      // The frame number goes to lineBytes with the fault, so a fault can depend on the position
      // in the stream.
      const std::string bytes = scale::lineBytes(style, player.next(), fault, static_cast<unsigned>(n));
      if (!bytes.empty()) {
        if (terminal) terminal->write(bytes);
        else port->write(bytes.data(), bytes.size());
      }
    }
    // next advances by a fixed period instead of from now, so the time spent writing does not make
    // the rate drift.
    next += period;
    // Clearing reading when the line is let go during the wait makes a reopening at the next frame
    // count as a new reader.
    if (terminal && reading && letGoBefore(terminal->masterFd(), next)) reading = false;
    std::this_thread::sleep_until(next);
  }
  // The link made by --link is removed when the loop ends through a signal or the frame count.
  if (!link.empty()) {
    std::error_code ec;
    std::filesystem::remove(link, ec);
  }
  return 0;
}

int readScale(const std::vector<std::string>& args) {
  std::string configPath;
  int scaleNumber = 0;
  double seconds = 30;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every read option takes a value, and this is checked before the option's name is matched.
    if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value\n" + usageText());
    if (a == "--config") configPath = args[++i];
    else if (a == "--scale") scaleNumber = std::stoi(args[++i]);
    else if (a == "--seconds") {
      const std::optional<double> given = decimalArgument(args[++i]);
      if (!given) throw std::runtime_error("--seconds needs a number\n" + usageText());
      seconds = *given;
    }
    else throw std::runtime_error("unexpected argument " + a + "\n" + usageText());
  }
  if (configPath.empty()) throw std::runtime_error(std::string("name the configuration with --config\n") + usageText());
  HeadlessProgram program;
  if (!program.load(configPath, "scale")) return 1;
  const platform::Clock& clock = program.clock;
  xbase::Runtime& rt = program.station.rt;
  const shell::Configuration& config = program.station.config;
  scaleNumber = scaleOf(rt, scaleNumber);
  std::string why;
  scale::ReaderSettings settings;
  if (!scale::readerSettings(rt, scaleNumber, settings, why)) throw std::runtime_error(why);
  // The port is named COMn after the scale number, and the configuration maps that name to a
  // device.
  const std::string com = "COM" + std::to_string(scaleNumber);
  const std::string device = config.portDevice(com);
  auto port = scale::COPEN(device, settings.line, why);
  if (!port) throw std::runtime_error(com + ": " + why);
  std::cout << "reading scale " << scaleNumber << " on " << device << " (" << scale::scaleLineText(settings.line)
            << ")" << std::endl;
  scale::FrameGatherer gatherer(settings.line);
  scale::WeightReader reader(settings);
  const char* names[] = {"waiting for zero", "unstable", "stable", "no signal"};
  const int64_t started = clock.monotonicMs();
  // The loop polls until the given time has passed: --seconds 2.5 allows 2500 ms.
  while (clock.monotonicMs() - started < static_cast<int64_t>(seconds * 1000)) {
    const scale::TickEnd end = scale::RCOMM(*port, clock, gatherer, reader, {});
    // No signal ends the command at once with exit 1.
    if (end == scale::TickEnd::NoSignal) {
      std::cout << "no signal: nothing arrived from " << device << " for 4 seconds" << std::endl;
      return 1;
    }
    if (end == scale::TickEnd::Frame) {
      // The frame as it came beside what the settings made of it: a sign or a decimal point the
      // settings do not look for shows here.
      std::printf("%10.0f kg  %-16s frame %s\n", reader.weight(), names[reader.state()],
                  scale::visibleFrame(gatherer.frame()).c_str());
      std::fflush(stdout);
      // The first stable frame ends the command with exit 0.
      if (reader.state() == scale::kStable) {
        std::printf("stable weight: %.0f kg\n", reader.weight());
        return 0;
      }
    } else {
      // Any other tick end is reported as an incomplete frame, and polling goes on.
      std::cout << "no complete frame (is the start character " << settings.line.startCharacter << " right?)"
                << std::endl;
    }
    // The wait between ticks is the polling period taken from the runtime.
    clock.sleepMs(scale::pollingPeriod(rt));
  }
  std::cout << "no stable weight within " << seconds << " seconds" << std::endl;
  return 1;
}

}  // namespace

int scaleCommand(const std::vector<std::string>& args) {
  try {
    // The subcommand word is dropped, and the rest of the arguments go on to it.
    if (!args.empty() && args[0] == "simulate") return simulate({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "read") return readScale({args.begin() + 1, args.end()});
    // With no subcommand, or an unknown one, the usage is printed and its return value becomes the
    // exit code.
    return toolUsage("scale", std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "scale: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
