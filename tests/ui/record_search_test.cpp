#include "weighing/screens/record_search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

// A transaction table open as WDATA (in record order), the merchants related to it.
class RecordSearchTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  RecordSearchTest() { common::registerProgramFunctions(rt, services); }
  void table(const char* name, const char* key, const char* alias,
             std::vector<std::vector<std::pair<const char*, Value>>> rows) {
    const std::string lower = platform::asciiLower(name);
    DbfTable::create(dir.file(lower + ".dbf"), storage::findTable(name)->fields);
    ASSERT_TRUE(access.OPEN(".\\", name, key, false, name, name, alias));
    for (const auto& row : rows) {
      ASSERT_TRUE(access.ADD_REC(0));
      for (const auto& [field, value] : row) ws.current().put(field, value);
      access.commitAll();
      ws.unlockAll();
    }
  }
  // Runs the dialog with act working in it.
  void run(int mode, const std::function<void(QWidget*)>& act) {
    uitest::whenModal(act);
    weighing::screens::searchRecords(screen, mode);
  }
  static void find(QWidget* w, const char* text) {
    uitest::fillIn(w, "text", text);
    uitest::clickOn(w, "find");
  }
  std::string said() { return ui.said.empty() ? std::string() : cp874ToUtf8(ui.said.back().text); }
  uint32_t current() { return ws.find("WDATA")->recNo(); }

  common::ProgramServices& services = station.services();
  ui::ScreenContext screen{rt, access, ui, sound, paths, {}};
};

Value text(const char* s) { return Value::text(utf8ToCp874(s)); }

// The search runs from the record after the current one, ignores case, does not wrap, and an
// empty text moves one record on; however the dialog closes, its record stays current.
TEST_F(RecordSearchTest, WeighingTicketsAreFoundForwardIgnoringCase) {
  std::vector<std::vector<std::pair<const char*, Value>>> rows;
  for (const char* plate : {"XYZ-1", "ABC-123", "กข 77", "abc 9"})
    rows.push_back({{"TICKET", Value::text("00000" + std::to_string(rows.size() + 1))},
                    {"DAYIN", Value::date(julianFromYmd(2024, 3, 1))}, {"TRUCK", text(plate)},
                    {"WIN", Value::number(15000)}});
  table("WDATA1", "TICKET", "WDATA", rows);
  ws.find("WDATA")->goTo(1);
  std::vector<uint32_t> seen;
  std::string notFound;
  QString firstRow;
  bool weightRight = false, plateRight = true;
  run(5, [&](QWidget* w) {
    auto* view = w->findChild<QTableView*>("records");
    firstRow = view->model()->index(0, 4).data().toString() + "|" + view->model()->index(0, 1).data().toString();
    // The weights stand right-aligned, their digits in line; texts from the left.
    weightRight = view->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    plateRight = view->model()->index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    for (const char* t : {"abc", "abc", "abc"}) {
      find(w, t);
      seen.push_back(current());
    }
    notFound = said();
    uitest::clickOn(w, "top");
    find(w, "");
    seen.push_back(current());
    uitest::clickOn(w, "ok");
  });
  EXPECT_EQ(firstRow, "15,000|01/03/2024");
  EXPECT_TRUE(weightRight);
  EXPECT_FALSE(plateRight);
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 4, 4, 2}));  // the last: an empty text from the top
  EXPECT_EQ(notFound, "ไม่พบข้อความที่ระบุ");
  EXPECT_EQ(current(), 2u);

  // A Thai plate is found as typed; a right click on a row closes the dialog on that row.
  run(5, [&](QWidget* w) {
    find(w, "กข");
    seen.push_back(current());
    auto* view = w->findChild<QTableView*>("records");
    uitest::rightClickAt(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
  });
  EXPECT_EQ(seen.back(), 3u);
  EXPECT_EQ(current(), 2u);
}

// Money documents list the merchant's name through the relation and are searched by it.
TEST_F(RecordSearchTest, DocumentsAreSearchedByMerchantName) {
  table("COMPANY", "CODE", "", {{{"CODE", Value::text("M01")}, {"NAME", text("ร้านเจริญ")}},
                                {{"CODE", Value::text("M02")}, {"NAME", text("สหกรณ์บ้านนา")}}});
  const int company = ws.find("COMPANY")->number();
  table("MONEY1", "TICKET", "WDATA",
        {{{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")}, {"AMOUNT", Value::number(1500)}},
         {{"TICKET", Value::text("000002")}, {"COMPANY", Value::text("M02")}, {"AMOUNT", Value::number(2500000)}}});
  WorkArea& w = *ws.find("WDATA");
  w.setRelation(company, [](WorkArea& a, std::string& out) { out = a.get("COMPANY").asText(); }, "wdata->COMPANY");
  w.goTo(1);
  QString name, amount;
  run(6, [&](QWidget* d) {
    auto* view = d->findChild<QTableView*>("records");
    name = view->model()->index(1, 4).data().toString().trimmed();
    amount = view->model()->index(1, 5).data().toString().trimmed();
    find(d, "บ้านนา");
    uitest::clickOn(d, "ok");
  });
  EXPECT_EQ(name.toStdString(), "สหกรณ์บ้านนา");
  EXPECT_EQ(amount.toStdString(), "2,500,000.00");
  EXPECT_EQ(current(), 2u);
}

}  // namespace
