#include "storage/audit_print.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/thai_text.h"
#include "storage/catalogue.h"
#include "support/recording_surface.h"
#include "support/yard_fixture.h"
#include "xbase/date.h"

namespace {

using namespace xbase;
using common::thai;
using Drawn = testsupport::RecordingSurface::Drawn;

// An audit table of `count` entries a day from 30 December 2023, the first a changed weigh-in;
// the second is by the employee secondStaff.
class AuditPrintTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  void make(int count, const char* secondStaff = "ADMIN") {
    DbfTable::create(dir.file("audit.dbf"), storage::findTable("AUDIT")->fields);
    ASSERT_TRUE(access.OPEN(".\\", "Audit", "DTOS(DATE)+TIME", false, "AUDIT", "Audit", "AUDIT"));
    WorkArea& a = *ws.find("AUDIT");
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(a.append());
      a.put("DATE", Value::date(julianFromYmd(2023, 12, 30) + i));
      a.put("TIME", Value::text("09:15:30"));
      a.put("TICKET", Value::text("1-000123"));
      a.put("STAFF", Value::text(i == 1 ? secondStaff : "ADMIN"));
      a.put("DESCRIP", Value::text(thai("น้ำหนักชั่งเข้า")));
      a.put("OLDDATA", Value::text("12500"));
      a.put("NEWDATA", Value::text("12350"));
    }
    a.commit(Durability::Deferred);
    a.unlock();
  }
  int print(JulianDay from, JulianDay to) {
    return storage::AUDITREP(*ws.find("AUDIT"), {from, to}, common::printFonts(rt, page.dpi()),
                             julianFromYmd(2024, 3, 1), "09:00", page);
  }
  std::vector<Drawn> texts(int onPage) const {
    std::vector<Drawn> out;
    for (const Drawn& d : page.drawn)
      if (d.kind == "text" && d.page == onPage) out.push_back(d);
    return out;
  }
  bool shows(int onPage, const std::string& text) const {
    const auto t = texts(onPage);
    return std::any_of(t.begin(), t.end(), [&](const Drawn& d) { return d.text == text; });
  }
  testsupport::RecordingSurface page;
};

// The title with the range, the header with the time of printing, the headings and the cells of
// the entries of the range only; the table in 8-point text (the default -10 x print factor 2.0).
TEST_F(AuditPrintTest, OnePageWithTitleRangeAndCells) {
  make(5);  // 30 Dec .. 3 Jan
  EXPECT_EQ(print(julianFromYmd(2024, 1, 1), julianFromYmd(2024, 1, 2)), 2);
  EXPECT_EQ(page.page, 1);
  EXPECT_TRUE(shows(1, thai("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ 01/01/2024 ถึง 02/01/2024")));
  EXPECT_TRUE(shows(1, thai("วันที่ 01/03/2024 , 09:00")));
  EXPECT_TRUE(shows(1, thai("หน้า 1")));
  for (const char* heading : {"วันที่", "เวลา", "ลำดับเข้า", "พนักงาน", "รายการ", "ข้อมูลเดิม", "ข้อมูลใหม่"})
    EXPECT_TRUE(shows(1, thai(heading))) << heading;
  for (const char* cell : {"01/01/2024", "02/01/2024", "09:15", "1-000123", "ADMIN", "12500", "12350"})
    EXPECT_TRUE(shows(1, cell)) << cell;
  EXPECT_FALSE(shows(1, "31/12/2023"));
  EXPECT_FALSE(shows(1, "03/01/2024"));
  for (const Drawn& d : texts(1))
    if (d.text == "12500") EXPECT_DOUBLE_EQ(d.font.height, 8.0);
  // Cell borders: lines are drawn, none outside the margins (0.2 inch, 1 inch at the bottom).
  int lines = 0;
  for (const Drawn& d : page.drawn) {
    if (d.kind != "line") continue;
    ++lines;
    EXPECT_GE(std::min(d.x, d.x2), 0.2 * page.dpi() - 1e-6);
    EXPECT_LE(std::max(d.x, d.x2), page.pageWidth() - 0.2 * page.dpi() + 1e-6);
    EXPECT_LE(std::max(d.y, d.y2), page.pageHeight() - 1.0 * page.dpi() + 1e-6);
  }
  EXPECT_GT(lines, 0);
}

// A long range goes on over pages, each with its header, headings and page number; the title
// only on the first.
TEST_F(AuditPrintTest, PagesCarryHeaderHeadingsAndNumber) {
  make(200);
  EXPECT_EQ(print(julianFromYmd(2023, 12, 30), julianFromYmd(2024, 12, 31)), 200);
  ASSERT_GE(page.page, 2);
  for (int p = 1; p <= page.page; ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(shows(p, thai("วันที่ 01/03/2024 , 09:00")));
    EXPECT_TRUE(shows(p, thai("ลำดับเข้า")));
    EXPECT_TRUE(shows(p, thai("หน้า ") + std::to_string(p)));
  }
  EXPECT_FALSE(shows(2, thai("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ 30/12/2023 ถึง 31/12/2024")));
  long cells = 0;
  for (const Drawn& d : page.drawn) cells += d.text == "12350";
  EXPECT_EQ(cells, 200);
}

// A face whose capitals are wider than its digits and whose Thai marks stack above the top of
// a line and below its height, as the printers' Thai faces do.
class ThaiFaceSurface : public testsupport::RecordingSurface {
 public:
  static constexpr common::TextReach kReach{12, 60};
  double textWidth(const std::string& t, const common::PageFont& f) const override {
    double width = 0;
    for (char c : t) width += (c >= 'A' && c <= 'Z' ? 0.8 : 0.5) * f.height * dpi() / 72.0;
    return width;
  }
  common::TextReach textReach(const common::PageFont&) const override { return kReach; }
};

// Each cell's text, its stacked marks included, stays between the rules of its row, and an
// employee code of capitals fills its column whole.
TEST_F(AuditPrintTest, CellsHoldThaiMarksAndCapitals) {
  make(3, "ACCOUNTS");
  ThaiFaceSurface face;
  storage::AUDITREP(*ws.find("AUDIT"), {julianFromYmd(2023, 12, 30), julianFromYmd(2024, 1, 1)},
                    common::printFonts(rt, face.dpi()), julianFromYmd(2024, 3, 1), "09:00", face);
  std::vector<double> rules;
  for (const Drawn& d : face.drawn)
    if (d.kind == "line" && d.y == d.y2) rules.push_back(d.y);
  std::sort(rules.begin(), rules.end());
  ASSERT_GE(rules.size(), 5u);  // the headings' row and three entries
  int cells = 0;
  bool wholeCode = false;
  for (const Drawn& d : face.drawn) {
    if (d.kind != "text" || d.y < rules.front() || d.y > rules.back()) continue;
    ++cells;
    wholeCode = wholeCode || d.text == "ACCOUNTS";
    const double above = *(std::upper_bound(rules.begin(), rules.end(), d.y) - 1);
    const double below = *std::upper_bound(rules.begin(), rules.end(), d.y);
    EXPECT_GE(d.y - ThaiFaceSurface::kReach.above, above) << d.text;
    EXPECT_LE(d.y + ThaiFaceSurface::kReach.below, below) << d.text;
  }
  EXPECT_EQ(cells, 4 * 7);
  EXPECT_TRUE(wholeCode);
}

}  // namespace
