#include "reports/statement_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "app/workstation.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using common::thai;
using xbase::JulianDay;
using xbase::Value;

JulianDay march(int d) { return xbase::julianFromYmd(2024, 3, d); }

// One line of a work table: its texts trimmed, its numbers, its dates as DD/MM/YYYY.
struct Row {
  std::map<std::string, std::string> text;
  std::map<std::string, double> number;
};

// A yard with every source of the statement (empty unless a test adds records) and the user
// CLERK; amounts rounded strictly.
class StatementBuildTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  StatementBuildTest() {
    std::vector<std::string> globals = app::kBookingGlobals;
    globals.push_back("CDRV4");
    station.declareDefaults(globals);
    rt.vars().assign("CDECCOR", Value::text("N"));
    rt.vars().assign("CUSER", Value::text("CLERK"));
    rt.vars().assign("CDRV4", Value::text(".\\"));
    for (const char* t : {"STATUS", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6", "MONEY1", "MONEY2",
                          "STOCK"})
      xbase::DbfTable::create(dir.file(platform::asciiLower(t) + ".dbf"), storage::findTable(t)->fields);
  }

  // Appends a record with the given fields to a source table (through a station of its own).
  void add(const char* table, const std::map<std::string, Value>& fields, bool deleted = false) {
    xbase::Workspace other;
    xbase::WorkArea& a = other.area(1);
    a.use(dir.file(platform::asciiLower(table) + ".dbf"), xbase::OpenMode::Exclusive);
    a.append();
    for (const auto& [name, value] : fields) a.put(name, value);
    if (deleted) a.setDeleted(true);
    a.close();
  }
  // A completed weighing weighed out at the moment given.
  void weighing(const char* table, std::map<std::string, Value> fields, JulianDay out, const char* tmout,
                bool deleted = false) {
    fields.emplace("STAT", Value::text("2"));
    fields["DAYOUT"] = Value::date(out);
    fields["TMOUT"] = Value::text(tmout);
    add(table, fields, deleted);
  }

  reports::StatementResult build(JulianDay from, JulianDay to, const char* codeFrom = "M01", const char* codeTo = "M99") {
    return reports::buildStatement(rt, access, {codeFrom, codeTo, from, to, "CODE+STAT+TICKET"}, "CLERK", ui);
  }

  // Every record of the area in its index order.
  std::vector<Row> rows(const char* alias) {
    std::vector<Row> out;
    xbase::WorkArea* a = ws.find(alias);
    if (!a) return out;
    const auto& fields = a->table().fields();
    for (a->goTop(); !a->eof(); a->skip(1)) {
      Row r;
      for (size_t i = 0; i < fields.size(); ++i) {
        const Value v = a->get(static_cast<int>(i));
        if (v.type() == Value::Type::Number) r.number[fields[i].name] = v.asNumber();
        else if (v.type() == Value::Type::Date) r.text[fields[i].name] = xbase::dateToText(v.asDate());
        else r.text[fields[i].name] = xbase::cp874ToUtf8(common::trimmed(v.asText()));
      }
      out.push_back(std::move(r));
    }
    return out;
  }

  static void expect(const Row& row, const std::map<std::string, std::string>& texts,
                     const std::map<std::string, double>& numbers) {
    for (const auto& [field, text] : texts) EXPECT_EQ(row.text.at(field), text) << field;
    for (const auto& [field, number] : numbers) EXPECT_DOUBLE_EQ(row.number.at(field), number) << field;
  }

  bool nothingOpen() {
    for (const char* alias : {"detail", "ProDet", "wdata", "STATUS"})
      if (ws.find(alias)) return false;
    return !platform::isFile(dir.file("d_clerk.dbf")) && !platform::isFile(dir.file("c_clerk.dbf"));
  }
};

