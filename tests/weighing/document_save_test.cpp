#include "weighing/document_save.h"

#include <gtest/gtest.h>

#include "storage/transaction_kind.h"
#include "support/transaction_fixture.h"
#include "weighing/navigation.h"

namespace {

using namespace xbase;

Value day(int y, int m, int d) { return Value::date(julianFromYmd(y, m, d)); }

// A yard with one document table of a kind open as WDATA (in date, time and number order).
class DocumentSaveTest : public ::testing::Test, public testsupport::TransactionFixture {
 protected:
  void open(int kind) {
    const std::string name = storage::transactionTable(kind);
    table(name.c_str(), "DTOS(DATE)+TIME+TICKET", "WDATA");
    kind_ = kind;
  }
  // The screen of a new document: what an operator would have entered.
  void screen(std::vector<std::pair<const char*, Value>> changes = {}) {
    std::vector<std::pair<const char*, Value>> base = {
        {"CTICKET", Value::text("000010")}, {"CCOMPANY", Value::text("M01")}, {"CPRODUCT", Value::text("")},
        {"CREMARK1", Value::text("cash")},   {"CREMARK2", Value::text("")},    {"CDATE", day(2024, 3, 5)},
        {"CTIME", Value::text("10:00")},     {"CAMOUNT", Value::number(1000)}};
    for (const auto& [name, value] : base) rt.vars().declarePublic(name) = value;
    for (const auto& [name, value] : changes) rt.vars().declarePublic(name) = value;
  }
  weighing::SaveResult add() { return weighing::saveDocument(context, kind_, true); }
  weighing::SaveResult edit(uint32_t record) { return weighing::saveDocument(context, kind_, false, record); }
  double on(const char* code, int d, const char* field) { return status(code, 2024, 3, d, field); }
  int kind_ = 7;
};

// A deposit after the cut-off belongs to the next business day; corrections of its amount,
// merchant and date move the booking with the stored document, and a date before the
// recalculation start moves that start back.
TEST_F(DocumentSaveTest, ADepositFollowsItsCorrections) {
  open(7);
  *rt.vars().find("CCUTTM") = Value::text("22:00");
  screen({{"CTIME", Value::text("23:30")}});
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  WorkArea& w = *ws.find("WDATA");
  const uint32_t deposit = w.recNo();
  EXPECT_EQ(w.get("TICKET").asText(), "000010");
  EXPECT_EQ(w.get("STAFF").asText().substr(0, 5), "ADMIN");
  EXPECT_EQ(counter(7), "000011");
  EXPECT_EQ(on("M01", 6, "M_IN"), 1000);
  EXPECT_EQ(on("M01", 5, "M_IN"), -1);

  screen({{"CTIME", Value::text("23:30")}, {"CAMOUNT", Value::number(500)}});
  ASSERT_EQ(edit(deposit), weighing::SaveResult::Saved);
  EXPECT_EQ(on("M01", 6, "M_IN"), 500);
  screen({{"CTIME", Value::text("23:30")}, {"CAMOUNT", Value::number(700)}});
  ASSERT_EQ(edit(deposit), weighing::SaveResult::Saved);
  EXPECT_EQ(on("M01", 6, "M_IN"), 700);
  EXPECT_EQ(on("M01", 6, "Q_R1"), 1);

  screen({{"CCOMPANY", Value::text("M02")}, {"CAMOUNT", Value::number(700)}, {"CDATE", day(2024, 3, 7)}});
  ASSERT_EQ(edit(deposit), weighing::SaveResult::Saved);
  EXPECT_EQ(on("M01", 6, "M_IN"), 0);
  EXPECT_EQ(on("M01", 6, "Q_R1"), 0);
  EXPECT_EQ(on("M02", 7, "M_IN"), 700);
  EXPECT_TRUE(activeWritten.empty());
  screen({{"CCOMPANY", Value::text("M02")}, {"CAMOUNT", Value::number(700)}, {"CDATE", Value::date(julianFromYmd(2023, 12, 20))}});
  ASSERT_EQ(edit(deposit), weighing::SaveResult::Saved);
  EXPECT_EQ(activeWritten, std::vector<JulianDay>{julianFromYmd(2023, 12, 20)});
  EXPECT_EQ(counter(7), "000011");  // a correction takes no number

  // Without a cut-off the evening belongs to its own day.
  *rt.vars().find("CCUTTM") = Value::text("24:00");
  screen({{"CTIME", Value::text("23:30")}});
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  EXPECT_EQ(on("M01", 5, "M_IN"), 1000);
}

// What the save refuses stores nothing and takes no number.
TEST_F(DocumentSaveTest, RefusedDocumentsLeaveNoTrace) {
  struct Case {
    int kind;
    std::vector<std::pair<const char*, Value>> screen;
    const char* message;
  } cases[] = {
      {7, {{"CAMOUNT", Value::number(0)}}, "การระบุข้อมูลยังไม่ครบถ้วน"},
      {7, {{"CAMOUNT", Value::number(-5)}}, "จำนวนเงินต้องมากกว่าศูนย์"},
      {8, {{"CCOMPANY", Value::text("   ")}}, "การระบุข้อมูลยังไม่ครบถ้วน"},
      {8, {{"CCOMPANY", Value::text("M99")}}, "ไม่พบรหัสพ่อค้า M99"},
      {9, {{"CAMOUNT", Value::number(0)}}, "การระบุข้อมูลยังไม่ครบถ้วน"},
      {9, {{"CPRODUCT", Value::text("P99")}, {"CAMOUNT", Value::number(-500)}}, "ไม่พบรหัสสินค้า P99"},
      {7, {{"CTIME", Value::text("99:99")}}, "เวลาไม่ถูกต้อง ต้องเป็นชั่วโมง:นาที"},
      {8, {{"CCOMPANY", Value::text("M01-NORTH-YARD")}}, "COMPANY: รหัสยาวเกิน 10 ตัวอักษร !"},
      {7, {{"CDATE", day(2024, 2, 28)}}, "ห้ามใช้วันที่ก่อนหน้าวันที่ Lock ข้อมูล"},
  };
  rt.vars().declarePublic("CLOCKAC") = day(2024, 3, 1);
  table("PRODUCT", "CODE");
  for (const Case& c : cases) {
    if (WorkArea* w = ws.find("WDATA"); w && kind_ != c.kind) w->close();
    if (!ws.find("WDATA")) open(c.kind);
    screen(c.screen);
    EXPECT_EQ(add(), weighing::SaveResult::Refused) << c.message;
    EXPECT_EQ(said(), c.message);
    EXPECT_EQ(ws.find("WDATA")->recCount(), 0u) << c.message;
    EXPECT_EQ(counter(c.kind), "000010") << c.message;
  }
  // The lock date itself is accepted.
  screen({{"CDATE", day(2024, 3, 1)}, {"CAMOUNT", Value::number(10)}});
  open(7);
  EXPECT_EQ(add(), weighing::SaveResult::Saved);
}

// Stock adjustments: a negative quantity lowers the merchant's stock, the product may be empty;
// a withdrawal marked and unmarked leaves and rejoins its day.
TEST_F(DocumentSaveTest, StockAdjustmentsAndMarkedWithdrawals) {
  open(9);
  screen({{"CAMOUNT", Value::number(-500)}});
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  EXPECT_EQ(on("M01", 5, "P_ADJ"), -500);
  EXPECT_EQ(on("M01", 5, "Q_SK"), 1);
  ws.find("WDATA")->close();

  open(8);
  screen({{"CAMOUNT", Value::number(300)}});
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  EXPECT_EQ(on("M01", 5, "M_OUT"), 300);
  ui.answers = {true};
  ASSERT_TRUE(weighing::PDELETE(booking, 8));
  EXPECT_EQ(on("M01", 5, "M_OUT"), 0);
  EXPECT_EQ(on("M01", 5, "Q_R2"), 0);
  // A marked document cannot be corrected.
  const uint32_t record = ws.find("WDATA")->recNo();
  EXPECT_EQ(edit(record), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "ข้อมูลนี้ถูกสั่งลบ");
  ui.answers = {true};
  ASSERT_TRUE(weighing::PDELETE(booking, 8));
  EXPECT_EQ(on("M01", 5, "M_OUT"), 300);
  EXPECT_EQ(on("M01", 5, "Q_R2"), 1);

  // After the lock date moved past it the document can neither be corrected nor marked.
  rt.vars().declarePublic("CLOCKAC") = day(2024, 3, 6);
  EXPECT_EQ(edit(record), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "ห้ามแก้ไขข้อมูลก่อนหน้า 06/03/2024");
  EXPECT_FALSE(weighing::PDELETE(booking, 8));
  EXPECT_EQ(on("M01", 5, "M_OUT"), 300);
}

// An edited number must be six digits and not another document's; the counter held by another
// station stops a new document.
TEST_F(DocumentSaveTest, NumbersOfDocuments) {
  open(7);
  screen();
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  const uint32_t second = ws.find("WDATA")->recNo();
  for (const auto& [number, message] : std::vector<std::pair<const char*, const char*>>{
           {"12", "เลขที่เอกสารต้องเป็นตัวเลข 6 หลัก"}, {"000010", "เลขที่เอกสารนี้มีอยู่แล้ว"}}) {
    screen({{"CTICKET", Value::text(number)}});
    EXPECT_EQ(edit(second), weighing::SaveResult::Refused);
    EXPECT_EQ(said(), message);
  }
  screen({{"CTICKET", Value::text("000500")}});
  EXPECT_EQ(edit(second), weighing::SaveResult::Saved);
  EXPECT_EQ(ws.find("WDATA")->get("TICKET").asText(), "000500");

  WorkArea& holder = ws.area(150);
  holder.use(dir.file("consec.dbf"), OpenMode::Shared, "OTHER");
  screen();
  EXPECT_EQ(add(), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "แฟ้มเลขใบชั่งไม่สามารถเปิดได้");
  EXPECT_EQ(ws.find("WDATA")->recCount(), 2u);
  EXPECT_EQ(on("M01", 5, "M_IN"), 2000);
}

// With the audit switch on, a correction of remark 1 only leaves one audit row.
TEST_F(DocumentSaveTest, ACorrectedRemarkIsAudited) {
  open(7);
  screen();
  ASSERT_EQ(add(), weighing::SaveResult::Saved);
  *rt.vars().find("CAUDITR") = Value::text("Y");
  screen({{"CREMARK1", Value::text("cheque")}});
  ASSERT_EQ(edit(ws.find("WDATA")->recNo()), weighing::SaveResult::Saved);
  WorkArea& audit = *ws.find("AUDIT");
  ASSERT_EQ(audit.recCount(), 1u);
  audit.goTop();
  std::string caption = cp874ToUtf8(audit.get("DESCRIP").asText());
  EXPECT_EQ(caption.substr(0, caption.find_last_not_of(' ') + 1), "หมายเหตุ 1");
  EXPECT_EQ(audit.get("TICKET").asText().substr(0, 8), "7-000010");
}

}  // namespace
