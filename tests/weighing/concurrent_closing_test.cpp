// The closing among stations: bookings made while closings run are each counted once; a second
// closing waits for the first; a save that meets a closing names it, and cancelling stores
// nothing.
#include <gtest/gtest.h>

#include "accounts/period_closing.h"
#include "storage/catalogue.h"
#include "support/station.h"
#include "accounts/recalculation_start.h"
#include "weighing/document_save.h"
#include "weighing/navigation.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using testsupport::Station;

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }
const char* const kDocuments = "DTOS(DATE)+TIME+TICKET";

// Every table of a yard, the counters at 000001, one merchant.
void prepare(const testsupport::TempDir& dir) { testsupport::prepareSharedYard(dir, {"COMPANY", "STATUS", "AUDIT", "CONSEC", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5",
                                       "WDATA6", "MONEY1", "MONEY2", "STOCK"}); }

accounts::ClosingResult closeOn(Station& st, storage::ClosingLock& lock, JulianDay first, JulianDay last,
                                storage::ClosingWait wait = [](const std::string&) { return true; }) {
  accounts::ClosingContext c{st.rt, st.access, st.ui, lock, [](JulianDay) { return true; }, {}, std::move(wait),
                             "ADMIN", "yard"};
  return accounts::CALCLOOP(c, first, last);
}

void deposit(Station& st, double amount, int day) {
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"CTICKET", Value::text("000001")}, {"CCOMPANY", Value::text("M01")}, {"CREMARK1", Value::text("")},
           {"CREMARK2", Value::text("")}, {"CDATE", Value::date(march(day))}, {"CTIME", Value::text("10:00")},
           {"CAMOUNT", Value::number(amount)}})
    st.rt.vars().assign(name, value);
}

// The deposits of the day record of a day, and what the stored deposits of that day add up to.
std::pair<double, double> depositsOf(const testsupport::TempDir& dir, int day) {
  Station check(dir);
  EXPECT_TRUE(check.open("MONEY1", kDocuments));
  double stored = 0;
  WorkArea& w = *check.ws.find("WDATA");
  for (w.goTop(); !w.eof(); w.skip(1))
    if (!w.deleted() && w.get("DATE").asDate() == march(day)) stored += w.get("AMOUNT").asNumber();
  WorkArea& s = *check.ws.find("STATUS");
  const bool found = s.seek(dtos(march(day)) + "M01");
  return {found ? s.get("M_IN").asNumber() : 0, stored};
}

TEST(ConcurrentClosing, BookingsDuringClosingsAreCountedOnce) {
  constexpr int kStations = 3, kEach = 25, kClosings = 15;
  testsupport::TempDir dir;
  prepare(dir);
  {
    Station st(dir);
    storage::ClosingLock lock(dir.path());
    ASSERT_TRUE(closeOn(st, lock, march(1), march(2)).done);  // builds the indexes
  }
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(kStations + 1, [&dir](int s) {
    int failures = 0;
    Station st(dir);
    storage::ClosingLock lock(dir.path());
    if (s == kStations) {  // the closing station
      for (int i = 0; i < kClosings; ++i) failures += !closeOn(st, lock, march(1), march(2)).done;
    } else {
      if (!st.open("MONEY1", kDocuments)) return 100;
      st.booking.closing = &lock;
      st.booking.closingWait = [](const std::string&) { return true; };
      for (int i = 0; i < kEach; ++i) {
        deposit(st, 100 * (s + 1) + i, 1 + i % 2);
        failures += weighing::saveDocument(st.save, 7, true) != weighing::SaveResult::Saved;
      }
    }
    return failures;
  });
  EXPECT_EQ(statuses, std::vector<int>(kStations + 1, 0));
  for (int day : {1, 2}) {
    const auto [booked, stored] = depositsOf(dir, day);
    EXPECT_DOUBLE_EQ(booked, stored) << "day " << day;
    EXPECT_GT(stored, 0);
  }
}

// A second closing waits, naming the first; a deposit that meets a closing names it too, and
// cancelling the wait stores nothing.
TEST(ConcurrentClosing, WaitingForAClosingUnderWay) {
  testsupport::TempDir dir;
  prepare(dir);
  Station first(dir), second(dir);
  storage::ClosingLock held(dir.path()), other(dir.path());
  ASSERT_TRUE(held.acquireRun({}));
  ASSERT_TRUE(held.write({"running", march(1), march(5), "KANYA", "office", "2024-03-06 08:00", 0}));

  ASSERT_TRUE(first.open("MONEY1", kDocuments));
  first.booking.closing = &other;
  std::string named;
  first.booking.closingWait = [&named](const std::string& holder) {
    named = holder;
    return false;  // the operator cancels
  };
  deposit(first, 500, 1);
  EXPECT_EQ(weighing::saveDocument(first.save, 7, true), weighing::SaveResult::Refused);
  EXPECT_EQ(named, "KANYA@office 01/03/2024-05/03/2024 (2024-03-06 08:00)");
  EXPECT_EQ(first.ws.find("WDATA")->recCount(), 0u);
  EXPECT_EQ(first.numbers.next('R', 7), "000001");
  first.ws.closeAll();

  int waits = 0;
  const accounts::ClosingResult r = closeOn(second, other, march(1), march(5), [&](const std::string& holder) {
    named = holder;
    if (++waits == 3) held.releaseAll();  // the first closing ends
    return true;
  });
  EXPECT_TRUE(r.done) << r.problem;
  EXPECT_EQ(waits, 3);
  EXPECT_NE(named.find("KANYA"), std::string::npos);
}

}  // namespace