// The buy-in of a ticket of 15,000 kg in and 5,200 out, 300 kg deducted, at 4,500 per 1,000 kg,
// with 50 unloading and 30 scale fees: the merchant's line holds the amount and the net, the fees
// stay the seller's; the product summary counts the trip and sums the figures and the remarks
// that are numbers.
TEST_F(StatementBuildTest, BuyInLineAndProductSummary) {
  weighing("WDATA1",
           {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"FARMER", Value::text("F01")},
            {"FMNAME", Value::text(thai("นายสมชาย"))}, {"PRODUCT", Value::text("P1")}, {"TRUCK", Value::text("1234")},
            {"REMARK1", Value::text("12.5")}, {"REMARK2", Value::text("abc")}, {"REMARK3", Value::text("3")},
            {"WIN", Value::number(15000)}, {"WOUT", Value::number(5200)}, {"ADJ_W", Value::number(300)},
            {"PRICE", Value::number(4500)}, {"MOVE", Value::number(50)}, {"SCALE", Value::number(30)}},
           march(15), "10:30");
  const reports::StatementResult r = build(march(15), march(15));
  ASSERT_TRUE(r.built());
  EXPECT_EQ(ws.current().alias(), "DETAIL");
  const std::vector<Row> lines = rows("detail");
  ASSERT_EQ(lines.size(), 1u);
  expect(lines[0], {{"CODE", "M01"}, {"STAT", "1"}, {"DESC", "รับซื้อเข้า"}, {"NAME", "นายสมชาย"},
                    {"DATE", "15/03/2024"}, {"TIME", "10:30"}, {"TRUCK", "1234"}, {"PRODUCT", "P1"}},
         {{"M_BUY", 42750.00}, {"P_IN", 9500}, {"PRICE", 4500}, {"ADJ_W", 300}, {"S_MOV", 50}, {"S_SCL", 30},
          {"M_MOV", 0}, {"M_SCL", 0}});
  const std::vector<Row> summary = rows("ProDet");
  ASSERT_EQ(summary.size(), 1u);
  expect(summary[0], {{"CODE", "M01"}, {"PRODUCT", "P1"}},
         {{"TRIP", 1}, {"WEIGHT", 9800}, {"ADJ_W", 300}, {"M_BUY", 42750.00}, {"P_IN", 9500}, {"S_MOV", 50},
          {"REMARK1", 12.5}, {"REMARK2", 0}, {"REMARK3", 3}});
}

