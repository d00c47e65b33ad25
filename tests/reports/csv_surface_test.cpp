#include "reports/csv_surface.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fault_hook.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

using reports::CsvSurface;
using xbase::utf8ToCp874;

const common::PageFont kFont{"EucrosiaUPC", 8};
const std::string kBom = "\xEF\xBB\xBF";

TEST(CsvCell, FiguresBecomePlainNumbersAndOtherTextsStayText) {
  struct Case {
    const char* printed;
    const char* cell;
  } cases[] = {
      {"42,750.00", "42750.00"},
      {"9,800", "9800"},
      {"-50,000.00", "-50000.00"},
      {"1,234,567.5", "1234567.5"},
      {"1.50", "1.50"},
      {"0.00", "0.00"},
      {"000123", "000123"},       // a ticket number: no comma, no point
      {"1500", "1500"},
      {"12,34", "\"12,34\""},     // not grouped by threes
      {"1234,567", "\"1234,567\""},
      {"1,234.", "\"1,234.\""},
      {"01/03/2567", "01/03/2567"},
      {"18:00", "18:00"},
      {"1.2.3", "1.2.3"},
      {"-", "-"},
      {"", ""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"A, B", "\"A, B\""},
  };
  for (const Case& c : cases) EXPECT_EQ(reports::csvCell(c.printed), c.cell) << c.printed;
  EXPECT_EQ(reports::csvCell(utf8ToCp874("นายสมชาย ใจดี")), "นายสมชาย ใจดี");
}

class CsvSurfaceTest : public ::testing::Test {
 protected:
  std::string csv() const { return testsupport::readFile(file); }
  testsupport::TempDir dir;
  std::string file = dir.file("list.csv");
};

// Texts at one height are one row, in the order of their positions whatever order they were
// drawn in; empty texts keep their cells; a line of empty texts and rules make no row; pages
// follow each other.
TEST_F(CsvSurfaceTest, RowsOfPrintedLinesCellsInPositionOrder) {
  CsvSurface page(file);
  page.text(900, 100, "9,800", kFont, common::TextAlign::Right);
  page.text(100, 100, "000123", kFont, common::TextAlign::Left);
  page.text(500, 100, utf8ToCp874("สมชาย"), kFont, common::TextAlign::Left);
  page.text(600, 100, "", kFont, common::TextAlign::Left);
  page.text(100, 50, utf8ToCp874("รายงาน"), kFont, common::TextAlign::Center);
  page.line(0, 120, 1000, 120, {});
  page.text(100, 150, "", kFont, common::TextAlign::Left);
  page.text(500, 150, "", kFont, common::TextAlign::Left);
  page.text(100, 200, "000124", kFont, common::TextAlign::Left);
  page.text(600, 200, "", kFont, common::TextAlign::Left);
  page.text(500, 200, "", kFont, common::TextAlign::Left);
  page.text(900, 200, "42,750.00", kFont, common::TextAlign::Right);
  page.newPage();
  page.text(900, 50, "52,550.00", kFont, common::TextAlign::Right);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(page.finish()) << page.errorText();
  EXPECT_EQ(csv(), kBom + "รายงาน\r\n000123,สมชาย,,9800\r\n000124,,,42750.00\r\n52550.00\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// What is drawn while suppressed (a repeated page header, a page footer) is not written.
TEST_F(CsvSurfaceTest, SuppressedLinesAreLeftOut) {
  CsvSurface page(file);
  for (int p = 1; p <= 2; ++p) {
    page.setSuppressed(p > 1);
    page.text(100, 10, "Daily list", kFont, common::TextAlign::Left);
    page.setSuppressed(false);
    page.text(100, 100, std::to_string(p) + ".00", kFont, common::TextAlign::Left);
    page.setSuppressed(true);
    page.text(100, 900, "Page " + std::to_string(p), kFont, common::TextAlign::Left);
    page.setSuppressed(false);
    page.newPage();
  }
  ASSERT_TRUE(page.finish()) << page.errorText();
  EXPECT_EQ(csv(), kBom + "Daily list\r\n1.00\r\n2.00\r\n");
}

// A write that fails (a full disk, a failing drive) or a surface never finished leaves no file
// and no temporary one; an older file of the name stays as it was.
TEST_F(CsvSurfaceTest, AFailedOrUnfinishedFileLeavesNothing) {
  struct Case {
    platform::IoOp op;
    platform::IoFault fault;
    int nth;
  } cases[] = {
      {platform::IoOp::Write, platform::IoFault::NoSpace, 1},
      {platform::IoOp::Write, platform::IoFault::ShortWrite, 2},
      {platform::IoOp::Sync, platform::IoFault::IoError, 1},
      {platform::IoOp::Rename, platform::IoFault::NoSpace, 1},
  };
  testsupport::writeFile(file, "older");
  for (const Case& c : cases) {
    platform::FailNth failing(c.op, c.nth, c.fault, "list.csv", true);
    platform::ScopedFaultHook installed(failing);
    CsvSurface page(file);
    page.text(100, 100, "1,000.00", kFont, common::TextAlign::Left);
    page.newPage();
    page.text(100, 100, "2,000.00", kFont, common::TextAlign::Left);
    EXPECT_FALSE(page.finish()) << static_cast<int>(c.op);
    EXPECT_TRUE(failing.fired());
    EXPECT_NE(page.errorText().find(file), std::string::npos) << page.errorText();
    EXPECT_EQ(csv(), "older");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
  {
    CsvSurface page(file);
    page.text(100, 100, "1,000.00", kFont, common::TextAlign::Left);
    page.newPage();
  }
  EXPECT_EQ(csv(), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
