#include "accounts/period_closing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "accounts/day_record_duplicates.h"
#include "accounts/status_booking.h"
#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

TEST(DayInterest, SteppedAndOneRate) {
  accounts::InterestTerms terms;
  const double levels[4] = {100000, 200000, 500000, 1000000};
  for (int i = 0; i < 4; ++i) terms.levels[i] = levels[i];
  for (int i = 0; i < 5; ++i) terms.rates[i] = 0.1 * (i + 1);
  struct Case {
    const char* method;
    double debit, interest;
  } cases[] = {{"S", 300000, 600}, {"S", 200000, 300}, {"F", 300000, 900}, {"F", 200000, 400},
               {"", 300000, 900},  {"S", 20000, 20},   {"S", 1500000, 5700}};
  for (const Case& c : cases) {
    terms.method = c.method;
    EXPECT_DOUBLE_EQ(accounts::dayInterest(c.debit, terms, 2, false), c.interest) << c.method << " " << c.debit;
  }
}

// Tier limits that are not whole hundreds of thousands: each tier's interest is rounded by itself
// before they are added (1.00 + 0.99), not the sum once (2.00).
TEST(DayInterest, EachTierRoundedByItself) {
  accounts::InterestTerms terms;
  const double levels[4] = {1004, 2000, 3000, 4000};
  for (int i = 0; i < 4; ++i) terms.levels[i] = levels[i];
  terms.rates[0] = 0.1;
  terms.rates[1] = 0.2;
  terms.method = "S";
  struct Case {
    double debit, interest;
  } cases[] = {{1500, 1.99}, {1004, 1.00}, {1005, 1.00}, {2000, 2.99}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(accounts::dayInterest(c.debit, terms, 2, false), c.interest) << c.debit;
}

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }

// A yard with every table the closing reads, and the default settings.
class PeriodClosingTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  PeriodClosingTest() {
    common::registerProgramFunctions(rt, services);
    station.declareDefaults(app::kBookingGlobals);
    station.declareDefaults(app::kClosingGlobals);
    station.declareDefaults({"CNEEDCALC"});
    // Amounts rounded strictly; closed up to 1 March, and a closing due.
    rt.vars().assign("CDECCOR", Value::text("N"));
    rt.vars().assign("CLASTAC", Value::date(march(1)));
    rt.vars().assign("CNEEDCALC", Value::logical(true));
    for (const char* t : {"COMPANY", "STATUS", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6", "MONEY1",
                          "MONEY2", "STOCK"})
      DbfTable::create(dir.file(platform::asciiLower(t) + ".dbf"), storage::findTable(t)->fields);
    merchant("M01", "-");
    merchant("M02", "-");
  }
  // Appends a record to a table of the folder (no index is open: the closing builds them).
  void add(const char* table, std::vector<std::pair<const char*, Value>> fields, bool marked = false) {
    for (const char* ix : {".ntx"}) std::remove(dir.file(platform::asciiLower(table) + ix).c_str());
    Workspace other;
    WorkArea& a = other.area(1);
    a.use(dir.file(platform::asciiLower(table) + ".dbf"), OpenMode::Exclusive);
    a.append();
    for (const auto& [name, value] : fields) a.put(name, value);
    a.setDeleted(marked);
  }
  void merchant(const char* code, const char* levelc, std::vector<std::pair<const char*, Value>> more = {}) {
    more.push_back({"CODE", Value::text(code)});
    more.push_back({"LEVELC", Value::text(levelc)});
    add("COMPANY", more);
  }
  void buyIn(const char* code, JulianDay day, const char* time, double win, double wout, double price,
             bool marked = false, int kind = 1, const char* farmer = "F01") {
    std::remove(dir.file("wdata" + std::to_string(kind) + "3.ntx").c_str());
    add(("WDATA" + std::to_string(kind)).c_str(),
        {{"STAT", Value::text("2")}, {"TICKET", Value::text("000001")}, {"COMPANY", Value::text(code)},
         {"FARMER", Value::text(farmer)}, {"DAYIN", Value::date(day)}, {"TMIN", Value::text("08:00")},
         {"WIN", Value::number(win)}, {"DAYOUT", Value::date(day)}, {"TMOUT", Value::text(time)},
         {"WOUT", Value::number(wout)}, {"PRICE", Value::number(price)}},
        marked);
  }
  void opening(const char* code, JulianDay day, double money, double quantity = 0, bool marked = false) {
    std::remove(dir.file("status.ntx").c_str());
    add("STATUS", {{"DATE", Value::date(day)}, {"CODE", Value::text(code)}, {"M_BEG", Value::number(money, 12, 2)},
                   {"P_BEG", Value::number(quantity, 12, 2)}},
        marked);
  }
  accounts::ClosingResult close(JulianDay first, JulianDay last) {
    storage::ClosingLock lock(dir.path());
    accounts::ClosingContext c{rt, access, ui, lock, [this](JulianDay d) {
                                 active.push_back(d);
                                 return true;
                               },
                               [this](const std::string& t) { progress.push_back(t); }, {}, "ADMIN", "yard"};
    return accounts::CALCLOOP(c, first, last);
  }
  // A field of a merchant's day record; nothing when there is none.
  std::optional<double> day(const char* code, JulianDay d, const char* field) {
    Workspace other;
    WorkArea& s = other.area(1);
    s.use(dir.file("status.dbf"), OpenMode::Shared);
    for (uint32_t r = 1; r <= s.recCount(); ++r) {
      s.goTo(r);
      std::string stored = s.get("CODE").asText();
      stored.erase(stored.find_last_not_of(' ') + 1);
      if (s.get("DATE").asDate() == d && stored == code) return s.get(field).asNumber();
    }
    return std::nullopt;
  }
  std::string statusFile() { return testsupport::readFile(dir.file("status.dbf")); }
  // Every file of the folder, by name.
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      all[e.path().filename().string()] = testsupport::readFile(e.path().string());
    return all;
  }
  // Overwrites the stored bytes of a field of a record (the deletion flag when field is empty),
  // behind the back of every index.
  void poke(const char* table, uint32_t record, const char* field, const std::string& bytes) {
    const std::string path = dir.file(platform::asciiLower(table) + ".dbf");
    uint64_t at = 0;
    {
      DbfTable t;
      t.open(path, OpenMode::Shared, true);
      at = t.headerLength() + uint64_t{record - 1} * t.recordLength();
      if (*field) at += t.fields()[static_cast<size_t>(t.fieldIndex(field))].offset;
    }
    std::string all = testsupport::readFile(path);
    all.replace(at, bytes.size(), bytes);
    testsupport::writeFile(path, all);
  }

  common::ProgramServices& services = station.services();
  std::vector<JulianDay> active;
  std::vector<std::string> progress;
};

