// The reports a new installation ships with, printed over the demo yard's three weeks: each one
// prints, with its title, its figures and its totals, and nothing goes to the operator's error
// report.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/demo_yard.h"
#include "app/installation.h"
#include "app/workstation.h"
#include "reports/report_run.h"
#include "support/recording_surface.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

using xbase::julianFromYmd;

class ShippedReports : public ::testing::Test {
 protected:
  void SetUp() override {
    app::prepareInstallation(dir.file("yard"), {"ADMIN", "PW"}, clock, log);
    app::addDemoData(dir.file("yard"), clock, log);
    std::string problem;
    ASSERT_TRUE(station.load(dir.file("yard/kesto.ini"), problem)) << problem;
    station.registerRoutines();
  }
  // Prints the report over the whole demo period (or from a day of March) and every code; the
  // texts drawn, in order.
  std::vector<std::string> print(const std::string& code, int firstDayOfMarch = 0) {
    reports::ReportRun run(station.rt, station.access(), ui);
    EXPECT_TRUE(run.prepare(code, code)) << code << " " << said();
    reports::ReportRange range = run.form().defaults;
    if (run.form().dates) {
      range.fromDay = firstDayOfMarch ? julianFromYmd(2024, 3, firstDayOfMarch) : julianFromYmd(2024, 2, 20);
      range.toDay = julianFromYmd(2024, 3, 21);
    }
    surface = {};
    const reports::RunResult r = run.REPCREA(range, surface);
    EXPECT_EQ(r.outcome, reports::RunOutcome::Printed) << code << " " << said();
    EXPECT_GT(r.details, 0) << code;
    std::vector<std::string> texts;
    for (const auto& d : surface.drawn)
      if (d.kind == "text") texts.push_back(xbase::cp874ToUtf8(d.text));
    return texts;
  }
  std::string said() const { return ui.said.empty() ? std::string() : xbase::cp874ToUtf8(ui.said.back().text); }
  static bool has(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }

  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 3, 21, 9, 0, 0}};
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  app::Workstation station{clock, ui, sound};
  testsupport::RecordingSurface surface;
  std::ostringstream log;
};

TEST_F(ShippedReports, EachDailyListAndCodeListPrints) {
  const struct {
    const char* code;
    const char* title;
    const char* total;
  } cases[] = {
      {"TRN201", "รายงานรับซื้อเข้าประจำวัน", "รวมทั้งสิ้น"}, {"TRN202", "รายงานตักออกประจำวัน", "รวมทั้งสิ้น"},
      {"TRN203", "รายงานขายโอนประจำวัน", "รวมทั้งสิ้น"},     {"TRN204", "รายงานรับจ้างตากประจำวัน", "รวมทั้งสิ้น"},
      {"TRN205", "รายงานรับเทรวมประจำวัน", "รวมทั้งสิ้น"},    {"TRN206", "รายงานรับจ้างชั่งรถประจำวัน", "รวมทั้งสิ้น"},
      {"COD01", "รายชื่อผู้ขาย", "รวม "},                     {"COD02", "รายชื่อพ่อค้า", "รวม "},
      {"COD05", "รายการสินค้า", "รวม "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::vector<std::string> texts = print(c.code);
    EXPECT_TRUE(has(texts, c.title));
    EXPECT_TRUE(has(texts, c.total));
    EXPECT_FALSE(has(texts, "Error")) << texts.size();
    // A daily list subtotals each business day it prints.
    if (std::string(c.code).rfind("TRN", 0) == 0) EXPECT_TRUE(has(texts, "รวมวันที่ "));
  }
}

TEST_F(ShippedReports, TheMerchantStatementPrintsEachMerchantsMovementsAndBalance) {
  // From the demo's first day: its day records give the opening lines.
  const std::vector<std::string> texts = print("STA1", 1);
  for (const char* part : {"ใบแจ้งยอดบัญชีพ่อค้า", "ยอดยกมา", "รับซื้อเข้า", "ยอดคงเหลือ", "สรุปการรับซื้อเข้าตามสินค้า"})
    EXPECT_TRUE(has(texts, part)) << part;
  // Each of the demo's eight merchants starts on a page of its own.
  EXPECT_GE(surface.page, 8);
}

}  // namespace
