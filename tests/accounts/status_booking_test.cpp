#include "accounts/status_booking.h"
#include "app/active_writer.h"
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include "platform/fault_hook.h"
#include "shell/error_handler.h"
#include "support/defaulting_dialog.h"
#include "storage/catalogue.h"
#include "storage/transaction_kind.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

// A yard with the day records, the audit trail and one transaction table open under WDATA.
class StatusBookingTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  StatusBookingTest() {
    rt.vars().declarePublic("CCUTTM") = Value::text("24:00");
    rt.vars().declarePublic("CAMTFIX") = Value::number(2);
    rt.vars().declarePublic("CDECCOR") = Value::text("N");
    rt.vars().declarePublic("CAUDITR") = Value::text("N");
    rt.vars().declarePublic("CLASTAC") = Value::date(julianFromYmd(2024, 3, 1));
    for (const char* name : {"STATUS", "AUDIT"}) {
      const storage::TableDef* t = storage::findTable(name);
      const std::string lower = platform::asciiLower(name);
      DbfTable::create(dir.file(lower + ".dbf"), t->fields);
      EXPECT_TRUE(access.OPEN(".\\", name, t->indexes[0].expression, false, name, name));
    }
  }
  // Opens the table of the kind as WDATA with one record of the given fields.
  void transaction(int kind, std::vector<std::pair<const char*, Value>> fields) {
    const std::string table = storage::transactionTable(kind);
    if (!ws.find("WDATA")) {
      const std::string lower = platform::asciiLower(table);
      DbfTable::create(dir.file(lower + ".dbf"), storage::findTable(table)->fields);
      ASSERT_TRUE(access.OPEN(".\\", table, "TICKET", false, table, table, "WDATA"));
      ASSERT_TRUE(access.ADD_REC(0));
    } else {
      ws.select(ws.find("WDATA")->number());
      ASSERT_TRUE(access.REC_LOCK(0));
    }
    WorkArea& w = ws.current();
    for (const auto& [name, value] : fields) w.put(name, value);
    access.commitAll();
    ws.unlockAll();
  }
  double day(const char* code, int y, int m, int d, const char* field) {
    WorkArea& s = *ws.find("STATUS");
    std::string key = dtos(julianFromYmd(y, m, d)) + code;
    key.resize(8 + 10, ' ');
    if (!s.seek(key)) return -999999;
    return s.get(field).asNumber();
  }
  bool book(int kind, int sign) { return accounts::UPSTATUS(context, kind, sign); }
  std::vector<JulianDay> activeWritten;
  accounts::BookingContext context{rt, access, ui, [this](JulianDay d) { activeWritten.push_back(d); }};
};

Value date(int y, int m, int d) { return Value::date(julianFromYmd(y, m, d)); }

// A deposit after the cut-off belongs to the next day; without a cut-off to its own. An edit
// from 500 to 700 is a take-out and a booking; the count stays.
TEST_F(StatusBookingTest, DepositsByBusinessDayAndEdits) {
  *rt.vars().find("CCUTTM") = Value::text("22:00");
  transaction(7, {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"DATE", date(2024, 3, 5)},
                  {"TIME", Value::text("23:30")}, {"AMOUNT", Value::number(1000)}});
  ASSERT_TRUE(book(7, +1));
  EXPECT_EQ(day("M01", 2024, 3, 6, "M_IN"), 1000);
  EXPECT_EQ(day("M01", 2024, 3, 5, "M_IN"), -999999);  // no record of the calendar day
  *rt.vars().find("CCUTTM") = Value::text("24:00");
  transaction(7, {{"TICKET", Value::text("000002")}, {"AMOUNT", Value::number(500)}});
  ASSERT_TRUE(book(7, +1));
  EXPECT_EQ(day("M01", 2024, 3, 5, "M_IN"), 500);
  ASSERT_TRUE(book(7, -1));
  transaction(7, {{"AMOUNT", Value::number(700)}});
  ASSERT_TRUE(book(7, +1));
  EXPECT_EQ(day("M01", 2024, 3, 5, "M_IN"), 700);
  EXPECT_EQ(day("M01", 2024, 3, 5, "Q_R1"), 1);
  EXPECT_TRUE(rt.vars().find("CNEEDCALC")->asLogical());
  EXPECT_EQ(ws.current().alias(), "WDATA");
}

struct WeighingCase {
  int kind;
  double win, wout, price;
  std::vector<std::tuple<const char*, const char*, double>> expected;  // merchant, field, value
};