// A transfer sale of 10,000 kg at 5,000 per 1,000 kg: the buying merchant pays and takes the
// quantity, the selling one is paid, gives it and bears the fees; each side is in the statement
// when its own code is in the range.
TEST_F(StatementBuildTest, TransferSaleGivesEachSideItsLine) {
  weighing("WDATA3",
           {{"TICKET", Value::text("000007")}, {"COMPANY", Value::text("M01")}, {"FARMER", Value::text("M05")},
            {"FMNAME", Value::text("SELLER")}, {"PRODUCT", Value::text("P1")}, {"WIN", Value::number(15000)},
            {"WOUT", Value::number(5000)}, {"PRICE", Value::number(5000)}, {"MOVE", Value::number(40)},
            {"SCALE", Value::number(20)}},
           march(15), "11:00");
  struct Case {
    const char *from, *to;
    std::vector<std::string> codes;
  } cases[] = {{"M01", "M05", {"M01", "M05"}}, {"M01", "M02", {"M01"}}, {"M03", "M09", {"M05"}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(build(march(15), march(15), c.from, c.to).built());
    std::vector<std::string> codes;
    for (const Row& l : rows("detail")) {
      codes.push_back(l.text.at("CODE"));
      const bool buyer = l.text.at("CODE") == "M01";
      EXPECT_EQ(l.text.at("STAT"), "3");
      EXPECT_EQ(l.text.at("DESC"), buyer ? "ซื้อโอน" : "ขายโอน");
      EXPECT_EQ(l.text.at("NAME"), buyer ? "SELLER" : "");
      EXPECT_DOUBLE_EQ(l.number.at("M_TRN"), buyer ? -50000.00 : 50000.00);
      EXPECT_DOUBLE_EQ(l.number.at("P_TRN"), buyer ? 10000 : -10000);
      EXPECT_DOUBLE_EQ(l.number.at("M_MOV"), buyer ? 0 : 40);
      EXPECT_DOUBLE_EQ(l.number.at("M_SCL"), buyer ? 0 : 20);
      EXPECT_DOUBLE_EQ(l.number.at("PRICE"), 5000);
    }
    EXPECT_EQ(codes, c.codes) << c.from << "-" << c.to;
    EXPECT_TRUE(rows("ProDet").empty());
  }
}

// The opening line is the first moment of the first business day; the day's charges carry the
// cut-off, its last moment. A day record after the first day gives no opening line, one with
// no charges no charge lines.
TEST_F(StatementBuildTest, OpeningAndChargesByCutOff) {
  add("STATUS", {{"DATE", Value::date(march(15))}, {"CODE", Value::text("M01")}, {"M_BEG", Value::number(-1000)},
                 {"P_BEG", Value::number(250)}, {"M_SER", Value::number(12.5)}, {"M_INT", Value::number(3.25)}});
  add("STATUS", {{"DATE", Value::date(march(15))}, {"CODE", Value::text("M02")}});
  add("STATUS", {{"DATE", Value::date(march(16))}, {"CODE", Value::text("M01")}, {"M_BEG", Value::number(-500)}});
  add("STATUS", {{"DATE", Value::date(march(17))}, {"CODE", Value::text("M01")}, {"M_SER", Value::number(9)}});
  struct Case {
    const char* cutOff;
    const char *openingDate, *openingTime;
  } cases[] = {{"06:00", "14/03/2024", "06:01"}, {"06:05", "14/03/2024", "06:06"}, {"24:00", "15/03/2024", "00:00"}};
  for (const Case& c : cases) {
    rt.vars().assign("CCUTTM", Value::text(c.cutOff));
    ASSERT_TRUE(build(march(15), march(16)).built());
    const std::vector<Row> lines = rows("detail");
    std::vector<std::string> kinds;
    for (const Row& l : lines) kinds.push_back(l.text.at("CODE") + l.text.at("STAT"));
    EXPECT_EQ(kinds, (std::vector<std::string>{"M010", "M01X", "M01Y", "M020"})) << c.cutOff;
    if (lines.size() != 4) continue;
    EXPECT_EQ(lines[0].text.at("DESC"), "ยอดยกมา");
    EXPECT_EQ(lines[0].text.at("DATE"), c.openingDate) << c.cutOff;
    EXPECT_EQ(lines[0].text.at("TIME"), c.openingTime) << c.cutOff;
    EXPECT_DOUBLE_EQ(lines[0].number.at("M_BEG"), -1000);
    EXPECT_DOUBLE_EQ(lines[0].number.at("P_BEG"), 250);
    for (int i : {1, 2}) {
      EXPECT_EQ(lines[i].text.at("DATE"), "15/03/2024");
      EXPECT_EQ(lines[i].text.at("TIME"), c.cutOff) << c.cutOff;
    }
    EXPECT_EQ(lines[1].text.at("DESC"), "ค่าบริการ");
    EXPECT_DOUBLE_EQ(lines[1].number.at("M_SER"), 12.5);
    EXPECT_EQ(lines[2].text.at("DESC"), "ดอกเบี้ย");
    EXPECT_DOUBLE_EQ(lines[2].number.at("M_INT"), 3.25);
  }
}

// Which weighings and documents belong to a business day with the cut-off 18:00: weighed out
// at 18:00 on 1 March is still 1 March, at 18:01 already 2 March. Waiting tickets and cancelled
// ones are never copied; the other kinds give their own lines.
TEST_F(StatementBuildTest, BusinessDayWindowAndKinds) {
  rt.vars().assign("CCUTTM", Value::text("18:00"));
  auto ticket = [](const char* number, const char* company) {
    return std::map<std::string, Value>{{"TICKET", Value::text(number)}, {"COMPANY", Value::text(company)},
                                        {"PRODUCT", Value::text("P1")}, {"WIN", Value::number(8000)},
                                        {"WOUT", Value::number(9000)}, {"ADJ_W", Value::number(100)},
                                        {"MOVE", Value::number(10)},   {"SCALE", Value::number(20)},
                                        {"ADJ_M", Value::number(5)}};
  };
  weighing("WDATA2", ticket("000001", "M01"), xbase::julianFromYmd(2024, 3, 1), "18:00");
  weighing("WDATA2", ticket("000002", "M01"), xbase::julianFromYmd(2024, 3, 1), "18:01");
  weighing("WDATA2", ticket("000003", "M01"), xbase::julianFromYmd(2024, 3, 2), "18:01");
  weighing("WDATA2", ticket("000004", "M01"), xbase::julianFromYmd(2024, 3, 2), "09:00", true);
  auto waiting = ticket("000005", "M01");
  waiting["STAT"] = Value::text("1");
  weighing("WDATA2", waiting, xbase::julianFromYmd(2024, 3, 2), "10:00");
  weighing("WDATA4", ticket("000006", "M01"), xbase::julianFromYmd(2024, 3, 2), "10:00");
  weighing("WDATA5", ticket("000007", "M01"), xbase::julianFromYmd(2024, 3, 2), "10:00");
  weighing("WDATA6", ticket("000008", "M01"), xbase::julianFromYmd(2024, 3, 2), "10:00");
  for (auto [table, number, amount] : {std::tuple{"MONEY1", "000009", 700.0}, std::tuple{"MONEY2", "000010", 300.0},
                                       std::tuple{"STOCK", "000011", -40.0}}) {
    std::map<std::string, Value> document = {{"TICKET", Value::text(number)}, {"COMPANY", Value::text("M01")},
                                             {"DATE", Value::date(xbase::julianFromYmd(2024, 3, 1))},
                                             {"TIME", Value::text("19:00")}, {"REMARK1", Value::text("R")},
                                             {"AMOUNT", Value::number(amount)}};
    if (std::string(table) == "STOCK") document["PRODUCT"] = Value::text("P1");
    add(table, document);
  }
  ASSERT_TRUE(build(xbase::julianFromYmd(2024, 3, 2), xbase::julianFromYmd(2024, 3, 2)).built());
  std::map<std::string, Row> byTicket;
  for (const Row& l : rows("detail")) byTicket[l.text.at("TICKET")] = l;
  std::vector<std::string> tickets;
  for (const auto& [t, l] : byTicket) tickets.push_back(t);
  EXPECT_EQ(tickets, (std::vector<std::string>{"000002", "000006", "000007", "000008", "000009", "000010", "000011"}));
  struct Case {
    const char* ticket;
    const char* desc;
    const char* field;
    double value;
  } cases[] = {{"000002", "ตักออก", "P_OUT", 900},       {"000002", "ตักออก", "M_MOV", 10},
               {"000002", "ตักออก", "M_OTH", 5},         {"000006", "จ้างตาก", "P_MOV", -1100},
               {"000007", "รับเทรวม", "P_INC", 900},     {"000008", "จ้างชั่งรถ", "M_SCL", 20},
               {"000008", "จ้างชั่งรถ", "M_MOV", 0},     {"000008", "จ้างชั่งรถ", "ADJ_W", 0},
               {"000009", "รับฝากเงิน", "M_IN", 700},    {"000010", "ถอนเงินฝาก", "M_OUT", 300},
               {"000011", "ปรับปรุงจำนวน", "P_ADJ", -40}};
  for (const Case& c : cases) {
    if (!byTicket.count(c.ticket)) continue;
    const Row& l = byTicket[c.ticket];
    EXPECT_EQ(l.text.at("DESC"), c.desc) << c.ticket;
    EXPECT_DOUBLE_EQ(l.number.at(c.field), c.value) << c.ticket << " " << c.field;
  }
  EXPECT_EQ(byTicket["000008"].text.at("PRODUCT"), "");
  EXPECT_EQ(byTicket["000011"].text.at("PRODUCT"), "P1");
  EXPECT_EQ(byTicket["000009"].text.at("PRODUCT"), "");
  EXPECT_EQ(byTicket["000009"].text.at("REMARK1"), "R");
}

// An operator who stops the build between two records: nothing of it stays open or on disk, so
// nothing is printed from a half-built table.
TEST_F(StatementBuildTest, CancelledBuildLeavesNothing) {
  struct Cancelling : testsupport::ScriptedOperator {
    int asked = 0, cancelAt = 0;
    bool cancelRequested() override { return ++asked >= cancelAt; }
  } op;
  for (int i = 0; i < 5; ++i)
    weighing("WDATA1", {{"TICKET", Value::text("00000" + std::to_string(i))}, {"COMPANY", Value::text("M01")},
                        {"WIN", Value::number(9000)}, {"WOUT", Value::number(4000)}, {"PRICE", Value::number(1000)}},
             march(15), "10:00");
  add("MONEY1", {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"DATE", Value::date(march(15))},
                 {"TIME", Value::text("10:00")}, {"AMOUNT", Value::number(5)}});
  for (int at : {1, 3, 6}) {
    op.asked = 0;
    op.cancelAt = at;
    const reports::StatementResult r =
        reports::buildStatement(rt, access, {"M01", "M99", march(15), march(15), "CODE"}, "CLERK", op);
    EXPECT_EQ(r.outcome, reports::StatementOutcome::Cancelled) << at;
    EXPECT_TRUE(nothingOpen()) << at;
  }
}

// A source that cannot be opened ends the build with OPEN's message; nothing stays open.
TEST_F(StatementBuildTest, MissingSourceEndsTheBuild) {
  std::filesystem::remove(dir.file("money2.dbf"));
  const reports::StatementResult r = build(march(15), march(15));
  EXPECT_EQ(r.outcome, reports::StatementOutcome::SourceFailed);
  ASSERT_FALSE(ui.said.empty());
  EXPECT_EQ(xbase::cp874ToUtf8(ui.said.back().text), "ไม่พบแฟ้ม MONEY2");
  EXPECT_TRUE(nothingOpen());
}

}  // namespace