// An opening debit with no movements pays interest every day on its growing balance.
TEST_F(PeriodClosingTest, ADebitGrowsDayByDay) {
  opening("M01", march(1), -20000);
  const accounts::ClosingResult r = close(march(1), march(3));
  ASSERT_TRUE(r.done) << r.problem;
  const double interest[] = {20.00, 20.02, 20.04}, openings[] = {-20000, -20020.00, -20040.02, -20060.06};
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(*day("M01", march(1 + i), "M_INT"), interest[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(*day("M01", march(1 + i), "M_BEG"), openings[i]) << i;
  EXPECT_EQ(active, std::vector<JulianDay>{march(3)});
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), march(3));
  EXPECT_FALSE(rt.vars().find("CNEEDCALC")->asLogical());
  std::vector<std::string> texts;
  for (const std::string& t : progress) texts.push_back(cp874ToUtf8(t));
  EXPECT_EQ(texts.front(), "ยกเลิกค่าการคำนวณเดิม");
  EXPECT_EQ(texts[9], "ขั้นตอนการคำนวณที่ 9");
  EXPECT_EQ(texts.back(), "คำนวณรหัสพ่อค้า M01");
  // What the operator is told at the end: the three days' interest together.
  EXPECT_DOUBLE_EQ(r.interest, 60.06);
  EXPECT_EQ(cp874ToUtf8(accounts::closingSummary(r)),
            "คำนวณวันที่ 01/03/2024 - 03/03/2024 (3 วัน) เรียบร้อย\n"
            "พ่อค้า 1 ราย ค่าบริการ 0.00 บาท ดอกเบี้ย 60.06 บาท\n"
            "วันที่เริ่มคำนวณครั้งต่อไป 03/03/2024");
}

