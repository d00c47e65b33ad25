/*
 * Four child processes each complete five waiting tickets of merchant M01 at the same time, and a
 * fresh station then checks that the one STATUS day record holds the exact sums. A setup station
 * first writes twenty tickets into WDATA1 with only their first weight. Each child finds its own
 * tickets by truck, sets the second-weighing globals and saves. Its return value counts the
 * tickets it could not find or save, and 100 means it could not open the tables.
 */
#include <gtest/gtest.h>

#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/station.h"
#include "support/test_support.h"
#include "weighing/ticket_save.h"
#include "xbase/runtime.h"

namespace {

using namespace xbase;
using testsupport::Station;

// Several processes complete different waiting tickets of one merchant on one day at the same
// moment (the day record does not exist yet): one day record holds the exact sums.
TEST(ConcurrentBooking, WorkstationsCompletingTicketsAtOnceAddUp) {
  constexpr int kStations = 4, kTicketsEach = 5;
  testsupport::TempDir dir;
  for (const char* t : {"COMPANY", "STATUS", "AUDIT", "WDATA1"}) {
    const std::string lower = platform::asciiLower(t);
    DbfTable::create(dir.file(lower + ".dbf"), storage::findTable(t)->fields);
  }
  {
    Station setup(dir);
    ASSERT_TRUE(setup.open());
    WorkArea& w = *setup.ws.find("WDATA");
    setup.ws.select(w.number());
    // Tickets 100000 to 100019 get trucks T0 to T19 and first weights 10000 to 10019; each append
    // is committed and its lock released before the next.
    for (int i = 0; i < kStations * kTicketsEach; ++i) {
      ASSERT_TRUE(setup.access.ADD_REC(0));
      w.put("STAT", Value::text("1"));
      w.put("TICKET", Value::text(std::to_string(100000 + i)));
      w.put("TRUCK", Value::text("T" + std::to_string(i)));
      w.put("COMPANY", Value::text("M01"));
      w.put("DAYIN", Value::date(julianFromYmd(2024, 3, 1)));
      w.put("WIN", Value::number(10000 + i));
      setup.access.commitAll();
      setup.ws.unlockAll();
    }
  }
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(kStations, [&](int s) {
    int failures = 0;
    {
      Station st(dir);
      if (!st.open()) return 100;
      for (int i = 0; i < kTicketsEach; ++i) {
        // Station s takes tickets s*5 to s*5+4, so no two stations complete the same ticket;
        // station 2, for example, takes 10 to 14.
        const int n = s * kTicketsEach + i;
        const auto ticket = weighing::findWaiting(st.rt, "T" + std::to_string(n));
        if (!ticket) {
          ++failures;
          continue;
        }
        for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
                 {"CSTEP", Value::number(2)}, {"CTICKET", Value::text(std::to_string(100000 + n))},
                 {"CTRUCK", Value::text("T" + std::to_string(n))}, {"CCOMPANY", Value::text("M01")},
                 {"CFARMER", Value::text("F01")}, {"CWIN", Value::number(10000 + n)}, {"CWOUT", Value::number(2000)},
                 {"CADJ_W", Value::number(0)}, {"CPRICE", Value::number(1000)}, {"CMOVE", Value::number(0)},
                 {"CSCALE", Value::number(0)}, {"CADJ_M", Value::number(0)},
                 {"CDAYIN", Value::date(julianFromYmd(2024, 3, 1))}, {"CTMIN", Value::text("08:00")},
                 {"CDAYOUT", Value::date(julianFromYmd(2024, 3, 1))}, {"CTMOUT", Value::text("09:00")}})
          st.rt.vars().assign(name, value);
        if (weighing::saveTicket(st.save, 1, 2, *ticket) != weighing::SaveResult::Saved) ++failures;
      }
    }
    // A nonzero count fails the comparison of statuses below.
    return failures;
  });
  EXPECT_EQ(statuses, std::vector<int>(kStations, 0)) << "a station failed";
  double quantity = 0;
  // Each net is the first weight less 2,000, so the sum is 20 × 8,000 + (0 + … + 19) = 160,190 kg.
  for (int n = 0; n < kStations * kTicketsEach; ++n) quantity += 10000 + n - 2000;
  Station check(dir);
  ASSERT_TRUE(check.open());
  WorkArea& status = *check.ws.find("STATUS");
  EXPECT_EQ(status.recCount(), 1u);  // one record of the merchant's day, however many created it
  status.goTop();
  EXPECT_EQ(status.get("P_IN").asNumber(), quantity);
  // At 1,000 baht per 1,000 kg, the money equals the kilograms: 160,190.
  EXPECT_DOUBLE_EQ(status.get("M_BUY").asNumber(), quantity);  // 1,000 baht per 1,000 kg
  // One count per completed ticket, so 20.
  EXPECT_EQ(status.get("Q_W1").asNumber(), kStations * kTicketsEach);
}

}  // namespace
