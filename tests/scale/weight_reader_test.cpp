#include "scale/weight_reader.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/clock.h"
#include "scale/polling_tick.h"

namespace {

using namespace scale;

// A frame in the default layout: STX, "A", the status character, "00", the weight field.
std::string frame(const std::string& field, char status = '@') { return std::string("\x02" "A") + status + "00" + field; }

std::vector<int> states(ReaderSettings s, const std::vector<std::string>& fields) {
  WeightReader r(s);
  std::vector<int> out;
  for (const auto& f : fields) {
    r.frame(frame(f));
    out.push_back(r.state());
  }
  return out;
}

TEST(WeightReader, SignWeightAndField) {
  ReaderSettings minus;
  minus.signBit = true;
  struct Case {
    bool signBit;
    std::string frame;
    double weight;
  } cases[] = {
      {true, frame("12340", '@' | 2), -12340},   // the status character's bit of value 2
      {true, frame("12340", '@'), 12340},
      {false, frame("12340", '@' | 2), 12340},   // "Minus" "0": the status bit means nothing
      {false, frame("-0050"), -50},
      {false, frame("12.50"), 1250},
      {false, frame(" 1 2a"), 12},
  };
  for (const Case& c : cases) {
    ReaderSettings s;
    s.signBit = c.signBit;
    WeightReader r(s);
    r.frame(c.frame);
    EXPECT_EQ(r.weight(), c.weight) << c.frame.substr(1);
  }
  EXPECT_EQ(DEC2BIN(5), "00000101");
  EXPECT_EQ(DEC2BIN(255), "11111111");
  EXPECT_EQ(DEC2BIN('@' | 2)[6], '1');
}

// A field with a control character repeats the previous weight (and so counts as a repeat).
TEST(WeightReader, ControlCharactersRepeatThePreviousWeight) {
  WeightReader r(ReaderSettings{});
  r.frame(frame("00500"));
  r.frame(frame("00\x11" "00"));
  EXPECT_EQ(r.weight(), 500);
  EXPECT_EQ(r.repeats(), 1);
  EXPECT_FALSE(RDVAL("1\r345").has_value());
}

TEST(WeightReader, Stability) {
  ReaderSettings s;  // "Stable" 3
  EXPECT_EQ(states(s, {"00500", "00500", "00500", "00500"}), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(states(s, {"00500", "00500", "00510", "00510", "00510", "00510"}), (std::vector<int>{1, 1, 1, 1, 1, 2}));
  // A negative weight is never stable.
  EXPECT_EQ(states(s, {"-0050", "-0050", "-0050", "-0050", "-0050"}), (std::vector<int>{1, 1, 1, 1, 1}));
  // Standing at zero when the dialog opens: stable after "Stable" frames.
  EXPECT_EQ(states(s, {"00000", "00000", "00000"}), (std::vector<int>{1, 1, 2}));
  // A stable weight that moves falls back.
  EXPECT_EQ(states(s, {"00500", "00500", "00500", "00500", "00520"}), (std::vector<int>{1, 1, 1, 2, 1}));
}

// "Zero" "1": nothing is stable until a stable zero; that zero is state 2 straight away but is
// not taken without Accept; "W.Read" "2" never takes at once.
TEST(WeightReader, ZeroFirstAndWaitForAccept) {
  ReaderSettings zero;
  zero.zeroFirst = true;
  EXPECT_EQ(states(zero, {"12340", "12340", "12340", "12340", "12340", "00000", "00000", "00000", "00000"}),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 2}));
  WeightReader r(zero);
  for (int i = 0; i < 4; ++i) r.frame(frame("00000"));
  EXPECT_EQ(r.state(), kStable);
  EXPECT_FALSE(r.takesAtOnce());

  ReaderSettings accept;
  accept.waitForAccept = true;
  WeightReader w(accept);
  for (int i = 0; i < 4; ++i) w.frame(frame("00500"));
  EXPECT_EQ(w.state(), kStable);
  EXPECT_FALSE(w.takesAtOnce());
  WeightReader now{ReaderSettings{}};
  for (int i = 0; i < 4; ++i) now.frame(frame("00500"));
  EXPECT_TRUE(now.takesAtOnce());
}

