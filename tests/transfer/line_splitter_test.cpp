/*
 * Tests of LineSplitter, which collects bytes pushed in arbitrary pieces and yields ReceivedText
 * lines at its terminator. Lines beyond the length limit come out flagged overlong rather than
 * kept. The last two tests pass the split lines to readReceived, as a receiving side would.
 */
#include "transfer/line_splitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "sample_frames.h"
#include "transfer/frame_layout.h"
#include "transfer/frame_reader.h"
#include "transfer/frame_writer.h"

namespace transfer {
namespace {

using namespace transfer::test;

// Takes lines until next() yields nothing; any unterminated tail stays in the splitter.
std::vector<ReceivedText> drain(LineSplitter& splitter) {
  std::vector<ReceivedText> lines;
  while (std::optional<ReceivedText> line = splitter.next()) lines.push_back(*line);
  return lines;
}

TEST(LineSplitter, ReadsAsTheyArrive) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<std::string> lines;  // "#" stands for an overlong line
    size_t pending;
  };
  // A limit of ten: a ten-character line passes, eleven is overlong, and "#" in the expected lines
  // marks it.
  const std::string longest(10, 'x');
  const Case cases[] = {
      {"two lines in one read", {"OK\r\nOK\r\n"}, {"OK", "OK"}, 0},
      {"a line over three reads", {"<< C", "OK >>\r", "\n"}, {"<< COK >>"}, 0},
      {"a line and the start of the next", {"ab\r\ncd"}, {"ab"}, 2},
      {"an empty line", {"\r\n"}, {""}, 0},
      {"a lone LF ends nothing", {"a\nb\r\n"}, {"a\nb"}, 0},
      {"a line at the limit", {longest + "\r\n"}, {longest}, 0},
      {"a line one past the limit", {longest + "y\r\n", "ok\r\n"}, {"#", "ok"}, 0},
      {"a flood without an end, then one", {std::string(5000, 'z'), "\r", "\nok\r\n"}, {"#", "ok"}, 0},
      {"a CR split from its LF in a flood", {std::string(50, 'z') + "\r", "\n"}, {"#"}, 0},
  };
  for (const Case& c : cases) {
    // A fresh splitter per case, so no pending bytes carry over between cases.
    LineSplitter splitter(longest.size(), "\r\n");
    std::vector<std::string> got;
    for (const std::string& read : c.reads) {
      splitter.push(read);
      // Even during the 5000-byte flood at most the limit plus the two terminator bytes stay
      // pending, so excess bytes are dropped, not buffered.
      EXPECT_LE(splitter.pending(), longest.size() + 2) << c.what;
      for (const ReceivedText& line : drain(splitter)) got.push_back(line.overlong ? "#" : line.text);
    }
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(splitter.pending(), c.pending) << c.what;
  }
}

TEST(LineSplitter, ModemAnswersEndWithCarriageReturn) {
  // With "\r" alone as the terminator, "ATA" ends at its CR while "ATH", with no CR yet, stays
  // partial.
  LineSplitter splitter(64, "\r");
  splitter.push("ATA\rATH");
  const std::vector<ReceivedText> lines = drain(splitter);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "ATA");
  EXPECT_TRUE(splitter.hasPartialLine());
}

TEST(LineSplitter, TwoFramesInOneReadAreEachTaken) {
  const std::string first = writeFrame(sampleWeighing(2)).line, second = writeFrame(sampleDayRecord()).line;
  // A limit of longestFrame() lets every frame kind through whole.
  LineSplitter splitter(static_cast<size_t>(longestFrame()), "\r\n");
  splitter.push(first + "\r\n" + second + "\r\n" + std::string(kCompleted) + "\r\n");
  const RequestScope scope{"A001", false, day(1), day(31)};
  std::vector<ReceivedFrame::Kind> kinds;
  std::vector<int> frameKinds;
  for (const ReceivedText& line : drain(splitter)) {
    const ReceivedFrame frame = readReceived(line.text, line.overlong, scope);
    kinds.push_back(frame.kind);
    frameKinds.push_back(frame.record.kind);
  }
  using K = ReceivedFrame::Kind;
  EXPECT_EQ(kinds, (std::vector<K>{K::Record, K::Record, K::Status}));
  // The status line reads with record kind 0.
  EXPECT_EQ(frameKinds, (std::vector<int>{2, 10, 0}));
}

TEST(LineSplitter, ALineLongerThanAnyFrameIsAChecksumFailure) {
  LineSplitter splitter(static_cast<size_t>(longestFrame()), "\r\n");
  const std::string frame = writeFrame(sampleWeighing(1)).line;
  // Two frames joined by spaces exceed the longest frame, so the splitter flags the line overlong,
  // and the reader counts it a checksum failure.
  splitter.push(frame + std::string(3, ' ') + frame + "\r\n");
  const std::optional<ReceivedText> line = splitter.next();
  ASSERT_TRUE(line);
  EXPECT_EQ(readReceived(line->text, line->overlong, {"A001", false, day(1), day(31)}).kind,
            ReceivedFrame::Kind::ChecksumFailure);
}

}  // namespace
}  // namespace transfer
