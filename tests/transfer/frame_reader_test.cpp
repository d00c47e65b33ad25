/*
 * Table-driven tests of readReceived. Most cases start from a frame written by writeFrame, alter
 * some columns and recompute the checksum, so that only the rule under test can reject the line.
 * Each line is read against a RequestScope, and the test checks the resulting Kind; for faults it
 * also checks that the text names the offending value, field or length. The cases cover checksums,
 * kind numbers, frame lengths, dates, numeric columns, the merchant code and the date range. Two
 * more tests cover a narrower STAFF column being padded and the overlong flag.
 */
#include "transfer/frame_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "sample_frames.h"
#include "transfer/checksum.h"
#include "transfer/frame_writer.h"

namespace transfer {
namespace {

using namespace transfer::test;
using Kind = ReceivedFrame::Kind;

// The scope most cases read against: merchant A001 alone (the flag is false), over the days the
// date cases below show to be 01/01/2024 to 31/01/2024.
const RequestScope kA001January{"A001", false, day(1), day(31)};

// A refused write records a test failure carrying the writer's fault but does not stop the test,
// so later cases still run.
std::string written(const FrameRecord& record) {
  const WrittenFrame frame = writeFrame(record);
  EXPECT_TRUE(frame.ok()) << frame.fault;
  return frame.line;
}

// The frame's body with the columns from `column` (counted from 1) replaced, and a checksum
// that fits it again: what a sender whose record holds that would send.
std::string withColumns(const std::string& frame, int column, const std::string& replacement) {
  // Replacing replacement.size() characters with as many keeps the body's length, so the later
  // columns stay put; column 120 with six characters overwrites indices 119 to 124.
  std::string body = frame.substr(0, frame.size() - kChecksumColumns);
  body.replace(static_cast<size_t>(column - 1), replacement.size(), replacement);
  return body + checksumColumns(frameChecksum(body));
}

// Builds frames whose length differs from the written one but whose checksum still fits, so only
// the length rule can reject them.
std::string resummed(const std::string& body) { return body + checksumColumns(frameChecksum(body)); }
// Strips the trailing checksum columns, leaving the body that resummed expects.
std::string bodyOf(const std::string& frame) { return frame.substr(0, frame.size() - kChecksumColumns); }

// One reading case; line is built lazily because most lambdas capture the sample frames made
// inside the test.
struct Case {
  const char* what;
  std::function<std::string()> line;
  RequestScope scope;
  Kind expected;
  // An empty string matches any text, since find("") returns 0.
  std::string faultNames;  // a part of the fault's text
};

TEST(FrameReader, EveryReadingRule) {
  // The three frames the cases alter: a kind-1 weighing, a kind-7 document and the kind-10 day
  // record.
  const std::string weighingFrame = written(sampleWeighing(1));
  const std::string documentFrame = written(sampleDocument(7));
  const std::string dayFrame = written(sampleDayRecord());
  // The true flag lets any merchant code pass, as the all-merchants case shows with B002.
  const RequestScope everyone{"KESTO84", true, day(1), day(31)};
  // Length cases, worked: a weighing is 317 columns with its 6-column checksum, so its body is
  // 311, with STAFF from column 302. A body of 300 columns becomes 306 with the checksum and is
  // refused; 301 ends just before STAFF and is accepted; one extra column makes 318. The day
  // record is 267 long, so adding or removing a column gives 268 or 266, and the fault names the
  // whole length.
  const Case cases[] = {
      {"a sound weighing", [&] { return weighingFrame; }, kA001January, Kind::Record, ""},
      {"a sound day record", [&] { return dayFrame; }, kA001January, Kind::Record, ""},
      {"a status line carries no checksum", [] { return std::string(kCompleted); }, kA001January, Kind::Status, ""},
      {"a corrupted byte",
       [&] {
         std::string s = weighingFrame;
         // XOR with 0x04 moves the byte at column 61 (inside FMNAME) by 4, so the byte sum no
         // longer matches the stored checksum.
         s[60] = static_cast<char>(s[60] ^ 0x04);
         return s;
       },
       kA001January, Kind::ChecksumFailure, ""},
      {"too short for a checksum", [] { return std::string(" 1 ab"); }, kA001January, Kind::ChecksumFailure, ""},
      {"a checksum column that is not a number",
       [&] { return weighingFrame.substr(0, weighingFrame.size() - 6) + "  12x4"; }, kA001January,
       Kind::ChecksumFailure, ""},
      {"a line that is no frame", [] { return std::string("NO CARRIER"); }, kA001January, Kind::ChecksumFailure, ""},
      // Kinds.
      {"kind 11", [&] { return withColumns(weighingFrame, 1, "11"); }, kA001January, Kind::Fault, "\"11\""},
      {"kind 0", [&] { return withColumns(weighingFrame, 1, " 0"); }, kA001January, Kind::Fault, "\" 0\""},
      {"kind with a leading zero", [&] { return withColumns(weighingFrame, 1, "01"); }, kA001January, Kind::Fault, "\"01\""},
      {"a weighing sent as a deposit", [&] { return withColumns(weighingFrame, 1, " 7"); }, kA001January, Kind::Fault, ""},
      // Lengths: STAFF takes what is left, up to our width.
      {"a weighing one column short of STAFF",
       [&] { return resummed(bodyOf(weighingFrame).substr(0, 300)); }, kA001January, Kind::Fault, "306"},
      {"a weighing without STAFF", [&] { return resummed(bodyOf(weighingFrame).substr(0, 301)); }, kA001January,
       Kind::Record, ""},
      {"STAFF past our width", [&] { return resummed(bodyOf(weighingFrame) + "X"); }, kA001January, Kind::Fault, "318"},
      {"a day record one column long", [&] { return resummed(bodyOf(dayFrame) + " "); }, kA001January, Kind::Fault, "268"},
      {"a day record one column short", [&] { return resummed(bodyOf(dayFrame).substr(0, 260)); }, kA001January,
       Kind::Fault, "266"},
      // Dates.
      {"30 February", [&] { return withColumns(weighingFrame, 90, "30/02/2024"); }, kA001January, Kind::Fault, "DAYIN"},
      {"a one-digit day", [&] { return withColumns(weighingFrame, 90, "5/01/2024 "); }, kA001January, Kind::Fault, "DAYIN"},
      {"a two-digit year", [&] { return withColumns(weighingFrame, 100, "16/01/24  "); }, kA001January, Kind::Fault, "DAYOUT"},
      {"a blank DAYOUT", [&] { return withColumns(weighingFrame, 100, "          "); }, kA001January, Kind::Record, ""},
      {"DAYOUT as the table engine shows an empty date", [&] { return withColumns(weighingFrame, 100, "  /  /    "); },
       kA001January, Kind::Record, ""},
      {"a blank DAYIN is in no range", [&] { return withColumns(weighingFrame, 90, "          "); }, kA001January,
       Kind::Fault, "DAYIN"},
      // Numbers.
      {"WIN with a letter", [&] { return withColumns(weighingFrame, 120, " 25a40"); }, kA001January, Kind::Fault, "WIN"},
      {"WIN with decimals our field lacks", [&] { return withColumns(weighingFrame, 120, "2534.5"); }, kA001January,
       Kind::Fault, "WIN"},
      {"WIN blank", [&] { return withColumns(weighingFrame, 120, "      "); }, kA001January, Kind::Fault, "WIN"},
      {"WIN left-aligned", [&] { return withColumns(weighingFrame, 120, "25340 "); }, kA001January, Kind::Fault, "WIN"},
      {"WIN as asterisks", [&] { return withColumns(weighingFrame, 120, "******"); }, kA001January, Kind::Fault, "WIN"},
      {"PRICE with three decimals", [&] { return withColumns(weighingFrame, 132, "  4250.505"); }, kA001January,
       Kind::Fault, "PRICE"},
      {"PRICE with a plus sign", [&] { return withColumns(weighingFrame, 132, "  +4250.50"); }, kA001January,
       Kind::Fault, "PRICE"},
      {"AMOUNT of ten million without decimals", [&] { return withColumns(documentFrame, 134, "  10000000"); },
       kA001January, Kind::Record, ""},
      {"AMOUNT with two points", [&] { return withColumns(documentFrame, 134, "  1.500.75"); }, kA001January,
       Kind::Fault, "AMOUNT"},
      {"P_BEG too large for our field", [&] { return withColumns(dayFrame, 131, "999999999999"); }, kA001January,
       Kind::Fault, "P_BEG"},
      {"P_BEG with decimals in its whole columns", [&] { return withColumns(dayFrame, 131, "     1000.50"); },
       kA001January, Kind::Fault, "P_BEG"},
      {"Q_SK negative", [&] { return withColumns(dayFrame, 251, "   -12"); }, kA001January, Kind::Record, ""},
      // The merchant asked for, compared whole.
      {"another merchant's weighing", [&] { return withColumns(weighingFrame, 30, "B002      "); }, kA001January,
       Kind::Fault, "B002"},
      {"a code that begins with the one asked for", [&] { return withColumns(documentFrame, 9, "A0011     "); },
       kA001January, Kind::Fault, "A0011"},
      {"a day record of another merchant", [&] { return withColumns(dayFrame, 3, "A00       "); }, kA001January,
       Kind::Fault, "A00"},
      {"a seller's transfer sale, not the buyer's",
       [&] {
         // Written fresh, so its checksum fits.
         FrameRecord sale = sampleWeighing(3);
         sale.set("COMPANY", text("B002"));
         // FARMER holds the merchant asked for, yet the expected fault names B002, so the reader
         // judges this weighing by COMPANY.
         sale.set("FARMER", text("A001"));
         return written(sale);
       },
       kA001January, Kind::Fault, "B002"},
      {"any merchant for the all-merchants code", [&] { return withColumns(weighingFrame, 30, "B002      "); }, everyone,
       Kind::Record, ""},
      // The range asked for.
      {"the first day", [&] { return withColumns(documentFrame, 19, "01/01/2024"); }, kA001January, Kind::Record, ""},
      {"the last day", [&] { return withColumns(documentFrame, 19, "31/01/2024"); }, kA001January, Kind::Record, ""},
      {"the day before", [&] { return withColumns(documentFrame, 19, "31/12/2023"); }, kA001January, Kind::Fault, "DATE"},
      {"the day after", [&] { return withColumns(dayFrame, 13, "01/02/2024"); }, everyone, Kind::Fault, "DATE"},
      {"a weighing out in range but in before it", [&] { return withColumns(weighingFrame, 90, "31/12/2023"); },
       kA001January, Kind::Fault, "DAYIN"},
  };
  for (const Case& c : cases) {
    // Every table line is read as not overlong; the overlong flag is tested separately below.
    const ReceivedFrame frame = readReceived(c.line(), false, c.scope);
    EXPECT_EQ(frame.kind, c.expected) << c.what << ": " << frame.text;
    if (c.expected == Kind::Fault) {
      // The fault text must contain the case's fragment and the Thai prefix that each fault in the
      // table carries.
      EXPECT_NE(frame.text.find(c.faultNames), std::string::npos) << c.what << ": " << frame.text;
      EXPECT_NE(frame.text.find(common::thai("ข้อมูลระบบ ")), std::string::npos) << c.what << ": " << frame.text;
    }
  }
}

TEST(FrameReader, AnOlderSendersNarrowerStaffIsPaddedToOurs) {
  // The document's first 143 columns end with AMOUNT, so appending a 4-column STAFF makes a
  // shorter frame. The reader accepts it and pads STAFF with spaces to its 10 columns.
  const std::string frame = resummed(bodyOf(written(sampleDocument(9))).substr(0, 143) + "OP01");
  const ReceivedFrame read = readReceived(frame, false, kA001January);
  ASSERT_EQ(read.kind, Kind::Record) << read.text;
  EXPECT_EQ(read.record.field("STAFF").asText(), "OP01      ");
  EXPECT_EQ(read.record.field("AMOUNT").asNumber(), 1500.75);
}

TEST(FrameReader, AnOverlongLineIsAChecksumFailure) {
  // The overlong flag alone decides here: even an empty text read with it set is a checksum
  // failure.
  EXPECT_EQ(readReceived("", true, kA001January).kind, Kind::ChecksumFailure);
}

}  // namespace
}  // namespace transfer
