// The closings commands run by themselves: a long period in spans one closing takes, and the
// closing a report waits for.
#include "accounts/closing_spans.h"

#include <gtest/gtest.h>

#include "app/workstation.h"
#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace {

using xbase::JulianDay;
using xbase::Value;

JulianDay day(int month, int d) { return xbase::julianFromYmd(2024, month, d); }

// A yard on 1 March 2024 with the tables the closing reads, the configuration's defaults, and
// a merchant with an opening balance on New Year's Day.
class ClosingSpansTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  ClosingSpansTest() {
    common::registerProgramFunctions(rt, station.services());
    station.declareDefaults(app::kBookingGlobals);
    rt.vars().declarePublic("CNEEDCALC") = Value::logical(false);
    rt.vars().assign("CLASTAC", Value::date(day(1, 1)));
    for (const char* t : {"COMPANY", "STATUS", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6", "MONEY1",
                          "MONEY2", "STOCK"})
      xbase::DbfTable::create(dir.file(platform::asciiLower(t) + ".dbf"), storage::findTable(t)->fields);
    xbase::Workspace other;
    xbase::WorkArea& a = other.area(1);
    a.use(dir.file("status.dbf"), xbase::OpenMode::Exclusive);
    a.append();
    a.put("DATE", Value::date(day(1, 1)));
    a.put("CODE", Value::text("M01"));
    a.put("M_BEG", Value::number(1000));
  }
  storage::ClosingLock lock{dir.path()};
  accounts::ClosingContext context{rt, access, ui, lock, [](JulianDay) { return true; }, {}, {}, "CLERK", "yard"};
  std::vector<std::pair<JulianDay, JulianDay>> closed;
  std::function<void(const accounts::ClosingResult&)> tell = [this](const accounts::ClosingResult& r) {
    closed.emplace_back(r.first, r.last);
  };
};

// 131 days close as three closings, each from the last day of the one before (that day's
// openings are the carry of the closing before it), none longer than 60 days.
TEST_F(ClosingSpansTest, ALongPeriodClosesInSpans) {
  const accounts::ClosingResult r = accounts::closeInSpans(context, day(1, 1), day(5, 10), tell);
  ASSERT_TRUE(r.done) << r.problem;
  const std::vector<std::pair<JulianDay, JulianDay>> expected = {
      {day(1, 1), day(2, 29)}, {day(2, 29), day(4, 28)}, {day(4, 28), day(5, 10)}};
  EXPECT_EQ(closed, expected);
  EXPECT_EQ(r.last, day(5, 10));
}

// A report waits for a closing when something was booked since the last one or when the next
// closing starts before today's business day; not otherwise.
TEST_F(ClosingSpansTest, WhenAReportWaitsForAClosing) {
  struct Case {
    bool booked;
    JulianDay active;
    bool pending;
  } cases[] = {{false, day(3, 1), false}, {true, day(3, 1), true}, {false, day(2, 29), true}, {true, day(2, 1), true}};
  for (const Case& c : cases) {
    rt.vars().assign("CNEEDCALC", Value::logical(c.booked));
    rt.vars().assign("CLASTAC", Value::date(c.active));
    EXPECT_EQ(accounts::closingPending(rt, lock), c.pending) << c.booked << " " << xbase::dateToText(c.active);
  }
}

// Before a report: the pending closing runs up to today in spans, and then nothing is pending;
// a start that is not known prints no report (its figures would be stale), the operator told why.
TEST_F(ClosingSpansTest, BeforeAReport) {
  ASSERT_TRUE(accounts::closeBeforeReport(context, tell));
  const std::vector<std::pair<JulianDay, JulianDay>> expected = {{day(1, 1), day(2, 29)}, {day(2, 29), day(3, 1)}};
  EXPECT_EQ(closed, expected);
  EXPECT_FALSE(accounts::closingPending(rt, lock));
  closed.clear();
  EXPECT_TRUE(accounts::closeBeforeReport(context, tell));
  EXPECT_TRUE(closed.empty());

  testsupport::writeFile(dir.file("recalc.day"), "damaged\n");
  ui.said.clear();
  EXPECT_FALSE(accounts::closeBeforeReport(context, tell));
  EXPECT_TRUE(closed.empty());
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_NE(ui.said[0].text.find("recalc.day"), std::string::npos) << xbase::cp874ToUtf8(ui.said[0].text);
}

}  // namespace
