#include "platform/serial_port.h"

#include <gtest/gtest.h>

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

}  // namespace
