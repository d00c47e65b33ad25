// Stations that close one yard with terms of their own: a closing whose terms differ from those
// the last run recorded is put to the operator first, naming the run and both values of each
// setting; a record of an older run, without terms, asks nothing.
#include "accounts/closing_terms.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/period_closing.h"
#include "support/station.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using testsupport::Station;

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }

struct StationRun {
  int exit;           // 0 closed, 1 failed, 2 refused for its terms
  std::string asked;  // the question, UTF-8; empty when none was asked
};

// A closing of 1 to 3 March in a process of its own, on a station with the given settings, whose
// operator answers the question about changed terms with `answer`.
StationRun closeOnStation(const testsupport::TempDir& dir, const char* host,
                   const std::vector<std::pair<const char*, Value>>& settings, bool answer) {
  const std::string asked = dir.file("asked.txt");
  std::filesystem::remove(asked);
  const int exit = testsupport::runChild([&] {
    Station st(dir);
    for (const auto& [name, value] : settings) st.rt.vars().declarePublic(name) = value;
    st.ui.answers = {answer};
    storage::ClosingLock lock(dir.path());
    accounts::ClosingContext c{st.rt, st.access, st.ui, lock, [](JulianDay) { return true; }, {}, {}, "ADMIN", host};
    c.acceptTerms = [&st](const storage::ClosingRecord& recorded, const std::vector<accounts::TermChange>& changes) {
      return st.ui.askYesNo(accounts::termsQuestion(recorded, changes), "", false);
    };
    const accounts::ClosingResult r = accounts::CALCLOOP(c, march(1), march(3));
    for (const auto& said : st.ui.said)
      if (said.kind == "question") testsupport::writeFile(asked, cp874ToUtf8(said.text));
    return r.done ? 0 : r.termsRefused ? 2 : 1;
  });
  return {exit, std::filesystem::exists(asked) ? testsupport::readFile(asked) : std::string()};
}

TEST(ClosingTerms, AStationWithOtherTermsIsAskedFirst) {
  testsupport::TempDir dir;
  testsupport::prepareSharedYard(dir, {"COMPANY", "STATUS", "AUDIT", "CONSEC", "WDATA1", "WDATA2", "WDATA3", "WDATA4",
                                       "WDATA5", "WDATA6", "MONEY1", "MONEY2", "STOCK"});
  {
    Workspace ws;
    WorkArea& s = ws.area(1);
    s.use(dir.file("status.dbf"), OpenMode::Exclusive);
    s.append();
    s.put("DATE", Value::date(march(1)));
    s.put("CODE", Value::text("M01"));
    s.put("M_BEG", Value::number(-150000, 12, 2));
    s.close();
    s.use(dir.file("company.dbf"), OpenMode::Exclusive);
    s.goTo(1);
    s.put("LEVELC", Value::text("-"));  // the general terms
  }
  const std::vector<std::pair<const char*, Value>> office = {};  // the configuration's defaults
  const std::vector<std::pair<const char*, Value>> scaleHouse = {{"CINT_R2", Value::number(0.3)},
                                                                 {"CSERVICE", Value::number(0.2)}};
  ASSERT_EQ(closeOnStation(dir, "office", office, false).exit, 0);
  const std::string closedByOffice = testsupport::readFile(dir.file("status.dbf"));

  // The scale house's terms differ: it asks, and the operator's No changes nothing.
  const StationRun refused = closeOnStation(dir, "scalehouse", scaleHouse, false);
  EXPECT_EQ(refused.exit, 2);
  // The run recorded (who, where, which days, when) and both values of each setting that differs.
  EXPECT_EQ(refused.asked.rfind("เงื่อนไขการคำนวณของเครื่องนี้ต่างจากการคำนวณครั้งก่อน (ADMIN@office 01/03/2024-03/03/2024 (", 0),
            0u)
      << refused.asked;
  EXPECT_NE(refused.asked.find("))\n"
                               "Calc/Service: ครั้งก่อน 0.1 เครื่องนี้ 0.2\n"
                               "Calc/Rate2: ครั้งก่อน 0.2 เครื่องนี้ 0.3\n"
                               "ต้องการคำนวณด้วยเงื่อนไขของเครื่องนี้หรือไม่"),
            std::string::npos)
      << refused.asked;
  EXPECT_EQ(testsupport::readFile(dir.file("status.dbf")), closedByOffice);

  // The office again, with the terms recorded: nothing to ask.
  const StationRun same = closeOnStation(dir, "office", office, false);
  EXPECT_EQ(same.exit, 0);
  EXPECT_EQ(same.asked, "");

  // Yes: the scale house closes with its terms, and they are the ones recorded now.
  ASSERT_EQ(closeOnStation(dir, "scalehouse", scaleHouse, true).exit, 0);
  EXPECT_NE(testsupport::readFile(dir.file("status.dbf")), closedByOffice);  // 0.3 % on the second tier
  storage::ClosingLock lock(dir.path());
  const std::optional<storage::ClosingRecord> recorded = lock.read();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->host, "scalehouse");
  EXPECT_NE(std::find(recorded->terms.begin(), recorded->terms.end(), std::make_pair(std::string("Calc/Rate2"),
                                                                                      std::string("0.3"))),
            recorded->terms.end());

  // A record of an older run names no terms: the office closes without a question.
  storage::ClosingRecord older = *recorded;
  older.terms.clear();
  ASSERT_TRUE(lock.write(older));
  const StationRun afterOlder = closeOnStation(dir, "office", office, false);
  EXPECT_EQ(afterOlder.exit, 0);
  EXPECT_EQ(afterOlder.asked, "");
}

}  // namespace