// A buy-in of 9,500 kg for 42,750.00 from a zero balance under the three interest and service
// bases.
TEST_F(PeriodClosingTest, TheBasesOfServiceAndInterest) {
  buyIn("M01", march(1), "09:00", 15000, 5200, 4500);  // net 9,800, less 300 deducted below
  add("WDATA1", {});  // a blank record is no transaction
  struct Case {
    const char* interestBase;
    const char* serviceBase;
    double service, interest, next;
  } cases[] = {{"1", "0", 0.95, 42.75, -42793.70}, {"2", "0", 0.95, 0, -42750.95}, {"1", "1", 0, 42.75, -42792.75}};
  // The ticket's deduction, written into the stored ticket.
  {
    Workspace other;
    WorkArea& w = other.area(1);
    w.use(dir.file("wdata1.dbf"), OpenMode::Exclusive);
    w.goTo(1);
    w.put("ADJ_W", Value::number(300));
  }
  for (const Case& c : cases) {
    *rt.vars().find("CCALCBSER") = Value::text(c.interestBase);
    *rt.vars().find("CCSERIO") = Value::text(c.serviceBase);
    ASSERT_TRUE(close(march(1), march(1)).done);
    EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_BUY"), 42750);
    EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_SER"), c.service) << c.interestBase << c.serviceBase;
    EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_INT"), c.interest) << c.interestBase << c.serviceBase;
    EXPECT_DOUBLE_EQ(*day("M01", march(2), "M_BEG"), c.next) << c.interestBase << c.serviceBase;
  }
}

// A transfer sale: the seller, with nothing else in the period, is walked and carries its money;
// the buyer pays service on what it received and interest on its debit.
TEST_F(PeriodClosingTest, ATransferSaleReachesBothMerchants) {
  buyIn("M01", march(1), "10:00", 20000, 10000, 5000, false, 3, "M02");
  ASSERT_TRUE(close(march(1), march(1)).done);
  EXPECT_DOUBLE_EQ(*day("M02", march(2), "M_BEG"), 50000);
  EXPECT_DOUBLE_EQ(*day("M02", march(2), "P_BEG"), -10000);
  EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_SER"), 1.00);
  EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_INT"), 50.00);
  EXPECT_DOUBLE_EQ(*day("M01", march(2), "M_BEG"), -50051.00);
  EXPECT_DOUBLE_EQ(*day("M01", march(2), "P_BEG"), 10000);
}

// Terms: a credit balance pays service only; a blank LEVELC uses the merchant's own terms with
// one rate; a code missing from the merchant table pays the general service and no interest.
TEST_F(PeriodClosingTest, MerchantTerms) {
  merchant("M03", "", {{"LEVEL1", Value::number(1000)}, {"LEVEL2", Value::number(2000)},
                       {"LEVEL3", Value::number(3000)}, {"LEVEL4", Value::number(4000)},
                       {"INT_R1", Value::number(1)}, {"INT_R2", Value::number(2)},
                       {"SERVAR", Value::text("Y")}, {"SERVICE", Value::number(1)}});
  // C10 has terms of its own; C1, which begins its code, is not in the merchant table.
  merchant("C10", "", {{"LEVEL1", Value::number(1000)}, {"INT_R1", Value::number(1)}, {"INT_R2", Value::number(1)}});
  opening("M01", march(1), 100000);
  buyIn("M01", march(1), "09:00", 10000, 0, 0, false, 5);   // pooled: no quantity received
  buyIn("M01", march(1), "09:30", 11000, 1000, 1000);        // 10,000 kg bought for 10,000.00
  buyIn("M03", march(1), "10:00", 2000, 1000, 1000);         // 1,000 kg for 1,000.00
  buyIn("M09", march(1), "11:00", 2000, 1000, 1000);         // not in the merchant table
  buyIn("C1", march(1), "11:30", 2000, 1000, 1000);          // nor this one, whose code begins C10's
  const accounts::ClosingResult r = close(march(1), march(1));
  ASSERT_TRUE(r.done);
  EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_SER"), 1.00);
  EXPECT_DOUBLE_EQ(*day("M01", march(1), "M_INT"), 0);
  EXPECT_DOUBLE_EQ(*day("M03", march(1), "M_SER"), 1.00);  // its own rate, 1.00 per 1,000 kg
  // Debit 1,001.00 lies above its first threshold: 2 % on the whole amount.
  EXPECT_DOUBLE_EQ(*day("M03", march(1), "M_INT"), 20.02);
  EXPECT_DOUBLE_EQ(*day("M09", march(1), "M_SER"), 0.10);
  EXPECT_DOUBLE_EQ(*day("M09", march(1), "M_INT"), 0);
  EXPECT_DOUBLE_EQ(*day("C1", march(1), "M_INT"), 0);
  EXPECT_DOUBLE_EQ(*day("C1", march(1), "M_SER"), 0.10);
  // The run's figures are those of every merchant walked together.
  EXPECT_EQ(r.merchants, 4u);
  EXPECT_DOUBLE_EQ(r.service, 2.20);
  EXPECT_DOUBLE_EQ(r.interest, 20.02);
}

