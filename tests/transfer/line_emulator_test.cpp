#include "transfer/line_emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

namespace transfer {
namespace {

// A side's write (or its letting go of the device) at a moment of the script.
struct Act {
  int64_t at;
  int side;
  std::string bytes;
  bool letGo = false;
};

// What reached a side, and when each piece arrived.
struct Received {
  std::string text;
  std::map<size_t, int64_t> arrivals;  // offset in text -> time
  // When the text holding piece had fully arrived; -1 when it never did.
  int64_t when(const std::string& piece) const {
    const size_t at = text.find(piece);
    if (at == std::string::npos) return -1;
    const size_t end = at + piece.size() - 1;
    int64_t time = -1;
    for (const auto& [offset, t] : arrivals)
      if (offset <= end) time = t;
    return time;
  }
};

const EmulatorTiming kTiming{100, 200, 1000, 50, 600};

// Runs the script over the emulator in steps of 10 ms up to `until`.
std::array<Received, 2> run(LineEmulator& line, std::vector<Act> acts, int64_t until) {
  std::array<Received, 2> got;
  std::stable_sort(acts.begin(), acts.end(), [](const Act& a, const Act& b) { return a.at < b.at; });
  size_t next = 0;
  for (int64_t t = 0; t <= until; t += 10) {
    for (; next < acts.size() && acts[next].at <= t; ++next) {
      if (acts[next].letGo) line.letGo(acts[next].side, t);
      else line.written(acts[next].side, acts[next].bytes, t);
    }
    line.step(t);
    for (int side = 0; side < 2; ++side) {
      const std::string bytes = line.take(side, t);
      if (bytes.empty()) continue;
      got[side].arrivals[got[side].text.size()] = t;
      got[side].text += bytes;
    }
  }
  return got;
}

// The call of a client (A) and a server (B) as the two machines make it, answered at once.
std::vector<Act> modemCall() {
  return {{0, 1, "ATS0=0\r"}, {0, 0, "ATZ\r"}, {20, 0, "ATH\r"}, {40, 0, "ATDT5551234\r"}, {150, 1, "ATA\r"}};
}

// The modem's answers, table of calls: which words each side is told.
TEST(LineEmulator, ModemCallsAndTheirAnswers) {
  struct Case {
    const char* what;
    LineFault fault;
    std::vector<Act> extra;
    bool answer;  // B answers its ring
    std::string toCaller, toCalled;
    std::string notToCaller, notToCalled;
  };
  const Case cases[] = {
      {"answered", LineFault::None, {}, true, "OK\r\n\r\nOK\r\n\r\nCONNECT 9600\r\n", "OK\r\n\r\nRING\r\n\r\nCONNECT 9600\r\n",
       "BUSY", "NO CARRIER"},
      {"busy", LineFault::Busy, {}, true, "\r\nBUSY\r\n", "", "CONNECT", "RING"},
      {"not answered: the ring reaches nobody", LineFault::NoAnswer, {}, true, "\r\nNO ANSWER\r\n", "", "CONNECT", "RING"},
      {"rings nobody answers", LineFault::None, {}, false, "\r\nNO ANSWER\r\n", "\r\nRING\r\n\r\nRING\r\n", "CONNECT", "CONNECT"},
      {"the carrier fails after the answer", LineFault::NoCarrier, {}, true, "\r\nNO CARRIER\r\n",
       "\r\nRING\r\n\r\nNO CARRIER\r\n", "CONNECT", "CONNECT"},
      {"the caller hangs up: +++ after a pause, ATH",
       LineFault::None,
       {{1000, 0, "+++"}, {1300, 0, "ATH\r"}},
       true,
       "CONNECT 9600\r\n\r\nOK\r\n\r\nOK\r\n",
       "CONNECT 9600\r\n+++\r\nNO CARRIER\r\n",
       "ERROR",
       "BUSY"},
      {"the caller lets go of its device", LineFault::None, {{1000, 0, "", true}}, true, "CONNECT 9600\r\n",
       "CONNECT 9600\r\n\r\nNO CARRIER\r\n", "NO CARRIER", "BUSY"},
      {"a second dial during the call is busy", LineFault::None, {{600, 1, "+++"}, {800, 1, "ATDT1\r"}}, true,
       "CONNECT 9600\r\n+++", "\r\nOK\r\n\r\nBUSY\r\n", "NO CARRIER", "NO CARRIER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineEmulator line(LineMedium::Modem, c.fault, 7, kTiming);
    std::vector<Act> acts = modemCall();
    if (!c.answer) acts.pop_back();
    acts.insert(acts.end(), c.extra.begin(), c.extra.end());
    const auto got = run(line, acts, 2000);
    EXPECT_NE(got[0].text.find(c.toCaller), std::string::npos) << got[0].text;
    EXPECT_NE(got[1].text.find(c.toCalled), std::string::npos) << got[1].text;
    EXPECT_EQ(got[0].text.find(c.notToCaller), std::string::npos) << got[0].text;
    EXPECT_EQ(got[1].text.find(c.notToCalled), std::string::npos) << got[1].text;
  }
}

// Once connected the bytes pass both ways; "+++" inside a line is data, and the frames a server
// sends again into its modem after the call ended are not taken for commands (one holding "AT"
// included).
TEST(LineEmulator, DataPassesAndIsNeverACommand) {
  LineEmulator line(LineMedium::Modem, LineFault::None, 1, kTiming);
  std::vector<Act> acts = modemCall();
  acts.push_back({500, 0, "REQUEST 1+++2\r\n"});
  acts.push_back({600, 1, " 1PATTANA ATDT99\r\n"});
  acts.push_back({700, 0, "", true});
  acts.push_back({800, 1, " 1PATTANA ATDT99\r\n"});
  const auto got = run(line, acts, 2000);
  EXPECT_NE(got[1].text.find("REQUEST 1+++2\r\n"), std::string::npos) << got[1].text;
  EXPECT_NE(got[0].text.find(" 1PATTANA ATDT99\r\n"), std::string::npos);
  EXPECT_EQ(got[1].text.find("\r\nOK\r\n", got[1].text.find("REQUEST")), std::string::npos) << got[1].text;
  EXPECT_FALSE(line.connected());
  EXPECT_EQ(got[0].text.find("RING", got[0].text.find("PATTANA")), std::string::npos);
}

// The server's five frames to the caller on the cable, and the caller's acknowledgements.
std::vector<Act> cableTransfer() {
  std::vector<Act> acts{{0, 0, "RING\r\n"}, {10, 1, "ATA\r"}, {20, 0, "CONNECT\r\n"}};
  for (int i = 1; i <= 5; ++i) {
    acts.push_back({i * 100, 1, "FRAME" + std::to_string(i) + " ABCDEFGHIJKLMNOP\r\n"});
    acts.push_back({i * 100 + 50, 0, "OK" + std::to_string(i) + "\r\n"});
  }
  return acts;
}

std::string sent(int side) {
  std::string all;
  for (const Act& a : cableTransfer())
    if (a.side == side) all += a.bytes;
  return all;
}

// Lines of a text with their ends: CR LF, or a lone CR (the cable's "ATA").
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    lines.back() += text[i];
    const bool end = text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    if (end && i + 1 < text.size()) lines.emplace_back();
  }
  return lines;
}

// How the lines that arrived differ from those sent: true when as the fault makes it. The lines
// of the call begin after the first `first` lines (the cable's handshake).
using Difference = std::function<bool(const std::vector<std::string>& sent, const std::vector<std::string>& got,
                                      size_t first, const Received& arrivals)>;

// Each fault, over several seeds: it strikes once, on one of the first three lines of the call,
// the same way for the same seed, and leaves the other lines and the other way as they were sent.
TEST(LineEmulator, SeededFaultsStrikeOnceAndAlikeForASeed) {
  const Difference oneLineLess = [](const auto& s, const auto& g, size_t first, const Received&) {
    for (size_t gone = first; gone < first + 3; ++gone) {
      std::vector<std::string> expected = s;
      expected.erase(expected.begin() + static_cast<long>(gone));
      if (expected == g) return true;
    }
    return false;
  };
  const Difference oneLineLate = [](const auto& s, const auto& g, size_t first, const Received& r) {
    if (s != g) return false;
    for (size_t late = first; late < first + 3; ++late)
      if (r.when(g[late]) >= 600 && r.when(g[late - 1]) < 600) return true;
    return false;
  };
  const Difference oneByteChanged = [](const auto& s, const auto& g, size_t first, const Received&) {
    if (s.size() != g.size()) return false;
    int changed = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i].size() != g[i].size()) return false;
      for (size_t j = 0; j < s[i].size(); ++j)
        if (s[i][j] != g[i][j]) changed += i >= first && i < first + 3 && s[i][j] != '\r' && s[i][j] != '\n' ? 1 : 100;
    }
    return changed == 1;
  };
  const struct {
    LineFault fault;
    int side;  // the side whose arrivals change: 0 the caller, 1 the server
    Difference as;
  } cases[] = {
      {LineFault::Corrupt, 0, oneByteChanged}, {LineFault::DropLine, 0, oneLineLess}, {LineFault::Delay, 0, oneLineLate},
      {LineFault::DropOk, 1, oneLineLess},     {LineFault::LateOk, 1, oneLineLate},
  };
  for (const auto& c : cases) {
    std::set<std::string> outcomes;
    for (unsigned seed = 0; seed < 12; ++seed) {
      SCOPED_TRACE("fault " + std::to_string(static_cast<int>(c.fault)) + " seed " + std::to_string(seed));
      LineEmulator line(LineMedium::Cable, c.fault, seed, kTiming);
      const auto got = run(line, cableTransfer(), 2000);
      LineEmulator again(LineMedium::Cable, c.fault, seed, kTiming);
      EXPECT_EQ(run(again, cableTransfer(), 2000)[c.side].text, got[c.side].text);
      EXPECT_TRUE(line.faultStruck());
      const size_t first = c.side == 0 ? 1 : 2;  // "ATA"; "RING" and "CONNECT"
      EXPECT_TRUE(c.as(linesOf(sent(1 - c.side)), linesOf(got[c.side].text), first, got[c.side])) << got[c.side].text;
      EXPECT_EQ(got[1 - c.side].text, sent(c.side)) << "the other way is untouched";
      std::string outcome = got[c.side].text;
      for (const auto& [offset, t] : got[c.side].arrivals) outcome += " " + std::to_string(offset) + "@" + std::to_string(t);
      outcomes.insert(outcome);
    }
    EXPECT_GT(outcomes.size(), 1u) << "the seed chooses where the fault strikes";
  }
}