TEST_F(StatusBookingTest, WeighingPostings) {
  const WeighingCase cases[] = {
      {4, 8000, 20000, 0, {{"M01", "P_MOV", -12000}, {"M01", "Q_W4", 1}}},
      {2, 8000, 20000, 0, {{"M01", "P_OUT", 12000}, {"M01", "M_MOV", 50}, {"M01", "M_SCL", 30}}},
      {3, 20000, 10000, 5000,
       {{"S01", "M_TRN", 50000}, {"S01", "P_TRN", -10000}, {"S01", "Q_W3", 0}, {"S01", "M_SCL", 30},
        {"M01", "M_TRN", -50000}, {"M01", "P_TRN", 10000}, {"M01", "Q_W3", 1}, {"M01", "M_SCL", 0}}},
  };
  int dayOfMonth = 4;
  for (const WeighingCase& c : cases) {
    ++dayOfMonth;  // each kind on a day of its own
    if (WorkArea* w = ws.find("WDATA")) w->close();
    transaction(c.kind, {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")},
                         {"FARMER", Value::text("S01")}, {"DAYOUT", date(2024, 3, dayOfMonth)}, {"TMOUT", Value::text("10:00")},
                         {"WIN", Value::number(c.win)}, {"WOUT", Value::number(c.wout)}, {"PRICE", Value::number(c.price)},
                         {"MOVE", Value::number(50)}, {"SCALE", Value::number(30)}, {"STAT", Value::text("2")}});
    ASSERT_TRUE(book(c.kind, +1));
    for (const auto& [code, field, value] : c.expected)
      EXPECT_EQ(day(code, 2024, 3, dayOfMonth, field), value) << "kind " << c.kind << " " << code << " " << field;
  }
}

// A booking or a take-out dated before CLASTAC moves it back and writes "Active" (either changes
// every balance carried from its day); one dated later leaves it.
TEST_F(StatusBookingTest, RecalculationStartMovesBackWithEitherSign) {
  transaction(8, {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"DATE", date(2024, 2, 20)},
                  {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(10)}});
  ASSERT_TRUE(book(8, -1));
  EXPECT_EQ(activeWritten, std::vector<JulianDay>{julianFromYmd(2024, 2, 20)});
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), julianFromYmd(2024, 2, 20));
  ASSERT_TRUE(book(8, +1));
  EXPECT_EQ(day("M01", 2024, 2, 20, "M_OUT"), 0);  // -10 then +10
  EXPECT_EQ(day("M01", 2024, 2, 20, "Q_R2"), 0);
  transaction(8, {{"DATE", date(2024, 2, 10)}});
  ASSERT_TRUE(book(8, +1));
  transaction(8, {{"DATE", date(2024, 2, 25)}});
  ASSERT_TRUE(book(8, -1));
  EXPECT_EQ(activeWritten, (std::vector<JulianDay>{julianFromYmd(2024, 2, 20), julianFromYmd(2024, 2, 10)}));
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), julianFromYmd(2024, 2, 10));
}

// A back-dated booking whose write of "Active" or of the installation's recalculation start
// fails shows the failure, naming the file, to the error handler; the booking stands.
TEST_F(StatusBookingTest, AFailedWriteOfTheStartReachesTheErrorHandler) {
  testsupport::writeFile(dir.file("kesto.ini"), "[Date]\r\nActive=01/03/2024\r\n");
  shell::Configuration config(rt, clock);
  std::string problem;
  ASSERT_TRUE(config.load(dir.file("kesto.ini"), problem)) << problem;
  storage::ClosingLock lock(dir.path());
  context.writeActive = app::bookingActiveWriter(config);
  context.closing = &lock;
  testsupport::DefaultingDialog dialog;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [](int) {}};
  handler.install();
  const struct {
    const char* file;
    int day;  // of February, each before the one before
  } cases[] = {{"kesto.ini", 20}, {"recalc.day", 10}};
  for (const auto& c : cases) {
    const std::string before = platform::isFile(dir.file(c.file)) ? testsupport::readFile(dir.file(c.file)) : "";
    transaction(7, {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"DATE", date(2024, 2, c.day)},
                    {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(10)}});
    dialog.shown.clear();
    {
      platform::FailNth hook(platform::IoOp::Write, 1, platform::IoFault::NoSpace, c.file);
      platform::ScopedFaultHook installed(hook);
      EXPECT_TRUE(book(7, +1)) << c.file;
      EXPECT_TRUE(hook.fired()) << c.file;
    }
    ASSERT_EQ(dialog.shown.size(), 1u) << c.file;
    EXPECT_NE(dialog.shown[0].find(dir.file(c.file)), std::string::npos) << dialog.shown[0];
    EXPECT_EQ(platform::isFile(dir.file(c.file)) ? testsupport::readFile(dir.file(c.file)) : "", before) << c.file;
    EXPECT_EQ(day("M01", 2024, 2, c.day, "M_IN"), 10) << c.file;
  }
}

