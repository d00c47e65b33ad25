// An operator's working day on the screens, with the mouse and the keyboard alone, on an
// installation that has records in every table (the demo yard's three weeks besides the
// fixture's merchant M01, farmer F01 and product P01).
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <tuple>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <sstream>

#include "app/demo_yard.h"
#include "platform/process.h"
#include "ui/operator_events.h"
#include "ui/yard_screen_fixture.h"
#include "weighing/screens/transaction_screen.h"

namespace {

using namespace xbase;
using uitest::clickOn;
using uitest::fillIn;
using uitest::focused;
using uitest::press;
using uitest::typeText;

class OperatorDayTest : public uitest::YardScreenFixture {
 protected:
  OperatorDayTest() {
    std::ostringstream log;
    app::addDemoData(dir.file("yard"), clock, log);
  }

  std::vector<std::string> told() const {
    std::vector<std::string> out;
    for (const auto& s : ui.said)
      if (s.kind != "beep") out.push_back(cp874ToUtf8(s.text));
    return out;
  }

  // The merchant's day record of today in the data folder: the field's value.
  double todays(const char* code, const char* field) {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& status = dataTable(other, 1, "status");
    const platform::LocalTime now = clock.now();
    std::string key = dtos(julianFromYmd(now.year, now.month, now.day)) + code;
    key.resize(8 + 10, ' ');
    return status.seek(key) ? status.get(field).asNumber() : 0;
  }

  // Answers the printing that follows a yes to the print question on a machine without the
  // form's printer: "PDF file" in the chooser, the file's name typed, print in the preview.
  static void printsToPdf(const std::string& pdf) {
    uitest::whenModalWhere(uitest::named("printerChoice"), [pdf](QWidget* chooser) {
      uitest::whenModalWhere([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                             [pdf](QWidget* files) {
                               clickOn(files->findChild<QLineEdit*>("fileNameEdit"));
                               press(Qt::Key_A, Qt::ControlModifier);
                               typeText(pdf.c_str());
                               press(Qt::Key_Return);
                             });
      uitest::whenModalWhere(uitest::named("printPreview"), [](QWidget* preview) { clickOn(preview, "print"); });
      auto* list = chooser->findChild<QListWidget*>("printers");
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualItemRect(list->item(list->count() - 1)).center());
      clickOn(chooser, "ok");
    });
  }

