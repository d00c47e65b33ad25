#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/screens/account_status.h"
#include "platform/process.h"
#include "ui/yard_screen_fixture.h"
#include "weighing/record_display.h"
#include "weighing/screens/ticket_printer.h"
#include "weighing/screens/transaction_screen.h"
#include "weighing/transaction_tables.h"

namespace {

using namespace xbase;
using DocumentScreenTest = uitest::YardScreenFixture;

std::vector<std::string> texts(const testsupport::ScriptedOperator& ui) {
  std::vector<std::string> out;
  for (const auto& s : ui.said)
    if (s.kind != "beep") out.push_back(cp874ToUtf8(s.text));
  return out;
}

// A deposit on its screen: a zero amount is refused from the field, a new deposit takes the
// counter's number and the default item, is booked and offered for printing; its correction is
// booked again without the offer; the receipt prints from the installation's form.
TEST_F(DocumentScreenTest, ADepositEnteredCorrectedAndPrinted) {
  ui.answers = {false};  // the print question after the new deposit
  QString number, item, state, position;
  bool closeRefused = false, everyPicture = true;
  std::vector<std::string> afterZero;
  uitest::whenModal([&](QWidget* w) {
    for (int b = 1; b <= 12; ++b)
      everyPicture = everyPicture && !w->findChild<QPushButton*>(QString("b%1").arg(b, 2, 10, QChar('0')))->icon().isNull();
    uitest::clickOn(w, "b05");
    number = w->findChild<QLineEdit*>("CTICKET")->text();
    item = w->findChild<QLineEdit*>("CREMARK1")->text().trimmed();
    type(w, "CCOMPANY", "M01");
    uitest::fillIn(w, "CAMOUNT", "0");
    uitest::clickOn(w, "b09");  // the field is checked as the click leaves it, the save refused
    afterZero = texts(ui);
    w->close();  // refused while the entry is open
    closeRefused = w->isVisible();
    type(w, "CAMOUNT", "1000");
    uitest::clickOn(w, "b09");
    state = w->findChild<QLabel*>("CSTAT")->text();
    position = w->findChild<QLabel*>("CRECP")->text();
    uitest::clickOn(w, "b06");
    type(w, "CAMOUNT", "700");
    uitest::clickOn(w, "b09");
    uitest::clickOn(w, "b12");
  });
  weighing::screens::transactionScreen(context, 7);
  EXPECT_TRUE(everyPicture);  // the installation's library has the document buttons' bitmaps
  EXPECT_EQ(number, "000001");
  EXPECT_EQ(item, QString::fromUtf8("รับเงินฝาก"));
  EXPECT_EQ(afterZero, std::vector<std::string>{"จำนวนเงินต้องมากกว่าศูนย์"});
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(state, QString::fromUtf8("ปกติ"));
  EXPECT_EQ(position, "Rec.:1/1");
  EXPECT_EQ(texts(ui), (std::vector<std::string>{"จำนวนเงินต้องมากกว่าศูนย์", "พิมพ์ใบรับฝากเงิน"}));

  Workspace other;
  Runtime keys(other, clock);
  WorkArea& status = dataTable(other, 1, "status");
  ASSERT_EQ(status.recCount(), 1u);
  status.goTop();
  EXPECT_EQ(status.get("M_IN").asNumber(), 700);
  EXPECT_EQ(status.get("Q_R1").asNumber(), 1);

  ASSERT_TRUE(weighing::openTransactionTables(rt, access, 7));
  weighing::showRecord(rt, 7);
  const std::string pdf = dir.file("deposit.pdf");
  ASSERT_TRUE(weighing::screens::PROPRN(context, "Ticket7", pdf));
  const platform::ProcessResult text = platform::runProcess("pdftotext", {"-layout", pdf, "-"});
  for (const char* expected : {"000001", "M01", "700.00"})
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
}

// The stock screen shows the product rows; a digit-2 operator browses and prints but does not add.
// A counter that cannot be read (here its record is gone) shows no number on a new deposit,
// where "000000" would pass for the number after 999999.
TEST_F(DocumentScreenTest, ANewDepositWithoutItsCounterShowsNoNumber) {
  {
    Workspace other;
    WorkArea& consec = other.area(1);
    consec.use(dir.file("yard/tables/consec.dbf"), OpenMode::Exclusive);
    consec.zap();  // the counters' records are gone
  }
  QString number = "not shown";
  uitest::whenModal([&](QWidget* w) {
    uitest::activate(w);
    uitest::press(Qt::Key_F2);
    number = w->findChild<QLineEdit*>("CTICKET")->text();
    uitest::press(Qt::Key_Escape);  // the entry
    uitest::press(Qt::Key_Escape);  // the screen
  });
  weighing::screens::transactionScreen(context, 7);
  EXPECT_EQ(number.trimmed(), "");
  ASSERT_FALSE(texts(ui).empty());
  EXPECT_EQ(texts(ui).front(), "แฟ้มเลขใบชั่งไม่สามารถเปิดได้");
}

TEST_F(DocumentScreenTest, TheStockScreenAndAReadingOperator) {
  rt.vars().assign("CTRUSTEE", Value::text(std::string(8, '6') + "2" + std::string(21, '6')));
  bool productShown = false, addOn = true, printOn = false;
  uitest::whenModal([&](QWidget* w) {
    productShown = w->findChild<QLineEdit*>("CPRODUCT") != nullptr;
    addOn = w->findChild<QPushButton*>("b05")->isEnabled();
    printOn = w->findChild<QPushButton*>("b11")->isEnabled();
    w->close();
  });
  weighing::screens::transactionScreen(context, 9);
  EXPECT_TRUE(productShown);
  EXPECT_FALSE(addOn);
  EXPECT_FALSE(printOn);  // nothing to print in an empty table
}

// The position text counts in the screen's order (date and time), not by record number.
TEST_F(DocumentScreenTest, ThePositionFollowsTheOrder) {
  {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& w = dataTable(other, 1, "money2", OpenMode::Exclusive);
    for (int day : {5, 1}) {
      w.append();
      w.put("TICKET", Value::text("00000" + std::to_string(day)));
      w.put("COMPANY", Value::text("M01"));
      w.put("DATE", Value::date(julianFromYmd(2024, 3, day)));
      w.put("TIME", Value::text("10:00"));
      w.put("AMOUNT", Value::number(100));
    }
  }
  std::vector<QString> positions;
  uitest::whenModal([&](QWidget* w) {
    positions.push_back(w->findChild<QLabel*>("CRECP")->text());
    uitest::clickOn(w, "b01");
    positions.push_back(w->findChild<QLabel*>("CRECP")->text());
    positions.push_back(w->findChild<QLineEdit*>("CTICKET")->text());
    w->close();
  });
  weighing::screens::transactionScreen(context, 8);
  EXPECT_EQ(positions, (std::vector<QString>{"Rec.:2/2", "Rec.:1/2", "000001"}));
}

// Opening balances by hand: one added with a minus sign, the same merchant and day refused, an
// untouched quantity kept to its decimals; digit 3 adds but neither edits nor opens the editor
// with Enter.
TEST_F(DocumentScreenTest, OpeningBalancesByHand) {
  rt.vars().assign("CLOCKAC", Value::date(julianFromYmd(2024, 1, 1)));
  {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& status = dataTable(other, 1, "status", OpenMode::Exclusive);
    status.append();
    status.put("DATE", Value::date(julianFromYmd(2024, 3, 1)));
    status.put("CODE", Value::text("M01"));
    status.put("P_BEG", Value::number(1234.5, 12, 2));
  }
  const platform::LocalTime now = clock.now();
  const JulianDay today = julianFromYmd(now.year, now.month, now.day);
  std::string focusAfterTaken;
  uitest::whenModal([&](QWidget* w) {
    uitest::whenModal([](QWidget* editor) {
      type(editor, "code", "M01");
      type(editor, "money", "-20,000.00");
      uitest::clickOn(editor, "save");
    }, w);
    uitest::clickOn(w, "add");
    // The same merchant and day again: refused as the code is left, the operator cancels.
    uitest::whenModal([&](QWidget* editor) {
      type(editor, "code", "M01");
      focusAfterTaken = uitest::focused();
      uitest::clickOn(editor, "cancel");
    }, w);
    uitest::clickOn(w, "add");
    uitest::clickOn(w, "top");
    // The first record: only the money changes, the quantity of 1,234.50 stays as it was.
    uitest::whenModal([](QWidget* editor) {
      type(editor, "money", "300.00");
      uitest::clickOn(editor, "save");
    }, w);
    uitest::clickOn(w, "edit");
    uitest::clickOn(w, "exit");
  });
  accounts::screens::COMSTATUS(screen, 6);
  EXPECT_EQ(texts(ui), std::vector<std::string>{"รหัสนี้มีในตารางข้อมูลแล้ว !"});
  EXPECT_EQ(focusAfterTaken, "code");

  Workspace other;
  Runtime keys(other, clock);
  WorkArea& status = dataTable(other, 1, "status");
  ASSERT_EQ(status.recCount(), 2u);
  status.goTop();
  EXPECT_EQ(status.get("P_BEG").asNumber(), 1234.5);
  EXPECT_EQ(status.get("M_BEG").asNumber(), 300);
  status.skip(1);
  EXPECT_EQ(status.get("DATE").asDate(), today);
  EXPECT_EQ(status.get("M_BEG").asNumber(), -20000);

  bool addOn = false, editOn = true, editorOpened = false;
  std::string onBrowse;
  uitest::whenModal([&](QWidget* w) {
    addOn = w->findChild<QPushButton*>("add")->isEnabled();
    editOn = w->findChild<QPushButton*>("edit")->isEnabled();
    QPointer<QTimer> watch = uitest::whenModal([&](QWidget* editor) {
      editorOpened = true;
      editor->close();
    }, w);
    onBrowse = uitest::focused();
    uitest::press(Qt::Key_Return);
    if (watch) watch->stop();
    uitest::clickOn(w, "exit");
  });
  accounts::screens::COMSTATUS(screen, 3);
  EXPECT_TRUE(addOn);
  EXPECT_FALSE(editOn);
  EXPECT_EQ(onBrowse, "browse");
  EXPECT_FALSE(editorOpened);
}

}  // namespace