// Marked transactions are not replayed; a marked day record is still cleared and walked; a
// weighing after the cut-off belongs to the next day; the same period twice gives the same
// table.
TEST_F(PeriodClosingTest, MarksCutOffAndRunningTwice) {
  *rt.vars().find("CCUTTM") = Value::text("18:00");
  buyIn("M01", march(1), "17:59", 2000, 1000, 1000);
  buyIn("M01", march(1), "18:01", 3000, 1000, 1000);
  buyIn("M01", march(1), "12:00", 9000, 1000, 1000, true);
  opening("M02", march(1), -1000, 0, true);
  opening("M02", march(2), 0);
  add("MONEY1", {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M02")}, {"DATE", Value::date(march(1))},
                 {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(500)}});
  {
    Workspace other;
    WorkArea& s = other.area(1);
    s.use(dir.file("status.dbf"), OpenMode::Exclusive);
    s.goTo(2);
    s.put("M_IN", Value::number(777));  // a stale total from an earlier booking
  }
  ASSERT_TRUE(close(march(1), march(2)).done);
  EXPECT_DOUBLE_EQ(*day("M01", march(1), "P_IN"), 1000);
  EXPECT_DOUBLE_EQ(*day("M01", march(2), "P_IN"), 2000);
  EXPECT_DOUBLE_EQ(*day("M01", march(2), "Q_W1"), 1);
  // The marked record of M02 is walked from its opening: -1,000.00 + 500.00, interest 0.50.
  EXPECT_DOUBLE_EQ(*day("M02", march(2), "M_IN"), 0);  // the stale total cleared
  EXPECT_DOUBLE_EQ(*day("M02", march(2), "M_BEG"), -500.50);
  const std::string once = statusFile();
  ASSERT_TRUE(close(march(1), march(2)).done);
  EXPECT_EQ(statusFile(), once);
}

// A table that cannot be opened stops the run before anything changes; so does a value that
// does not fit its field, naming the merchant and the day.
TEST_F(PeriodClosingTest, FailuresChangeNothing) {
  opening("M01", march(1), -20000);
  const std::string before = statusFile();
  ASSERT_EQ(::rename(dir.file("stock.dbf").c_str(), dir.file("stock.away").c_str()), 0);
  accounts::ClosingResult r = close(march(1), march(3));
  EXPECT_FALSE(r.done);
  EXPECT_EQ(statusFile(), before);
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), march(1));
  EXPECT_TRUE(active.empty());
  ASSERT_EQ(::rename(dir.file("stock.away").c_str(), dir.file("stock.dbf").c_str()), 0);

  opening("M02", march(1), -99999990);
  const std::string withDebit = statusFile();
  ui.said.clear();
  r = close(march(1), march(3));
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.problem.find("M02"), std::string::npos) << r.problem;
  EXPECT_EQ(statusFile(), withDebit);
  ASSERT_FALSE(ui.said.empty());
}

