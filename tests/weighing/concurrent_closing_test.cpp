// The closing among stations: bookings made while closings run are each counted once; a second
// closing waits for the first; a save that meets a closing names it, and cancelling stores
// nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "accounts/period_closing.h"
#include "storage/catalogue.h"
#include "support/station.h"
#include "weighing/document_save.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using testsupport::Station;

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }
const char* const kDocuments = "DTOS(DATE)+TIME+TICKET";

// Every table of a yard, the counters at 000001, one merchant.
void prepare(const testsupport::TempDir& dir) { testsupport::prepareSharedYard(dir, {"COMPANY", "STATUS", "AUDIT", "CONSEC", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5",
                                       "WDATA6", "MONEY1", "MONEY2", "STOCK"}); }

accounts::ClosingResult closeOn(Station& st, accounts::ClosingLock& lock, JulianDay first, JulianDay last,
                                accounts::ClosingWait wait = [](const std::string&) { return true; }) {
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
    accounts::ClosingLock lock(dir.path());
    ASSERT_TRUE(closeOn(st, lock, march(1), march(2)).done);  // builds the indexes
  }
  std::vector<pid_t> children;
  for (int s = 0; s <= kStations; ++s) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int failures = 0;
      {
        Station st(dir);
        accounts::ClosingLock lock(dir.path());
        if (s == kStations) {  // the closing station
          for (int i = 0; i < kClosings; ++i) failures += !closeOn(st, lock, march(1), march(2)).done;
        } else {
          if (!st.open("MONEY1", kDocuments)) ::_exit(100);
          st.booking.closing = &lock;
          st.booking.closingWait = [](const std::string&) { return true; };
          for (int i = 0; i < kEach; ++i) {
            deposit(st, 100 * (s + 1) + i, 1 + i % 2);
            failures += weighing::saveDocument(st.save, 7, true) != weighing::SaveResult::Saved;
          }
        }
      }
      ::_exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  }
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
  accounts::ClosingLock held(dir.path()), other(dir.path());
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
  EXPECT_EQ(first.numbers.CONSEC("R", 7), "000001");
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