TEST(ScaleLine, SettingsString) {
  ScaleLine l;
  std::string why;
  ASSERT_TRUE(parseScaleLine("19200,N,8,1,002,005,005", l, why));
  EXPECT_EQ(l.line.baud, 19200);  // the five-digit field whole
  EXPECT_EQ(l.line.parity, 'N');
  EXPECT_EQ(l.line.dataBits, 8);
  ASSERT_TRUE(parseScaleLine("09600,E,7,1,002,005,005", l, why));
  EXPECT_EQ(l.line.baud, 9600);
  EXPECT_EQ(l.line.stopBits, 1);
  EXPECT_EQ(l.frameLength(), 10);
  ASSERT_TRUE(parseScaleLine("09600,e,7,2,042,003,006", l, why));
  EXPECT_EQ(l.startCharacter, 42);
  EXPECT_EQ(l.frameLength(), 9);
  EXPECT_EQ(scaleLineText(l), "09600,E,7,2,042,003,006");
  for (const char* bad : {"09600,X,7,1,002,005,005", "09600,E,7,1,002,005,000", "09600,E,7,1,999,005,005", ""})
    EXPECT_FALSE(parseScaleLine(bad, l, why)) << bad;
}

// A port that hands out prepared chunks, one a read, and nothing after them.
class ScriptedPort : public platform::SerialPort {
 public:
  explicit ScriptedPort(std::deque<std::string> chunks) : chunks_(std::move(chunks)) {}
  size_t read(char* buffer, size_t max) override {
    if (chunks_.empty()) {
      if (!stream_.empty()) {  // a line that never stops sending
        const size_t n = std::min(max, stream_.size());
        std::copy_n(stream_.begin(), n, buffer);
        return n;
      }
      return 0;
    }
    std::string c = chunks_.front();
    chunks_.pop_front();
    const size_t n = std::min(max, c.size());
    std::copy_n(c.begin(), n, buffer);
    return n;
  }
  bool write(const char*, size_t) override { return true; }
  int takeErrors() override { return 0; }
  void close() override {}
  std::string stream_;

 private:
  std::deque<std::string> chunks_;
};

struct TickCase {
  const char* name;
  std::deque<std::string> chunks;
  std::string stream;
  TickEnd end;
  double weight;
  int64_t elapsedMs;  // fake time the tick took
};

TEST(PollingTick, FramesSilencesAndEndlessLines) {
  const TickCase cases[] = {
      {"a whole frame", {frame("01234") + frame("09999")}, "", TickEnd::Frame, 1234, 0},
      {"split across reads", {"", "\x02" "A@", "", "00012", "34"}, "", TickEnd::Frame, 1234, 40},
      {"garbage first", {"xyz\x7f" "00999", frame("00777")}, "", TickEnd::Frame, 777, 10},
      {"silent line", {}, "", TickEnd::NoSignal, 0, 4000},
      {"half a frame, then silence", {"\x02" "A@0"}, "", TickEnd::Nothing, 0, 4000},
      {"bytes without a start character", {}, "*A@0001234", TickEnd::Nothing, 0, 4000},
  };
  for (const TickCase& c : cases) {
    platform::FakeClock clock({2024, 3, 1, 9, 0, 0});
    ScriptedPort port(c.chunks);
    port.stream_ = c.stream;
    ReaderSettings s;
    FrameGatherer gatherer(s.line);
    WeightReader reader(s);
    int pumps = 0;
    EXPECT_EQ(RCOMM(port, clock, gatherer, reader, [&] { return ++pumps > 0; }), c.end) << c.name;
    EXPECT_EQ(reader.weight(), c.weight) << c.name;
    EXPECT_EQ(reader.state(), c.end == TickEnd::NoSignal ? kNoSignal : kUnstable) << c.name;
    EXPECT_EQ(clock.monotonicMs(), c.elapsedMs) << c.name;
  }
}

}  // namespace