// Two day records of one merchant and day, as older tables hold them: the first in index order is
// the day's record for the closing as for a booking; the other's totals are cleared and nothing
// is carried into it.
TEST_F(PeriodClosingTest, DuplicateDayRecords) {
  opening("M01", march(1), -1000);
  add("STATUS", {{"DATE", Value::date(march(2))}, {"CODE", Value::text("M01")}, {"M_IN", Value::number(777)}});
  add("STATUS", {{"DATE", Value::date(march(2))}, {"CODE", Value::text("M01")},
                 {"M_BEG", Value::number(5000, 12, 2)}, {"M_IN", Value::number(555)}, {"M_INT", Value::number(9)}});
  add("MONEY1", {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"DATE", Value::date(march(2))},
                 {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(300)}});
  {
    Workspace other;
    WorkArea& s = other.area(1);
    s.use(dir.file("status.dbf"), OpenMode::Shared, {}, true);
    const std::vector<accounts::DuplicateDay> listed = accounts::duplicateDays(s.table());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].date, "20240302");
    EXPECT_EQ(listed[0].records, (std::vector<uint32_t>{2, 3}));
  }
  ASSERT_TRUE(close(march(1), march(2)).done);
  auto field = [&](uint32_t record, const char* name) {
    Workspace other;
    WorkArea& s = other.area(1);
    s.use(dir.file("status.dbf"), OpenMode::Shared);
    s.goTo(record);
    return s.get(name).asNumber();
  };
  // Record 2: the carried opening (-1,000.00 less a day's interest) and the deposit replayed.
  EXPECT_DOUBLE_EQ(field(2, "M_BEG"), -1001);
  EXPECT_DOUBLE_EQ(field(2, "M_IN"), 300);
  EXPECT_DOUBLE_EQ(*day("M01", march(3), "M_BEG"), -701.70);
  // Record 3: totals cleared, its opening as it was.
  EXPECT_DOUBLE_EQ(field(3, "M_IN"), 0);
  EXPECT_DOUBLE_EQ(field(3, "M_INT"), 0);
  EXPECT_DOUBLE_EQ(field(3, "M_BEG"), 5000);

  // A booking of that day goes to the record the closing wrote.
  ASSERT_TRUE(access.OPEN(".\\", "STATUS", "dtos(date)+code", false, "STATUS", "STATUS"));
  ASSERT_TRUE(access.OPEN(".\\", "MONEY1", "dtos(date)+time+Ticket", false, "MONEY1", "MONEY1", "WDATA"));
  WorkArea& w = *ws.find("WDATA");
  w.goTo(1);
  ASSERT_TRUE(accounts::UPSTATUS(station.booking(), 7, +1, false));
  ws.closeAll();
  EXPECT_DOUBLE_EQ(field(2, "M_IN"), 600);
  EXPECT_DOUBLE_EQ(field(3, "M_IN"), 0);
}

// The record of the last run in closing.lck is believed only when it is one: a damaged one (a
// flipped bit, a cut or garbled text, days the table never had, more day records than it holds)
// stops the closing before it changes anything, naming the file.
TEST_F(PeriodClosingTest, ADamagedClosingRecordIsRefused) {
  opening("M01", march(1), -20000);
  ASSERT_TRUE(close(march(1), march(3)).done);  // day records of 1 to 4 March
  const std::string lockFile = dir.file("closing.lck");
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  } cases[] = {
      {"sound, completed", "completed 20240301 20240303 4 ADMIN yard 2024-03-04 08:00\nterm Calc/Rate1 0.1\n", false},
      {"sound, interrupted", "running 20240302 20240303 4 ADMIN yard 2024-03-04 08:00\n", false},
      {"no record yet", "", false},
      {"a bit flipped in the first year", "running 20200302 20240303 4 ADMIN yard 2024-03-04 08:00\n", true},
      {"a bit flipped in the last year", "running 20240302 20640303 4 ADMIN yard 2024-03-04 08:00\n", true},
      {"more day records than the table", "running 20240302 20240303 40 ADMIN yard 2024-03-04 08:00\n", true},
      {"no such day", "running 20240231 20240303 4 ADMIN yard 2024-03-04 08:00\n", true},
      {"days reversed", "completed 20240303 20240302 4 ADMIN yard 2024-03-04 08:00\n", true},
      {"unknown state", "runnibg 20240302 20240303 4 ADMIN yard 2024-03-04 08:00\n", true},
      {"count not a number", "running 20240302 20240303 4x ADMIN yard 2024-03-04 08:00\n", true},
      {"cut short", "running 20240302 20240303 4 ADMIN yard 2024-03-0", true},
      {"a garbled line of terms", "completed 20240301 20240303 4 ADMIN yard 2024-03-04 08:00\nterm\x01 0.1\n", true},
      {"garbage", std::string("\xff\xfe\x00\x13\n", 5), true},
  };
  for (const Case& c : cases) {
    testsupport::writeFile(lockFile, c.text);
    const std::map<std::string, std::string> before = files();
    ui.said.clear();
    const accounts::ClosingResult r = close(march(3), march(3));
    EXPECT_EQ(r.done, !c.refused) << c.name << ": " << r.problem;
    if (!c.refused) continue;
    EXPECT_EQ(files(), before) << c.name;
    ASSERT_FALSE(ui.said.empty()) << c.name;
    EXPECT_NE(ui.said.back().text.find(lockFile), std::string::npos) << c.name << ": " << cp874ToUtf8(ui.said.back().text);
  }
}

