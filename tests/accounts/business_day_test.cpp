/*
 * Tests the business-day rules. businessDay moves a date and time past the cut-off to the next
 * day, and startKey and stopKey build the date-time bounds of a business day. DAYLOCK and
 * beforeLockDate apply the lock date held in CLOCKAC. cutOffTime reads CCUTTM, and closingSettings
 * gives the same value. The fixture provides runtime variables and a UI that records each message
 * it is asked to show.
 */
#include "accounts/business_day.h"

#include <gtest/gtest.h>

#include "accounts/closing_terms.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;

TEST(BusinessDay, CutOffTimes) {
  const JulianDay mar1 = julianFromYmd(2024, 3, 1), mar2 = julianFromYmd(2024, 3, 2);
  EXPECT_EQ(accounts::businessDay(mar1, "18:00", "18:00"), mar1);
  // One minute past the 18:00 cut-off on 1 March belongs to 2 March's business day.
  EXPECT_EQ(accounts::businessDay(mar1, "18:01", "18:00"), mar2);
  EXPECT_EQ(accounts::businessDay(mar1, "18:00:30", "18:00"), mar1);  // equal over the cut-off's length
  EXPECT_EQ(accounts::businessDay(mar1, "18:01:00", "18:00"), mar2);
  EXPECT_EQ(accounts::businessDay(mar1, "23:59", "24:00"), mar1);
  // 2024 is a leap year, so the day after 28 February is 29 February, not 1 March.
  EXPECT_EQ(accounts::businessDay(julianFromYmd(2024, 2, 28), "20:00", "18:00"), julianFromYmd(2024, 2, 29));
  struct Case {
    const char* cutOff;
    const char* start;
    const char* stop;
  } cases[] = {
      {"18:00", "2024030118:01", "2024030218:00"},
      {"18:05", "2024030118:06", "2024030218:05"},
      {"23:59", "2024030124:00", "2024030223:59"},
      {"24:00", "2024030200:00", "2024030224:00"},
  };
  // A business day starts one minute after the cut-off on the previous date and stops at the
  // cut-off on its own date. With an 18:00 cut-off, 2 March runs from 2024030118:01 to
  // 2024030218:00; with a 24:00 cut-off, it starts at 00:00 on the day itself.
  for (const auto& c : cases) {
    EXPECT_EQ(accounts::startKey(mar2, c.cutOff), c.start) << c.cutOff;
    EXPECT_EQ(accounts::stopKey(mar2, c.cutOff), c.stop) << c.cutOff;
  }
}

TEST(BusinessDay, LockDateAndStoredExpressions) {
  testsupport::YardFixture f;
  f.rt.vars().declarePublic("CLOCKAC") = Value::date(julianFromYmd(2024, 3, 1));
  f.rt.vars().declarePublic("CCUTTM") = Value::text("18:00");
  // 28 February lies before the 1 March lock, so DAYLOCK refuses it and shows the one message
  // checked below. The lock date itself passes without a message.
  EXPECT_FALSE(accounts::DAYLOCK(f.rt, f.ui, julianFromYmd(2024, 2, 28)));
  EXPECT_TRUE(accounts::DAYLOCK(f.rt, f.ui, julianFromYmd(2024, 3, 1)));
  ASSERT_EQ(f.ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(f.ui.said[0].text), "ห้ามใช้วันที่ก่อนหน้าวันที่ Lock ข้อมูล");
  EXPECT_EQ(cp874ToUtf8(f.ui.said[0].title), "  การควบคุมข้อมูลย้อนหลัง");
  // Registering makes cutday, startday and stopday available to evaluated expressions. They take
  // the 18:00 cut-off from the CCUTTM declared above.
  accounts::registerBusinessDayFunctions(f.rt, f.ui);
  EXPECT_EQ(f.rt.evaluate("dtos(cutday(stod(\"20240301\"), \"18:01\"))").asText(), "20240302");
  EXPECT_EQ(f.rt.evaluate("startday(stod(\"20240302\"))").asText(), "2024030118:01");
  EXPECT_EQ(f.rt.evaluate("stopday(stod(\"20240302\"))").asText(), "2024030218:00");
}

// One rule for a date field and for a stored record: a date before the lock date is locked; an
// empty date, or no lock date, never is.
TEST(BusinessDay, OneLockDateRuleForFieldsAndRecords) {
  const JulianDay lock = julianFromYmd(2024, 3, 1);
  struct Case {
    JulianDay lock, date;
    bool locked;
  } cases[] = {
      {lock, lock - 1, true},       {lock, lock, false},       {lock, lock + 1, false},
      {lock, kEmptyDate, false},    {kEmptyDate, lock - 1, false}, {kEmptyDate, kEmptyDate, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dateToText(c.lock) + " / " + dateToText(c.date));
    // Each case gets a new fixture, so the message count reflects only that case's DAYLOCK call.
    testsupport::YardFixture f;
    f.rt.vars().declarePublic("CLOCKAC") = Value::date(c.lock);
    EXPECT_EQ(accounts::beforeLockDate(f.rt, c.date), c.locked);
    // DAYLOCK returns true when the date is allowed, the inverse of beforeLockDate, and speaks
    // only when it refuses.
    EXPECT_EQ(accounts::DAYLOCK(f.rt, f.ui, c.date), !c.locked);
    EXPECT_EQ(f.ui.said.size(), c.locked ? 1u : 0u);
  }
}

// The cut-off of the business-day routines and of the closing's terms is one reading of CCUTTM.
TEST(BusinessDay, TheCutOffIsReadOnce) {
  testsupport::YardFixture f;
  // When CCUTTM is not declared, the cut-off defaults to 24:00.
  EXPECT_EQ(accounts::cutOffTime(f.rt), "24:00");
  EXPECT_EQ(accounts::closingSettings(f.rt).cutOff, "24:00");
  f.rt.vars().declarePublic("CCUTTM") = Value::number(18);  // not a time: as if missing
  EXPECT_EQ(accounts::cutOffTime(f.rt), "24:00");
  f.rt.vars().declarePublic("CCUTTM") = Value::text("18:00");
  EXPECT_EQ(accounts::cutOffTime(f.rt), "18:00");
  EXPECT_EQ(accounts::closingSettings(f.rt).cutOff, "18:00");
  // With CCUTTM at 18:00, a time of 18:01 on 1 March falls on 2 March.
  EXPECT_EQ(accounts::CUTDAY(f.rt, julianFromYmd(2024, 3, 1), "18:01"), julianFromYmd(2024, 3, 2));
}

}  // namespace