  uint32_t records(const char* table) {
    Workspace other;
    Runtime keys(other, clock);
    return dataTable(other, 1, table).recCount();
  }
};

// A deposit, a withdrawal and a stock adjustment, each entered from the New button with the
// keyboard: the focus starts in the merchant, Tab walks the fields, F10 saves; the day record
// takes it, the message bar says so, and the document prints to a PDF file chosen for it.
TEST_F(OperatorDayTest, DocumentsEnteredWithMouseAndKeyboard) {
  struct Case {
    int kind;
    const char* table;
    const char* amount;
    const char* field;
    double booked;
    const char* printed;  // as the document's PDF shows the amount
  } cases[] = {{7, "money1", "1500.50", "M_IN", 1500.50, "1,500.50"},
               {8, "money2", "700", "M_OUT", 700, "700.00"},
               {9, "stock", "-250", "P_ADJ", -250, "-250"}};
  for (const Case& c : cases) {
    ui.said.clear();
    ui.answers = {true};  // the print question after a new document
    const std::string pdf = dir.file("document" + std::to_string(c.kind) + ".pdf");
    const uint32_t before = records(c.table);
    const double bookedBefore = todays("M01", c.field);
    std::string firstFocus, afterMerchant;
    QString name;
    uitest::whenModal([&](QWidget* w) {
      clickOn(w, "b05");
      firstFocus = focused();
      typeText("m01");
      press(Qt::Key_Tab);
      afterMerchant = focused();
      name = w->findChild<QLineEdit*>("CCOMNAME")->text().trimmed();
      if (c.kind == 9) {
        fillIn(w, "CPRODUCT", "P01");
        press(Qt::Key_Tab);
      }
      fillIn(w, "CAMOUNT", c.amount);
      printsToPdf(pdf);
      press(Qt::Key_F10);
      press(Qt::Key_Escape);  // leaves the screen
    });
    weighing::screens::transactionScreen(context, c.kind);
    EXPECT_EQ(firstFocus, "CCOMPANY") << c.kind;
    EXPECT_EQ(afterMerchant, c.kind == 9 ? "CPRODUCT" : "CREMARK1") << c.kind;
    EXPECT_EQ(name, QString::fromUtf8("ร้านเจริญ")) << c.kind;
    ASSERT_EQ(told().size(), 1u) << c.kind << ": " << (told().empty() ? "" : told()[0]);  // the question
    const std::string text = platform::runProcess("pdftotext", {"-layout", pdf, "-"}).output;
    EXPECT_NE(text.find("M01"), std::string::npos) << c.kind << "\n" << text;
    EXPECT_NE(text.find(c.printed), std::string::npos) << c.kind << "\n" << text;
    EXPECT_EQ(records(c.table), before + 1) << c.kind;
    EXPECT_DOUBLE_EQ(todays("M01", c.field) - bookedBefore, c.booked) << c.kind;
    ASSERT_EQ(ui.notices.size(), 1u) << c.kind;
    EXPECT_NE(cp874ToUtf8(ui.notices[0]).find(" เรียบร้อยแล้ว"), std::string::npos) << c.kind;
    ui.notices.clear();
  }
}

// A truck in and out on the buy-in screen, cancelled at every step before it is saved: nothing
// stored until the save, no merchant list forced on a cancel, the click on W2 after typing a
// charge not lost.
TEST_F(OperatorDayTest, ATruckInAndOutCancelledAtEveryStep) {
  ASSERT_NE(line, nullptr);
  const uint32_t before = records("wdata1");
  ui.answers = {false};  // the print question after the second weighing
  auto stepNow = [this] { return static_cast<int>(rt.vars().find("CSTEP")->asNumber()); };
  auto number = [this](const char* name) { return rt.vars().find(name)->asNumber(); };
  std::vector<int> steps;
  std::vector<std::string> focus;
  std::vector<double> weights;
  bool listForced = false;
  uint32_t storedAfterCancels = 0;
  QString stateAfterFirst, stateAfterSecond;
  uitest::whenModal([&](QWidget* w) {
    uitest::whenModal([](QWidget*) { press(Qt::Key_Escape); }, w);
    clickOn(w, "b05");  // the plate question, cancelled
    steps.push_back(stepNow());

    startWith(w, "kb 77");  // a first weighing, cancelled with the merchant still empty
    steps.push_back(stepNow());
    focus.push_back(focused());
    QPointer<QTimer> watch = uitest::whenModal([&](QWidget* list) {
      listForced = true;
      list->close();
    }, w);
    clickOn(w, "b10");
    if (watch) {
      watch->stop();
      watch->deleteLater();
    }
    steps.push_back(stepNow());

    startWith(w, "kb 77");  // weighed in, then Escape
    typeText("M01");
    fillIn(w, "CFARMER", "F01");
    fillIn(w, "CPRODUCT", "P01");
    scaleShows(15000);
    clickOn(w, "W1");
    weights.push_back(number("CWIN"));
    press(Qt::Key_Escape);
    steps.push_back(stepNow());
    storedAfterCancels = records("wdata1");

    startWith(w, "kb 77");  // weighed in and saved with F10
    typeText("M01");
    fillIn(w, "CFARMER", "F01");
    fillIn(w, "CPRODUCT", "P01");
    clickOn(w, "W1");
    press(Qt::Key_F10);
    stateAfterFirst = w->findChild<QLabel*>("CSTAT")->text();

    startWith(w, "KB 77");  // the second weighing: a charge typed, then W2 at once
    steps.push_back(stepNow());
    fillIn(w, "CMOVE", "50");
    scaleShows(5200);
    clickOn(w, "W2");
    weights.push_back(number("CWOUT"));
    clickOn(w, "b09");
    stateAfterSecond = w->findChild<QLabel*>("CSTAT")->text();
    feeder.reset();
    press(Qt::Key_Escape);  // out of the screen
  });
  weighing::screens::transactionScreen(context, 1);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 0, 0, 2}));
  EXPECT_EQ(focus, std::vector<std::string>{"CCOMPANY"});
  EXPECT_FALSE(listForced);
  EXPECT_EQ(weights, (std::vector<double>{15000, 5200}));
  EXPECT_EQ(storedAfterCancels, before);
  EXPECT_EQ(stateAfterFirst, QString::fromUtf8("รอชั่งออก"));
  EXPECT_EQ(stateAfterSecond, QString::fromUtf8("ชั่งเสร็จแล้ว"));
  EXPECT_EQ(told(), std::vector<std::string>{"พิมพ์ใบชั่งน้ำหนัก"});
  EXPECT_EQ(records("wdata1"), before + 1);
}

}  // namespace

