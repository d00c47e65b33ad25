/*
 * Tests of writeFrame: each field's fixed columns for every kind, each kind's total length, and
 * the trailing six-column sum of unsigned bytes. Further tests cover how money fits ten columns
 * and when it is refused, and round trips through readReceived for amounts, blank dates and Thai
 * text.
 */
#include "transfer/frame_writer.h"

#include <gtest/gtest.h>

#include "sample_frames.h"
#include "transfer/checksum.h"
#include "transfer/frame_reader.h"

namespace transfer {
namespace {

using namespace transfer::test;

// Sums bytes as unsigned char, so the Thai code-page bytes add 128 to 255 rather than negative
// values; this is the test's own reference for the checksum.
long byteSum(const std::string& s) {
  long sum = 0;
  for (unsigned char c : s) sum += c;
  return sum;
}

// The columns of the line protocol, counted from 1 as the other installations count them.
struct ColumnCase {
  const char* what;
  // A plain function pointer, so sampleDayRecord and the two adapters below fit alongside each
  // other.
  FrameRecord (*record)();
  int column;
  std::string expected;
};

// Argument-free wrappers so the sample builders fit the ColumnCase function pointer.
FrameRecord weighing() { return sampleWeighing(3); }
FrameRecord document() { return sampleDocument(8); }

TEST(FrameWriter, EachFieldStandsAtItsColumns) {
  // FMNAME is 40 columns. Each Thai character takes one byte here (see the checksum test of "ก"),
  // so the encoded name is padded with spaces up to 40 bytes.
  const std::string fmname = common::thai("นายสมชาย ใจดี") + std::string(40 - common::thai("นายสมชาย ใจดี").size(), ' ');
  // Weighing fields sit back to back, for example WIN at 120 six wide, so WOUT starts at 126.
  // Day-record money takes twelve columns, and the P_ fields are shown whole.
  const ColumnCase cases[] = {
      {"weighing kind", weighing, 1, " 3"},
      {"STAT", weighing, 3, "2"},
      {"TRUCK", weighing, 4, "80-1234             "},
      {"TICKET", weighing, 24, "000123"},
      {"COMPANY", weighing, 30, "A001      "},
      {"FARMER", weighing, 40, "F77       "},
      {"FMNAME (Thai, code page 874)", weighing, 50, fmname},
      {"DAYIN", weighing, 90, "15/01/2024"},
      {"DAYOUT", weighing, 100, "16/01/2024"},
      {"TMIN", weighing, 110, "08:05"},
      {"TMOUT", weighing, 115, "17:30"},
      {"WIN", weighing, 120, " 25340"},
      {"WOUT", weighing, 126, "  9120"},
      {"PRICE", weighing, 132, "   4250.50"},
      {"REMARK1", weighing, 142, "R1" + std::string(38, ' ')},
      {"REMARK2", weighing, 182, "R2" + std::string(38, ' ')},
      {"REMARK3", weighing, 222, "R3" + std::string(38, ' ')},
      {"ADJ_W", weighing, 262, "      -120"},
      {"ADJ_M", weighing, 272, "     35.25"},
      {"MOVE", weighing, 282, "    150.00"},
      {"SCALE", weighing, 292, "     20.00"},
      {"weighing STAFF", weighing, 302, "OPER01    "},
      {"document kind", document, 1, " 8"},
      {"document TICKET", document, 3, "000045"},
      {"document COMPANY", document, 9, "A001      "},
      {"document DATE", document, 19, "15/01/2024"},
      {"document TIME", document, 29, "10:15"},
      {"document REMARK1", document, 34, "DEPOSIT" + std::string(43, ' ')},
      {"document REMARK2", document, 84, "CASH" + std::string(46, ' ')},
      {"AMOUNT", document, 134, "   1500.75"},
      {"document STAFF", document, 144, "OPER01    "},
      {"day record kind", sampleDayRecord, 1, "10"},
      {"CODE", sampleDayRecord, 3, "A001      "},
      {"day record DATE", sampleDayRecord, 13, "15/01/2024"},
      {"M_BEG", sampleDayRecord, 23, "    -1000.50"},
      {"M_IN", sampleDayRecord, 35, "     -889.39"},
      {"M_INT", sampleDayRecord, 119, "     -111.62"},
      {"P_BEG (whole)", sampleDayRecord, 131, "        1000"},
      {"P_IN", sampleDayRecord, 143, "        2000"},
      {"P_ADJ", sampleDayRecord, 191, "        6000"},
      {"Q_W1", sampleDayRecord, 203, "     1"},
      {"Q_SK", sampleDayRecord, 251, "     9"},
      {"day record TIME", sampleDayRecord, 257, "18:00"},
  };
  for (const ColumnCase& c : cases) {
    const WrittenFrame frame = writeFrame(c.record());
    ASSERT_TRUE(frame.ok()) << c.what << ": " << frame.fault;
    // Columns count from 1, so column 1 is index 0; the expected text's size fixes the width
    // checked.
    EXPECT_EQ(frame.line.substr(static_cast<size_t>(c.column - 1), c.expected.size()), c.expected) << c.what;
  }
}

TEST(FrameWriter, EachKindHasItsLengthAndEndsInTheUnsignedByteSum) {
  struct Case {
    int kind;
    FrameRecord record;
    size_t length;  // checksum included
  };
  // Lengths include the checksum: 317 for weighings 1 to 6, 159 for documents 7 to 9, 267 for the
  // day record.
  const Case cases[] = {{1, sampleWeighing(1), 317}, {2, sampleWeighing(2), 317}, {3, sampleWeighing(3), 317},
                        {4, sampleWeighing(4), 317}, {5, sampleWeighing(5), 317}, {6, sampleWeighing(6), 317},
                        {7, sampleDocument(7), 159}, {8, sampleDocument(8), 159}, {9, sampleDocument(9), 159},
                        {10, sampleDayRecord(), 267}};
  for (const Case& c : cases) {
    const WrittenFrame frame = writeFrame(c.record);
    ASSERT_TRUE(frame.ok()) << c.kind;
    EXPECT_EQ(frame.line.size(), c.length) << c.kind;
    // The kind fills the first two columns right-aligned, so 3 is " 3" and 10 is "10".
    EXPECT_EQ(frame.line.substr(0, 2), (c.kind < 10 ? " " : "") + std::to_string(c.kind));
    const std::string body = frame.line.substr(0, c.length - 6);
    char expected[32];
    // The checksum is the body's byte sum right-aligned in six columns, as %6ld prints it.
    std::snprintf(expected, sizeof expected, "%6ld", byteSum(body));
    EXPECT_EQ(frame.line.substr(c.length - 6), expected) << c.kind;
  }
  // Thai bytes count from 161 up: a sum of signed characters would be smaller.
  EXPECT_EQ(frameChecksum(common::thai("ก")), 161);
}

TEST(FrameWriter, AmountsInTenColumns) {
  struct Case {
    double amount;
    const char* columns;  // nullptr: refused
  };
  // Amounts must fit ten columns without losing value. 9999999.99 fits with two decimals.
  // 10000000.00 would need eleven columns, so it is shown whole, and 12345678.90 drops its
  // trailing zero. 12345678.91 would lose its last digit, and -9999999.99 needs eleven columns, so
  // both are refused.
  const Case cases[] = {
      {9999999.99, "9999999.99"},   // the largest that keeps its two decimals
      {10000000.00, "  10000000"},  // exact without decimals
      {12345678.90, "12345678.9"},  // exact with one
      {-999999.99, "-999999.99"},
      {0, "      0.00"},
      {12345678.91, nullptr},  // would lose a satang
      {-9999999.99, nullptr},
      {12345678901.0, nullptr},
  };
  for (const Case& c : cases) {
    const WrittenFrame frame = writeFrame(sampleDocument(7, c.amount));
    if (!c.columns) {
      EXPECT_FALSE(frame.ok()) << c.amount;
      EXPECT_TRUE(frame.line.empty());
      // The fault names the record by kind label, ticket and date, then the field, and never shows
      // an asterisk overflow.
      EXPECT_NE(frame.fault.find("MONEY1 TICKET 000045 DATE 15/01/2024: AMOUNT"), std::string::npos) << frame.fault;
      EXPECT_EQ(frame.fault.find('*'), std::string::npos) << frame.fault;
      continue;
    }
    ASSERT_TRUE(frame.ok()) << c.amount << ": " << frame.fault;
    // Index 133 is column 134, where AMOUNT starts in a document.
    EXPECT_EQ(frame.line.substr(133, 10), c.columns) << c.amount;
    // What the writer sends, the reader takes back unchanged, the operator code after it too.
    const ReceivedFrame back = readReceived(frame.line, false, {"A001", false, day(1), day(31)});
    ASSERT_EQ(back.kind, ReceivedFrame::Kind::Record) << c.amount << ": " << back.text;
    EXPECT_EQ(back.record.field("AMOUNT").asNumber(), c.amount);
    EXPECT_EQ(back.record.field("STAFF").asText(), "OPER01    ");
    // Comparing the whole record shows that reading undoes writing for every field of the
    // document, not just AMOUNT.
    EXPECT_EQ(back.record, sampleDocument(7, c.amount));
  }
}

TEST(FrameWriter, BlankDatesAndThaiTextComeBackAsSent) {
  FrameRecord record = sampleWeighing(1);
  // A record may carry the empty date, which the writer must show rather than refuse.
  record.set("DAYOUT", xbase::Value::date(xbase::kEmptyDate));  // a ticket still waiting for its second weight
  record.set("STAT", text("1"));
  record.set("REMARK3", xbase::Value::text(common::thai("ข้าวเปลือกหอมมะลิ ความชื้น 15%")));
  const WrittenFrame frame = writeFrame(record);
  ASSERT_TRUE(frame.ok());
  // Index 99 is DAYOUT's column 100; the empty date is written as slashes between blanks, and the
  // reader maps that back to kEmptyDate.
  EXPECT_EQ(frame.line.substr(99, 10), "  /  /    ");
  const ReceivedFrame back = readReceived(frame.line, false, {"A001", false, day(1), day(31)});
  ASSERT_EQ(back.kind, ReceivedFrame::Kind::Record) << back.text;
  EXPECT_EQ(back.record.field("DAYOUT").asDate(), xbase::kEmptyDate);
  EXPECT_EQ(back.record, record);
}

}  // namespace
}  // namespace transfer