// The carrier lost and the silent line: nothing reaches the caller from a line of the call on,
// until a side lets go of its device; then the next call is sound. On the modems both sides are
// told "NO CARRIER".
TEST(LineEmulator, LostCarrierAndSilenceLastUntilTheCallEnds) {
  for (const LineFault fault : {LineFault::Carrier, LineFault::Silence}) {
    SCOPED_TRACE(static_cast<int>(fault));
    LineEmulator line(LineMedium::Cable, fault, 3, kTiming);
    std::vector<Act> acts = cableTransfer();
    acts.push_back({1000, 0, "", true});
    acts.push_back({1100, 0, "RING\r\n"});
    acts.push_back({1150, 1, "AGAIN1\r\nAGAIN2\r\nAGAIN3\r\nAGAIN4\r\n"});
    const auto got = run(line, acts, 2000);
    EXPECT_EQ(got[0].text.find("FRAME4"), std::string::npos) << got[0].text;
    EXPECT_NE(got[0].text.find("AGAIN1\r\nAGAIN2\r\nAGAIN3\r\nAGAIN4\r\n"), std::string::npos) << got[0].text;
  }
  LineEmulator line(LineMedium::Modem, LineFault::Carrier, 3, kTiming);
  std::vector<Act> acts = modemCall();
  for (int i = 1; i <= 4; ++i) acts.push_back({400 + i * 100, 1, "FRAME" + std::to_string(i) + "\r\n"});
  const auto got = run(line, acts, 2000);
  EXPECT_NE(got[0].text.find("\r\nNO CARRIER\r\n"), std::string::npos) << got[0].text;
  EXPECT_NE(got[1].text.find("\r\nNO CARRIER\r\n"), std::string::npos) << got[1].text;
  EXPECT_EQ(got[0].text.find("FRAME4"), std::string::npos) << got[0].text;
  EXPECT_FALSE(line.connected());
}

TEST(LineEmulator, FaultNames) {
  EXPECT_EQ(lineFault("late-ok"), LineFault::LateOk);
  EXPECT_EQ(lineFault("no-answer"), LineFault::NoAnswer);
  EXPECT_FALSE(lineFault("LATE-OK"));
  EXPECT_FALSE(lineFault(""));
}

}  // namespace
}  // namespace transfer