// Input that `check` finds faulty stops the closing before its first write: every file stays as
// it was, and the operator is told which file.
TEST_F(PeriodClosingTest, DamagedInputIsRefused) {
  opening("M01", march(1), -20000);
  buyIn("M01", march(1), "09:00", 15000, 5200, 4500);
  add("MONEY1", {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"DATE", Value::date(march(2))},
                 {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(300)}});
  ASSERT_TRUE(close(march(1), march(3)).done);  // builds every index
  const std::string sound = dir.path() + "-sound";
  std::filesystem::copy(dir.path(), sound);
  struct Case {
    const char* name;
    const char* table;
    uint32_t record;
    const char* field;
    std::string bytes;
    const char* file;  // named to the operator
  } cases[] = {
      {"a day record moved behind its index", "STATUS", 1, "CODE", "M02", "status.ntx"},
      {"a weighing's day changed behind its index", "WDATA1", 1, "DAYOUT", "20240302", "wdata13.ntx"},
      {"a deposit's time changed behind its index", "MONEY1", 1, "TIME", "07:00", "money1.ntx"},
      {"a merchant's code changed behind its index", "COMPANY", 1, "CODE", "M09", "company.ntx"},
      {"garbage in a weight", "WDATA1", 1, "WOUT", "5x", "wdata1.dbf"},
      {"a day that does not exist", "STATUS", 2, "DATE", "20240231", "status.dbf"},
      {"a broken deletion flag", "MONEY1", 1, "", "?", "money1.dbf"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::copy(sound, dir.path());
    poke(c.table, c.record, c.field, c.bytes);
    const std::map<std::string, std::string> before = files();
    ui.said.clear();
    const accounts::ClosingResult r = close(march(1), march(3));
    EXPECT_FALSE(r.done) << c.name;
    EXPECT_EQ(files(), before) << c.name;
    ASSERT_FALSE(ui.said.empty()) << c.name;
    EXPECT_NE(ui.said.back().text.find(dir.file(c.file)), std::string::npos)
        << c.name << ": " << cp874ToUtf8(ui.said.back().text);
  }
  std::filesystem::remove_all(sound);
}

// The period dialog's rules, against a fake today of 1 June 2024, with the next closing starting
// 120 days back.
TEST(ClosingPeriod, WhatTheDialogRefuses) {
  platform::FakeClock clock{{2024, 6, 1, 9, 0, 0}};
  Workspace ws;
  Runtime rt(ws, clock);
  const JulianDay today = julianFromYmd(2024, 6, 1);
  rt.vars().declarePublic("CLOCKAC") = Value::date(today - 200);
  const JulianDay start = today - 120;
  struct Case {
    JulianDay first, last;
    bool firstOk, lastOk;
  } cases[] = {
      {today - 120, today - 61, true, true},   // the first day not closed, however far back
      {today - 90, today - 80, false, true},   // 90 days back
      {today - 89, today - 30, false, true},   // after the first day not closed
      {today - 125, today - 66, false, true},  // more than 90 back
      {today - 120, today - 60, true, false},  // a span of 60 days
      {today - 120, today - 121, true, false}, // the last before the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accounts::firstDayFault(rt, c.first, start).empty(), c.firstOk) << c.first - today;
    EXPECT_EQ(accounts::lastDayFault(rt, c.first, c.last).empty(), c.lastOk) << c.first - today << " " << c.last - today;
  }
  EXPECT_TRUE(accounts::firstDayFault(rt, today - 89, today).empty());
  EXPECT_FALSE(accounts::firstDayFault(rt, kEmptyDate, today).empty());
  rt.vars().declarePublic("CLOCKAC") = Value::date(today - 10);
  EXPECT_FALSE(accounts::firstDayFault(rt, today - 11, today).empty());  // before the lock date
  EXPECT_FALSE(accounts::lastDayFault(rt, today - 20, today - 11).empty());
  // The start itself is accepted before the lock date too (the days from it on wait for their
  // carry); another day before the lock date is not.
  EXPECT_TRUE(accounts::firstDayFault(rt, today - 30, today - 30).empty());
  EXPECT_TRUE(accounts::firstDayFault(rt, today - 120, today - 120).empty());
  EXPECT_FALSE(accounts::firstDayFault(rt, today - 29, today - 30).empty());
}

}  // namespace
