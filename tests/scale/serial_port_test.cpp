#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <set>

#include <termios.h>

#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "scale/indicator_simulator.h"
#include "scale/polling_tick.h"
#include "scale/scale_config.h"
#include "support/test_support.h"

namespace {

using namespace scale;

std::unique_ptr<platform::PseudoTerminal> terminal() {
  std::string why;
  auto t = platform::PseudoTerminal::open(why);
  EXPECT_NE(t, nullptr) << why;
  return t;
}

// The simulator's frames through a real pseudo-terminal reach the reading core; the port is set
// to the settings string's whole baud field.
TEST(SerialLine, SimulatedIndicatorOverAPseudoTerminal) {
  auto line = terminal();
  ASSERT_NE(line, nullptr);
  ScaleLine settings;
  std::string why;
  ASSERT_TRUE(parseScaleLine("19200,N,8,1,002,005,005", settings, why));
  auto port = COPEN(line->devicePath(), settings, why);
  ASSERT_NE(port, nullptr) << why;
  termios t {};
  ASSERT_EQ(tcgetattr(static_cast<platform::PosixSerialPort&>(*port).fd(), &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B19200);

  SimulatedFrameStyle style;
  style.line = settings;
  style.trailer = "\r";
  ReaderSettings reading;
  reading.line = settings;
  reading.signBit = true;
  FrameGatherer gatherer(settings);
  WeightReader reader(reading);
  platform::FakeClock clock({2024, 3, 1, 9, 0, 0});
  std::vector<double> seen;
  for (long w : {12340L, 12340L, -50L, 500L}) {
    ASSERT_TRUE(line->write(lineBytes(style, w, LineFault::Noise, 1)));
    ASSERT_EQ(RCOMM(*port, clock, gatherer, reader, {}), TickEnd::Frame);
    seen.push_back(reader.weight());
  }
  EXPECT_EQ(seen, (std::vector<double>{12340, 12340, -50, 500}));
  // Then the line falls silent.
  EXPECT_EQ(RCOMM(*port, clock, gatherer, reader, {}), TickEnd::NoSignal);
}

// Each weighing opens the port again: a pseudo-terminal (the demo's simulated scale) takes the
// settings every time, parity and seven bits included.
TEST(SerialLine, APortOpensAgainForEachWeighing) {
  auto line = terminal();
  ASSERT_NE(line, nullptr);
  ScaleLine settings;
  std::string why;
  ASSERT_TRUE(parseScaleLine("09600,E,7,1,002,005,005", settings, why));
  for (int weighing = 1; weighing <= 3; ++weighing) {
    auto port = COPEN(line->devicePath(), settings, why);
    ASSERT_NE(port, nullptr) << "weighing " << weighing << ": " << why;
  }
}

TEST(SerialLine, PortsThatCannotBeHad) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("plain"), "x");
  ScaleLine settings;
  std::string why;
  ASSERT_TRUE(parseScaleLine("09600,E,7,1,002,005,005", settings, why));
  struct Case {
    std::string device;
    const char* reason;
  } cases[] = {{dir.file("no-such-tty"), "no such serial device"},
               {dir.file("plain"), "not a serial device"},
               {"", "no serial device is set"}};
  for (const Case& c : cases) {
    EXPECT_EQ(COPEN(c.device, settings, why), nullptr) << c.device;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  auto line = terminal();
  ASSERT_NE(line, nullptr);
  settings.line.baud = 9200;  // no port runs at it
  EXPECT_EQ(COPEN(line->devicePath(), settings, why), nullptr);
  EXPECT_NE(why.find("9200"), std::string::npos) << why;
}

TEST(Simulator, FramesAndScripts) {
  SimulatedFrameStyle style;
  std::string why;
  ASSERT_TRUE(parseScaleLine("09600,E,7,1,002,005,005", style.line, why));
  EXPECT_EQ(indicatorFrame(style, 12340), std::string("\x02" "2@4512340"));
  EXPECT_EQ(indicatorFrame(style, -50), std::string("\x02" "2B4500050"));
  style.signBit = false;
  EXPECT_EQ(indicatorFrame(style, -50), std::string("\x02" "2@45-0050"));
  std::vector<long> w;
  ASSERT_TRUE(parseWeightScript("0*2,12340,-5*3", w, why));
  EXPECT_EQ(w, (std::vector<long>{0, 0, 12340, -5, -5, -5}));
  for (const char* bad : {"", "12x", "5*0", "5*"}) EXPECT_FALSE(parseWeightScript(bad, w, why)) << bad;
}

// The simulator sends the sign where the installation's reading looks for it: what the reading
// makes of the frame is the weight sent, below zero too, whatever "Minus" and "StatBit" say.
TEST(Simulator, TheSignWhereTheReadingLooksForIt) {
  const struct {
    bool signBit;
    int statusPosition;
    const char* frame;
  } cases[] = {{false, 3, "\x02" "2@45-0050"}, {true, 3, "\x02" "2B4500050"}, {true, 4, "\x02" "23B500050"}};
  std::string why;
  for (const auto& c : cases) {
    ReaderSettings settings;
    ASSERT_TRUE(parseScaleLine("09600,E,7,1,002,005,005", settings.line, why));
    settings.signBit = c.signBit;
    settings.statusPosition = c.statusPosition;
    const std::string sent = indicatorFrame(frameStyleFor(settings), -50);
    EXPECT_EQ(sent, c.frame) << c.signBit << c.statusPosition;
    WeightReader reader(settings);
    reader.frame(sent);
    EXPECT_EQ(reader.weight(), -50) << c.signBit << c.statusPosition;
  }
}

// Each reading meets a truck driving on: moving weights, then its weight held. Readings go loaded
// in, the same truck empty out, then the next truck; a reading that ended while the truck was
// still moving meets it again. A typed weight is moved to and held until resume().
TEST(Simulator, TheYardsTrucks) {
  WeighbridgePlayer yard;
  EXPECT_EQ(yard.next(), 0);  // nobody reads: the platform is empty
  // Plays a reading of `frames` frames; the weights seen.
  auto reading = [&yard](int frames) {
    yard.readerOpened();
    std::vector<long> seen;
    for (int i = 0; i < frames; ++i) seen.push_back(yard.next());
    return seen;
  };
  const auto [in0, out0] = WeighbridgePlayer::truckWeights(0);
  const auto [in1, out1] = WeighbridgePlayer::truckWeights(1);
  for (auto [loaded, empty] : {std::pair{in0, out0}, std::pair{in1, out1}}) {
    EXPECT_GE(loaded, 15000);
    EXPECT_LE(loaded, 40000);
    EXPECT_GE(empty, 5000);
    EXPECT_LE(empty, 10000);
  }
  EXPECT_NE(in0, in1);
  const std::vector<long> first = reading(5);  // cancelled while the truck drives on
  EXPECT_LT(first.front(), in0);
  EXPECT_GT(std::set<long>(first.begin(), first.end()).size(), 1u);
  const std::vector<long> again = reading(60);
  EXPECT_EQ(again.front(), first.front());  // the same truck, from the start
  EXPECT_GT(std::set<long>(again.begin(), again.begin() + 10).size(), 5u);  // moving
  EXPECT_EQ(std::vector<long>(again.end() - 10, again.end()), std::vector<long>(10, in0));  // then steady
  EXPECT_EQ(reading(60).back(), out0);
  EXPECT_EQ(reading(60).back(), in1);
  yard.type(-50);
  std::vector<long> typed;
  for (int i = 0; i < 60; ++i) typed.push_back(yard.next());
  EXPECT_NE(typed.front(), -50);
  EXPECT_EQ(typed.back(), -50);
  yard.readerOpened();  // a typed weight stays for every reading
  EXPECT_EQ(yard.next(), -50);
  yard.resume();
  EXPECT_EQ(reading(60).back(), out1);
}

// What an installer sees of a frame.
TEST(Simulator, VisibleFrame) {
  EXPECT_EQ(visibleFrame("\x02" "2@45-0050\r"), "<STX>2@45-0050<CR>");
  EXPECT_EQ(visibleFrame("\x7f" "1\x11"), "<x7F>1<DC1>");
}

}  // namespace