namespace {

// The weighing tickets in the screen's order: weigh-in date, time, ticket.
struct Shown {
  std::string ticket, date;
};
std::vector<Shown> inScreenOrder(xbase::WorkArea& t) {
  std::vector<std::tuple<JulianDay, std::string, std::string>> rows;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    rows.emplace_back(t.get("DAYIN").asDate(), t.get("TMIN").asText(), t.get("TICKET").asText());
  }
  std::sort(rows.begin(), rows.end());
  std::vector<Shown> out;
  for (const auto& [day, time, ticket] : rows) out.push_back({ticket, dateToText(day)});
  return out;
}

// Searching by number and by date from the top: the find button finds the right ticket once
// (no "not found" after it, not one record too far), and Enter takes it to the screen.
TEST_F(OperatorDayTest, SearchFindsTheRightTicketOnce) {
  std::vector<Shown> order;
  {
    Workspace other;
    Runtime keys(other, clock);
    order = inScreenOrder(dataTable(other, 1, "wdata1"));
  }
  ASSERT_GT(order.size(), 12u);
  const Shown wanted = order[10];
  std::string firstOfDate;  // the search starts after the current (top) record
  for (size_t i = 1; i < order.size() && firstOfDate.empty(); ++i)
    if (order[i].date == wanted.date) firstOfDate = order[i].ticket;
  std::vector<std::string> found;
  QString shown;
  uitest::whenModal([&](QWidget* w) {
    uitest::whenModal([&](QWidget* d) {
      auto current = [this] { return rt.workspace().find("WDATA")->get("TICKET").asText(); };
      clickOn(d, "top");
      fillIn(d, "text", wanted.ticket.c_str());
      clickOn(d, "find");
      found.push_back(current());
      clickOn(d, "top");
      fillIn(d, "text", wanted.date.c_str());
      clickOn(d, "find");
      found.push_back(current());
      press(Qt::Key_Return);
    }, w);
    clickOn(w, "b08");
    shown = w->findChild<QLineEdit*>("CTICKET")->text();
    press(Qt::Key_Escape);
  });
  weighing::screens::transactionScreen(context, 1);
  EXPECT_EQ(found, (std::vector<std::string>{wanted.ticket, firstOfDate}));
  EXPECT_EQ(shown.toStdString(), firstOfDate);
  EXPECT_EQ(told(), std::vector<std::string>{});
}

}  // namespace

namespace {

// A second weighing whose merchant the operator changes to one locked at a credit of 0: the save
// is refused with the credit message for that merchant, and the ticket stays waiting.
TEST_F(OperatorDayTest, TheCreditTestIsOfTheMerchantTyped) {
  ASSERT_NE(line, nullptr);
  addMerchant("M02", {{"NAME", Value::text("locked")}, {"CREDIT", Value::number(0)}, {"LOCK", Value::text("Y")}});
  ui.answers = {false};
  QString state;
  uitest::whenModal([&](QWidget* w) {
    startWith(w, "KB 88");
    typeText("M01");
    fillIn(w, "CFARMER", "F01");
    fillIn(w, "CPRODUCT", "P01");
    scaleShows(15000);
    clickOn(w, "W1");
    press(Qt::Key_F10);
    startWith(w, "KB 88");
    fillIn(w, "CCOMPANY", "M02");
    press(Qt::Key_Tab);
    scaleShows(5200);
    clickOn(w, "W2");
    press(Qt::Key_F10);  // refused: the entry stays open
    press(Qt::Key_Escape);
    state = w->findChild<QLabel*>("CSTAT")->text();
    feeder.reset();
    press(Qt::Key_Escape);
  });
  weighing::screens::transactionScreen(context, 1);
  EXPECT_EQ(told(), std::vector<std::string>{"ยอดเงินคงค้างเกินวงเงิน"});
  EXPECT_EQ(state, QString::fromUtf8("รอชั่งออก"));
  EXPECT_DOUBLE_EQ(todays("M02", "P_IN"), 0);
}

}  // namespace