namespace {

// M01's opening balance of a day, as the last closing carried it.
double openingOf(const testsupport::TempDir& dir, int day, const char* code = "M01") {
  Station check(dir);
  EXPECT_TRUE(check.open("MONEY1", kDocuments));
  WorkArea& s = *check.ws.find("STATUS");
  std::string key = dtos(march(day)) + code;
  key.resize(18, ' ');
  return s.seek(key) ? s.get("M_BEG").asNumber() : -1;
}

// A station that has closed up to 10 March, as its Active says.
void closedUpTo10(Station& st, storage::ClosingLock& lock) {
  st.rt.vars().assign("CLASTAC", Value::date(march(10)));
  st.booking.closing = &lock;
  st.booking.closingWait = [](const std::string&) { return true; };
}

// A deposit booked back-dated on station A (a process of its own) is closed by station B (another
// process), whose own Active still says that everything before 10 March is closed: B's closing
// starts at the day A booked into, and the balance it carries includes the deposit.
TEST(ConcurrentClosing, ABackDatedBookingOnOneStationIsClosedOnAnother) {
  testsupport::TempDir dir;
  prepare(dir);
  {
    Station st(dir);
    storage::ClosingLock lock(dir.path());
    ASSERT_TRUE(closeOn(st, lock, march(1), march(10)).done);
  }
  EXPECT_EQ(testsupport::runChild([&] {
              Station a(dir);
              storage::ClosingLock lock(dir.path());
              closedUpTo10(a, lock);
              if (!a.open("MONEY1", kDocuments)) return 10;
              deposit(a, 1000, 3);
              return weighing::saveDocument(a.save, 7, true) == weighing::SaveResult::Saved ? 0 : 11;
            }),
            0);
  EXPECT_EQ(testsupport::runChild([&] {
              Station b(dir);
              storage::ClosingLock lock(dir.path());
              closedUpTo10(b, lock);
              const accounts::ClosingStart start = accounts::closingStart(b.rt, lock);
              if (start.day != march(3)) return 20;
              return closeOn(b, lock, start.day, march(10)).done ? 0 : 21;
            }),
            0);
  EXPECT_EQ(openingOf(dir, 11), 1000);
  // The next closing of either starts at the day that closing ended.
  Station a(dir);
  storage::ClosingLock lock(dir.path());
  closedUpTo10(a, lock);
  a.rt.vars().assign("CLASTAC", Value::date(march(3)));  // A's own Active stayed back
  EXPECT_EQ(accounts::closingStart(a.rt, lock).day, march(3));
  a.rt.vars().assign("CLASTAC", Value::date(march(10)));
  EXPECT_EQ(accounts::closingStart(a.rt, lock).day, march(10));
}

// Taking a back-dated deposit out of its day (marking it, moving it to a later day or to another
// merchant) on one station moves the start back as a booking does: the next closing, on another
// station, carries balances without it from that day on.
TEST(ConcurrentClosing, ATakeOutIsClosedFromItsDay) {
  const struct {
    const char* what;
    int day;             // the deposit's day afterwards
    const char* code;    // and its merchant
    bool marked;
  } cases[] = {{"marked", 1, "M01", true}, {"moved to 9 March", 9, "M01", false}, {"moved to M02", 1, "M02", false}};
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    prepare(dir);
    Station a(dir), b(dir);
    storage::ClosingLock lockA(dir.path()), lockB(dir.path());
    {
      WorkArea& company = a.ws.area(1);
      company.use(dir.file("company.dbf"), OpenMode::Exclusive);
      company.append();
      company.put("CODE", Value::text("M02"));
      company.close();
    }
    closedUpTo10(a, lockA);
    closedUpTo10(b, lockB);
    ASSERT_TRUE(a.open("MONEY1", kDocuments));
    deposit(a, 50000, 1);
    ASSERT_EQ(weighing::saveDocument(a.save, 7, true), weighing::SaveResult::Saved);
    a.ws.closeAll();
    ASSERT_TRUE(closeOn(b, lockB, march(1), march(10)).done);
    ASSERT_EQ(openingOf(dir, 5), 50000);

    ASSERT_TRUE(a.open("MONEY1", kDocuments));
    closedUpTo10(a, lockA);  // as the closing left it
    if (c.marked) {
      a.ui.answers.push_back(true);
      ASSERT_TRUE(weighing::PDELETE(a.booking, 7)) << c.what;
    } else {
      deposit(a, 50000, c.day);
      a.rt.vars().assign("CCOMPANY", Value::text(c.code));
      ASSERT_EQ(weighing::saveDocument(a.save, 7, false, 1), weighing::SaveResult::Saved) << c.what;
    }
    a.ws.closeAll();
    b.rt.vars().assign("CLASTAC", Value::date(march(10)));
    const accounts::ClosingStart start = accounts::closingStart(b.rt, lockB);
    EXPECT_EQ(start.day, march(1)) << c.what;
    ASSERT_TRUE(closeOn(b, lockB, start.day, march(10)).done) << c.what;
    EXPECT_EQ(openingOf(dir, 5), 0) << c.what;
    EXPECT_EQ(openingOf(dir, 11), c.marked || std::string(c.code) != "M01" ? 0 : 50000) << c.what;
    if (std::string(c.code) == "M02") EXPECT_EQ(openingOf(dir, 5, "M02"), 50000);
  }
}

}  // namespace
