#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "accounts/opening_balance.h"
#include "storage/catalogue.h"
#include "support/barrier.h"
#include "support/station.h"
#include "weighing/document_save.h"
#include "weighing/navigation.h"

namespace {

using namespace xbase;
using testsupport::Station;

// A shared folder with the merchants, the day records, the audit trail, the counters (all at
// 000001) and the money tables.
void prepare(const testsupport::TempDir& dir) { testsupport::prepareSharedYard(dir, {"COMPANY", "STATUS", "AUDIT", "MONEY1", "MONEY2", "CONSEC"}); }

using testsupport::Barrier;

void screen(Station& st, const char* number, double amount) {
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"CTICKET", Value::text(number)}, {"CCOMPANY", Value::text("M01")}, {"CREMARK1", Value::text("")},
           {"CREMARK2", Value::text("")}, {"CDATE", Value::date(julianFromYmd(2024, 3, 5))},
           {"CTIME", Value::text("10:00")}, {"CAMOUNT", Value::number(amount)}})
    st.rt.vars().assign(name, value);
}

double dayField(const testsupport::TempDir& dir, const char* field, uint32_t* records = nullptr) {
  Station check(dir);
  EXPECT_TRUE(check.open("MONEY1", "DTOS(DATE)+TIME+TICKET"));
  WorkArea& status = *check.ws.find("STATUS");
  if (records) *records = status.recCount();
  status.goTop();
  return status.eof() ? -1 : status.get(field).asNumber();
}

// Several stations saving deposits of one merchant and day at once: every number once, the
// counter past all of them, the day record with the exact sums.
TEST(ConcurrentDocuments, DepositsSavedAtOnceAddUp) {
  constexpr int kStations = 4, kEach = 5;
  testsupport::TempDir dir;
  prepare(dir);
  const std::vector<int> results = testsupport::runChildrenAtOnce(kStations, [&dir](int s) {
    Station st(dir);
    if (!st.open("MONEY1", "DTOS(DATE)+TIME+TICKET")) return 100;
    int failures = 0;
    for (int i = 0; i < kEach; ++i) {
      screen(st, "000001", 100 + s * kEach + i);
      failures += weighing::saveDocument(st.save, 7, true) != weighing::SaveResult::Saved;
    }
    return failures;
  });
  EXPECT_EQ(results, std::vector<int>(kStations, 0));
  double sum = 0;
  for (int n = 0; n < kStations * kEach; ++n) sum += 100 + n;
  uint32_t records = 0;
  EXPECT_DOUBLE_EQ(dayField(dir, "M_IN", &records), sum);
  EXPECT_EQ(records, 1u);
  EXPECT_EQ(dayField(dir, "Q_R1"), kStations * kEach);
  Station check(dir);
  ASSERT_TRUE(check.open("MONEY1", "DTOS(DATE)+TIME+TICKET"));
  std::set<std::string> numbers;
  WorkArea& w = *check.ws.find("WDATA");
  for (w.goTop(); !w.eof(); w.skip(1)) numbers.insert(w.get("TICKET").asText());
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kStations * kEach));
  EXPECT_EQ(check.numbers.next('R', 7), "000021");
}

// Two stations mark one deposit at the same moment: it is marked once and taken out once; two
// correcting it at once leave the day record equal to what is stored.
TEST(ConcurrentDocuments, OneDocumentMarkedOrCorrectedByTwo) {
  testsupport::TempDir dir;
  prepare(dir);
  {
    Station st(dir);
    ASSERT_TRUE(st.open("MONEY1", "DTOS(DATE)+TIME+TICKET"));
    screen(st, "000001", 500);
    ASSERT_EQ(weighing::saveDocument(st.save, 7, true), weighing::SaveResult::Saved);
  }
  Barrier atTheQuestion(2);
  std::vector<int> results = testsupport::runChildrenAtOnce(
      2,
      [&dir, &atTheQuestion](int) {
        Station st(dir);
        st.ui.answers = {true};
        st.ui.onAsk = atTheQuestion.wait();
        if (!st.open("MONEY1", "DTOS(DATE)+TIME+TICKET")) {
          st.ui.onAsk();  // never holds the other at the barrier
          return 100;
        }
        st.ws.find("WDATA")->goTop();
        return weighing::PDELETE(st.booking, 7) ? 0 : 1;
      },
      [&atTheQuestion] { atTheQuestion.release(); });
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<int>{0, 1}));  // one marked it, the other was told
  EXPECT_EQ(dayField(dir, "M_IN"), 0);
  EXPECT_EQ(dayField(dir, "Q_R1"), 0);

  {  // unmarked again for the corrections
    Station st(dir);
    ASSERT_TRUE(st.open("MONEY1", "DTOS(DATE)+TIME+TICKET"));
    st.ws.find("WDATA")->goTop();
    st.ui.answers = {true};
    ASSERT_TRUE(weighing::PDELETE(st.booking, 7));
  }
  results = testsupport::runChildrenAtOnce(2, [&dir](int s) {
    Station st(dir);
    if (!st.open("MONEY1", "DTOS(DATE)+TIME+TICKET")) return 100;
    screen(st, "000001", s == 0 ? 600 : 700);
    return weighing::saveDocument(st.save, 7, false, 1) == weighing::SaveResult::Saved ? 0 : 1;
  });
  EXPECT_EQ(results, (std::vector<int>{0, 0}));
  Station check(dir);
  ASSERT_TRUE(check.open("MONEY1", "DTOS(DATE)+TIME+TICKET"));
  WorkArea& w = *check.ws.find("WDATA");
  w.goTop();
  EXPECT_EQ(dayField(dir, "M_IN"), w.get("AMOUNT").asNumber());
  EXPECT_EQ(dayField(dir, "Q_R1"), 1);
}

// Two stations adding an opening balance for one merchant and day at once leave one record.
TEST(ConcurrentDocuments, OneOpeningBalancePerMerchantAndDay) {
  testsupport::TempDir dir;
  prepare(dir);
  const std::vector<int> results = testsupport::runChildrenAtOnce(3, [&dir](int s) {
    Station st(dir);
    if (!st.open("MONEY1", "DTOS(DATE)+TIME+TICKET")) return 100;
    accounts::OpeningBalance b;
    b.date = julianFromYmd(2024, 3, 1);
    b.code = "M01";
    b.quantity = 0;
    b.money = -1000.0 * (s + 1);
    return accounts::saveOpeningBalance(st.booking, 0, b) ? 0 : 1;
  });
  EXPECT_EQ(std::count(results.begin(), results.end(), 0), 1);
  uint32_t records = 0;
  dayField(dir, "M_BEG", &records);
  EXPECT_EQ(records, 1u);
}

}  // namespace
