#include "app/scale_commands.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"
#include "scale/indicator_simulator.h"
#include "scale/polling_tick.h"
#include "scale/scale_config.h"
#include "shell/config.h"
#include "xbase/runtime.h"

namespace app {

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onStop(int) { stopRequested = 1; }

// "\r", "\n", "\t" and "\xNN" in a trailer given on the command line.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size() + 1 && i + 2 <= text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

const char* kUsage =
    "usage: yardscale-tool scale simulate (--pty [--link PATH] | --device PATH) [--line SETTINGS]\n"
    "           [--weights W[*N],...] [--rate FRAMES_PER_SECOND] [--trailer TEXT] [--status N]\n"
    "           [--minus-in-field] [--fault none|noise|control|silent|no-start] [--frames N]\n"
    "       yardscale-tool scale read --config INI [--scale N] [--seconds S]\n";

int simulate(const std::vector<std::string>& args) {
  std::string device, link, lineText = "09600,E,7,1,002,005,005", weightsText, faultText = "none";
  bool pty = false;
  double rate = 10;
  long frames = -1;
  scale::SimulatedFrameStyle style;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--pty") pty = true;
    else if (a == "--link") link = value();
    else if (a == "--device") device = value();
    else if (a == "--line") lineText = value();
    else if (a == "--weights") weightsText = value();
    else if (a == "--rate") rate = std::stod(value());
    else if (a == "--trailer") style.trailer = unescape(value());
    else if (a == "--status") style.statusPosition = std::stoi(value());
    else if (a == "--minus-in-field") style.signBit = false;
    else if (a == "--fault") faultText = value();
    else if (a == "--frames") frames = std::stol(value());
    else throw std::runtime_error("unexpected argument " + a + "\n" + kUsage);
  }
  if (pty == !device.empty()) throw std::runtime_error(std::string("give either --pty or --device\n") + kUsage);
  if (rate <= 0 || rate > 1000) throw std::runtime_error("--rate must be between 0 and 1000 frames a second");
  std::string why;
  if (!scale::parseScaleLine(lineText, style.line, why)) throw std::runtime_error(why);
  std::vector<long> weights = scale::defaultWeightScript();
  if (!weightsText.empty() && !scale::parseWeightScript(weightsText, weights, why)) throw std::runtime_error(why);
  const std::pair<const char*, scale::LineFault> faults[] = {{"none", scale::LineFault::None},
                                                             {"noise", scale::LineFault::Noise},
                                                             {"control", scale::LineFault::ControlInField},
                                                             {"silent", scale::LineFault::Silent},
                                                             {"no-start", scale::LineFault::NoStartCharacter}};
  scale::LineFault fault = scale::LineFault::None;
  bool known = false;
  for (const auto& [name, f] : faults)
    if (faultText == name) fault = f, known = true;
  if (!known) throw std::runtime_error("unknown --fault " + faultText);

  std::unique_ptr<platform::PseudoTerminal> terminal;
  std::unique_ptr<platform::PosixSerialPort> port;
  if (pty) {
    terminal = platform::PseudoTerminal::open(why);
    if (!terminal) throw std::runtime_error(why);
    if (!link.empty()) {
      std::error_code ec;
      std::filesystem::remove(link, ec);
      std::filesystem::create_symlink(terminal->devicePath(), link, ec);
      if (ec) throw std::runtime_error("cannot link " + link + ": " + ec.message());
    }
    std::cout << terminal->devicePath() << std::endl;
  } else {
    port = platform::PosixSerialPort::open(device, why);
    if (!port || !port->configure(style.line.line, why)) throw std::runtime_error(why);
    std::cout << "simulated indicator on " << device << std::endl;
  }
  std::signal(SIGINT, onStop);
  std::signal(SIGTERM, onStop);
  std::signal(SIGPIPE, SIG_IGN);
  const auto period = std::chrono::microseconds(static_cast<long long>(1e6 / rate));
  auto next = std::chrono::steady_clock::now();
  for (long n = 0; !stopRequested && (frames < 0 || n < frames); ++n) {
    const std::string bytes =
        scale::lineBytes(style, weights[static_cast<size_t>(n) % weights.size()], fault, static_cast<unsigned>(n));
    if (!bytes.empty()) {
      if (terminal) terminal->write(bytes);
      else port->write(bytes.data(), bytes.size());
    }
    next += period;
    std::this_thread::sleep_until(next);
  }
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
    if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value\n" + kUsage);
    if (a == "--config") configPath = args[++i];
    else if (a == "--scale") scaleNumber = std::stoi(args[++i]);
    else if (a == "--seconds") seconds = std::stod(args[++i]);
    else throw std::runtime_error("unexpected argument " + a + "\n" + kUsage);
  }
  if (configPath.empty()) throw std::runtime_error(std::string("name the configuration with --config\n") + kUsage);
  platform::SystemClock clock;
  xbase::Workspace ws;
  xbase::Runtime rt(ws, clock);
  shell::Configuration config(rt, clock);
  std::string why;
  if (!config.load(configPath, why)) throw std::runtime_error(why);
  if (scaleNumber == 0) scaleNumber = scale::defaultScale(rt);
  if (scaleNumber < 1 || scaleNumber > 4) throw std::runtime_error("the scale number must be 1 to 4 (--scale N)");
  scale::ReaderSettings settings;
  if (!scale::readerSettings(rt, scaleNumber, settings, why)) throw std::runtime_error(why);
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
  while (clock.monotonicMs() - started < static_cast<int64_t>(seconds * 1000)) {
    const scale::TickEnd end = scale::RCOMM(*port, clock, gatherer, reader, {});
    if (end == scale::TickEnd::NoSignal) {
      std::cout << "no signal: nothing arrived from " << device << " for 4 seconds" << std::endl;
      return 1;
    }
    if (end == scale::TickEnd::Frame) {
      std::printf("%10.0f kg  %s\n", reader.weight(), names[reader.state()]);
      std::fflush(stdout);
      if (reader.state() == scale::kStable) {
        std::printf("stable weight: %.0f kg\n", reader.weight());
        return 0;
      }
    } else {
      std::cout << "no complete frame (is the start character " << settings.line.startCharacter << " right?)"
                << std::endl;
    }
    clock.sleepMs(scale::pollingPeriod(rt));
  }
  std::cout << "no stable weight within " << seconds << " seconds" << std::endl;
  return 1;
}

}  // namespace

int scaleCommand(const std::vector<std::string>& args) {
  try {
    if (!args.empty() && args[0] == "simulate") return simulate({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "read") return readScale({args.begin() + 1, args.end()});
    std::cerr << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "scale: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