// With the audit switch on, a take-out records each audited field whose edit value differs.
TEST_F(StatusBookingTest, AnEditedRemarkIsAudited) {
  *rt.vars().find("CAUDITR") = Value::text("Y");
  *rt.vars().find("CUSER") = Value::text("ADMIN");
  transaction(7, {{"TICKET", Value::text("000009")}, {"COMPANY", Value::text("M01")}, {"DATE", date(2024, 3, 5)},
                  {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(500)}, {"REMARK1", Value::text("cash")},
                  {"STAFF", Value::text("ADMIN")}});
  // The screen's values: all as stored but the first remark.
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"cTICKET", Value::text("000009")}, {"cCOMPANY", Value::text("M01")}, {"cREMARK1", Value::text("cheque")},
           {"cREMARK2", Value::text("")}, {"cdate", date(2024, 3, 5)}, {"ctime", Value::text("09:00")},
           {"cAmount", Value::number(500)}})
    rt.vars().declarePublic(name) = value;
  ASSERT_TRUE(book(7, -1));
  WorkArea& audit = *ws.find("AUDIT");
  EXPECT_EQ(audit.recCount(), 1u);
  audit.goTop();
  std::string caption = cp874ToUtf8(audit.get("DESCRIP").asText());
  caption.erase(caption.find_last_not_of(' ') + 1);
  EXPECT_EQ(caption, "หมายเหตุ 1");
  EXPECT_EQ(audit.get("TICKET").asText(), "7-000009");
  EXPECT_EQ(audit.get("OLDDATA").asText().substr(0, 4), "cash");
  EXPECT_EQ(audit.get("NEWDATA").asText().substr(0, 6), "cheque");
  EXPECT_EQ(audit.get("STAFF").asText().substr(0, 5), "ADMIN");
}

// The take-out reads the audit switch in either case: a lower-case "y" records too.
TEST_F(StatusBookingTest, TheAuditSwitchInEitherCase) {
  *rt.vars().find("CUSER") = Value::text("ADMIN");
  transaction(7, {{"TICKET", Value::text("000009")}, {"COMPANY", Value::text("M01")}, {"DATE", date(2024, 3, 5)},
                  {"TIME", Value::text("09:00")}, {"AMOUNT", Value::number(500)}, {"STAFF", Value::text("ADMIN")}});
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"cTICKET", Value::text("000009")}, {"cCOMPANY", Value::text("M01")}, {"cREMARK1", Value::text("")},
           {"cREMARK2", Value::text("")}, {"cdate", date(2024, 3, 5)}, {"ctime", Value::text("09:00")},
           {"cAmount", Value::number(700)}})
    rt.vars().declarePublic(name) = value;
  WorkArea& audit = *ws.find("AUDIT");
  for (const auto& [audited, entries] : std::vector<std::pair<const char*, uint32_t>>{{"n", 0}, {"y", 1}, {"N", 1}}) {
    *rt.vars().find("CAUDITR") = Value::text(audited);
    ASSERT_TRUE(book(7, -1));
    ASSERT_TRUE(book(7, +1));
    EXPECT_EQ(audit.recCount(), entries) << audited;
  }
}

// A transfer sale posts to the seller's and the buyer's day: whichever write of the day records
// fails, the sale is booked for both merchants or for neither.
TEST_F(StatusBookingTest, ATransferSaleIsBookedForBothMerchantsOrNeither) {
  testsupport::DefaultingDialog dialog;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [](int) {}};
  handler.install();
  transaction(3, {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")},
                  {"FARMER", Value::text("S01")}, {"DAYOUT", date(2024, 3, 5)}, {"TMOUT", Value::text("10:00")},
                  {"WIN", Value::number(20000)}, {"WOUT", Value::number(10000)}, {"PRICE", Value::number(5000)},
                  {"STAT", Value::text("2")}});
  // Both day records exist: each write now is a posting.
  ASSERT_TRUE(book(3, +1));
  int booked = 1;
  bool sawRefusal = false;
  for (uint64_t nth = 1; nth <= 4; ++nth) {
    bool ok;
    {
      platform::FailNth hook(platform::IoOp::Write, nth, platform::IoFault::NoSpace, "status");
      platform::ScopedFaultHook installed(hook);
      ok = book(3, +1);
    }
    booked += ok ? 1 : 0;
    sawRefusal = sawRefusal || !ok;
    EXPECT_EQ(day("S01", 2024, 3, 5, "M_TRN"), 50000.0 * booked) << "write " << nth << " refused";
    EXPECT_EQ(day("M01", 2024, 3, 5, "M_TRN"), -50000.0 * booked) << "write " << nth << " refused";
  }
  EXPECT_TRUE(sawRefusal);
}

}  // namespace
