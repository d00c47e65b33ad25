// The installation's recalculation start (recalc.day beside closing.lck): lowered by bookings,
// moved past a closing's period unless a booking lowered it before that period, never believed
// when damaged, and kept whole by stations lowering it at once; where the next closing starts.
#include "accounts/recalculation_start.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "storage/catalogue.h"
#include "support/test_support.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

namespace {

using namespace xbase;
using accounts::RecalculationStart;

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }

JulianDay startIn(const testsupport::TempDir& dir) {
  const RecalculationStart::Reading r = RecalculationStart(dir.path()).read();
  return r.state == RecalculationStart::State::Known ? r.day : kEmptyDate;
}

TEST(RecalculationStart, LoweredByBookingsMovedPastClosings) {
  testsupport::TempDir dir;
  const RecalculationStart start(dir.path());
  EXPECT_EQ(start.read().state, RecalculationStart::State::Missing);
  struct Step {
    const char* what;
    JulianDay a, b;  // lower: the day; closed: first and last
    JulianDay expected;
  } steps[] = {
      {"lower", march(10), 0, march(10)},         // nothing known yet: the booking's day
      {"lower", march(12), 0, march(10)},         // a later day leaves it
      {"lower", march(5), 0, march(5)},           // an earlier one lowers it
      {"closed", march(5), march(20), march(20)}, // past the days recalculated
      {"lower", march(3), 0, march(3)},           // booked before the next period was decided ...
      {"closed", march(5), march(25), march(3)},  // ... so that closing leaves it
      {"closed", march(3), march(30), march(30)},
      {"closed", march(1), march(10), march(10)}, // an earlier period rewrote the day after it
  };
  for (const Step& s : steps) {
    if (std::string(s.what) == "lower") start.lower(s.a);
    else start.closed(s.a, s.b);
    EXPECT_EQ(startIn(dir), s.expected) << s.what << " " << dateToText(s.a) << " " << dateToText(s.b);
  }
  EXPECT_EQ(testsupport::readFile(dir.file("recalc.day")), "20240310 " + std::to_string(march(10)) + "\n");
}

// A file that is not exactly what was written is refused, naming it: read, lowered by a booking
// and taken as the start of a closing. A closing whose period the operator gave replaces it.
TEST(RecalculationStart, ADamagedFileIsNeverBelieved) {
  const std::string number = std::to_string(march(1));
  const std::string damaged[] = {
      "20240301 " + std::to_string(march(1) + 8) + "\n",  // a bit flipped in the number
      "20240309 " + number + "\n",                         // ... or in the day
      "20240301 " + number,                                // cut short
      "2024030",
      "",
      "20240341 " + number + "\n",
      "20240301 " + number + "\n20240301 " + number + "\n",
      " 20240301 " + number + "\n",
  };
  for (const std::string& text : damaged) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("recalc.day"), text);
    const RecalculationStart start(dir.path());
    EXPECT_EQ(start.read().state, RecalculationStart::State::Damaged) << text;
    EXPECT_THROW(start.lower(march(20)), xbase::Error) << text;
    EXPECT_EQ(testsupport::readFile(dir.file("recalc.day")), text);

    platform::FakeClock clock{{2024, 3, 25, 9, 0, 0}};
    Workspace ws;
    Runtime rt(ws, clock);
    rt.vars().declarePublic("CLASTAC") = Value::date(march(20));
    const accounts::ClosingStart refused = accounts::closingStart(rt, dir.path());
    EXPECT_EQ(refused.day, kEmptyDate) << text;
    EXPECT_NE(refused.fault.find(dir.file("recalc.day")), std::string::npos) << cp874ToUtf8(refused.fault);

    start.closed(march(18), march(24));
    EXPECT_EQ(startIn(dir), march(24)) << text;
  }
}

// Where the next closing starts: the earlier of the installation's start and the station's
// CLASTAC; a missing or unreadable CLASTAC is refused, naming the configuration, once there are
// day records, and is today's business day before there are any.
TEST(RecalculationStart, WhereTheNextClosingStarts) {
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 3, 25, 9, 0, 0}};
  Workspace ws;
  Runtime rt(ws, clock);
  rt.vars().declarePublic("CCUTTM") = Value::text("24:00");
  rt.vars().declarePublic("VARFILE") = Value::text("D:\\YARD\\KESTO.INI");
  auto startWith = [&](JulianDay active) {
    rt.vars().declarePublic("CLASTAC") = Value::date(active);
    return accounts::closingStart(rt, dir.path());
  };
  EXPECT_EQ(startWith(march(20)).day, march(20));  // nothing shared yet
  EXPECT_EQ(startWith(kEmptyDate).day, march(25));  // nothing booked yet
  const RecalculationStart shared(dir.path());
  shared.lower(march(12));
  EXPECT_EQ(startWith(march(20)).day, march(12));
  EXPECT_EQ(startWith(march(8)).day, march(8));

  DbfTable::create(dir.file("status.dbf"), storage::findTable("STATUS")->fields);
  EXPECT_EQ(startWith(kEmptyDate).day, march(12));  // a table without records
  {
    WorkArea& a = ws.area(1);
    a.use(dir.file("status.dbf"), OpenMode::Exclusive);
    a.append();
    a.put("DATE", Value::date(march(1)));
    a.close();
  }
  const accounts::ClosingStart refused = startWith(kEmptyDate);
  EXPECT_EQ(refused.day, kEmptyDate);
  EXPECT_NE(refused.fault.find("D:\\YARD\\KESTO.INI"), std::string::npos) << cp874ToUtf8(refused.fault);
  EXPECT_EQ(startWith(march(20)).day, march(12));
}

// Stations lowering the start at once, each through days of its own: the earliest of all stays
// (no read-modify-write overwrites another's earlier day).
TEST(RecalculationStart, StationsLoweringAtOnceKeepTheEarliest) {
  constexpr int kStations = 4, kEach = 150;
  testsupport::TempDir dir;
  const JulianDay base = march(1) + 1000;
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(kStations, [&](int s) {
    const RecalculationStart start(dir.path());
    for (int i = 0; i < kEach; ++i) start.lower(base - i * kStations - s);
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kStations, 0));
  EXPECT_EQ(startIn(dir), base - (kEach - 1) * kStations - (kStations - 1));
}

}  // namespace
