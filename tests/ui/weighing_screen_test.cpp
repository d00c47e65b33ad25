#include "weighing/screens/transaction_screen.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <sstream>

#include "app/installation.h"
#include "app/program_routines.h"
#include "platform/pseudo_terminal.h"
#include "scale/indicator_simulator.h"
#include "shell/config.h"
#include "shell/error_handler.h"
#include "support/defaulting_dialog.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "ui/message_bar.h"
#include "ui/support.h"
#include "weighing/record_display.h"
#include "weighing/screens/ticket_printer.h"
#include "platform/process.h"
#include "xbase/codepage.h"
#include "ui/yard_screen_fixture.h"

namespace {

using namespace xbase;
using WeighingScreenTest = uitest::YardScreenFixture;

// A truck in and out on the buy-in screen with the simulated scale; the merchant's day record
// takes the completed ticket, and the ticket prints to PDF.
TEST_F(WeighingScreenTest, ATruckInAndOut) {
  ASSERT_NE(line, nullptr);
  ui.answers = {false};  // the print question after the second weighing
  QString statusAfterFirst, statusAfterSecond, startTooltip;
  bool closeRefused = false;
  uitest::whenModal([&](QWidget* w) {
    start(w, "kb 1234");
    type(w, "CCOMPANY", "M01");
    type(w, "CFARMER", "F01");
    type(w, "CPRODUCT", "P01");
    type(w, "CADJ_W", "300");
    w->close();  // refused while a step is open
    closeRefused = w->isVisible();
    scaleShows(15000);
    uitest::clickOn(w, "W1");
    uitest::clickOn(w, "b09");
    statusAfterFirst = w->findChild<QLabel*>("CSTAT")->text();

    start(w, "KB 1234");
    type(w, "CADJ_W", "300");
    type(w, "CMOVE", "50");
    type(w, "CSCALE", "30");
    scaleShows(5200);
    uitest::clickOn(w, "W2");
    uitest::clickOn(w, "b09");
    statusAfterSecond = w->findChild<QLabel*>("CSTAT")->text();
    startTooltip = w->findChild<QPushButton*>("b05")->toolTip();
    feeder.reset();
    uitest::clickOn(w, "b12");
  });
  weighing::screens::transactionScreen(context, 1);
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(statusAfterFirst, QString::fromUtf8("รอชั่งออก"));
  EXPECT_EQ(statusAfterSecond, QString::fromUtf8("ชั่งเสร็จแล้ว"));
  // The merchant's day now holds the ticket: its balance follows the start button's own tooltip.
  EXPECT_TRUE(startTooltip.startsWith(QString::fromUtf8("ชั่งรถเข้า-ออก (F2)\nเงินคงเหลือ = -42,750.00 บาท")))
      << startTooltip.toStdString();
  // Nothing was refused or warned of; the only question is the print offer after the second weighing.
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "พิมพ์ใบชั่งน้ำหนัก");

  Workspace other;
  Runtime keys(other, clock);
  WorkArea& status = dataTable(other, 1, "status");
  ASSERT_EQ(status.recCount(), 1u);
  status.goTop();
  EXPECT_EQ(status.get("CODE").asText().substr(0, 3), "M01");
  EXPECT_EQ(status.get("P_IN").asNumber(), 9500);
  EXPECT_DOUBLE_EQ(status.get("M_BUY").asNumber(), 42750.00);  // 9,500 kg at 4,500 a tonne
  WorkArea& tickets = dataTable(other, 2, "wdata1");
  ASSERT_EQ(tickets.recCount(), 1u);
  tickets.goTop();
  EXPECT_EQ(tickets.get("TRUCK").asText().substr(0, 7), "KB 1234");
  EXPECT_EQ(tickets.get("WIN").asNumber(), 15000);
  EXPECT_EQ(tickets.get("WOUT").asNumber(), 5200);
  EXPECT_EQ(tickets.get("STAT").asText(), "2");

  // The ticket from the installation's form, to a PDF.
  const Value* cdrv1 = rt.vars().find("CDRV1");
  const Value* cdrv2 = rt.vars().find("CDRV2");
  ASSERT_TRUE(access.OPEN(cdrv1->asText(), "COMPANY", "code", false, "COMPANY", "COMPANY"));
  ASSERT_TRUE(access.OPEN(cdrv2->asText(), "WDATA1", "stat+truck", false, "WDATA1", "WDATA1", "WDATA"));
  ws.current().goTop();
  weighing::showRecord(rt, 1);
  const std::string pdf = dir.file("ticket.pdf");
  ASSERT_TRUE(weighing::screens::PROPRN(context, "Ticket12", pdf));
  const platform::ProcessResult text = platform::runProcess("pdftotext", {"-layout", pdf, "-"});
  for (const char* expected : {"KB 1234", "15,000", "5,200", "9,500", "42,750.00"})
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
}

// The list of the trucks waiting for their second weighing, opened from F2's plate question,
// speaks in the main window's message bar while the operator is on it; Escape closes it and the
// bar shows its own text again.
TEST_F(WeighingScreenTest, TheWaitingListSpeaksInTheMessageBar) {
  ASSERT_NE(line, nullptr);
  QMainWindow main;
  main.setWindowTitle("message bar");
  main.resize(602, 120);
  ui::showFocusMessages(main.statusBar());
  screen.parent = &main;
  QString onPlate, onList, afterList;
  uitest::whenModal([&](QWidget* w) {
    start(w, "kb 1234");  // a first weighing saved: the truck waits
    type(w, "CCOMPANY", "M01");
    type(w, "CFARMER", "F01");
    type(w, "CPRODUCT", "P01");
    scaleShows(15000);
    QTest::mouseClick(w->findChild<QPushButton*>("W1"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("b09"), Qt::LeftButton);
    uitest::whenModal([&](QWidget* ask) {
      onPlate = main.statusBar()->currentMessage();
      uitest::whenModal([&](QWidget* list) {
        EXPECT_EQ(list->windowTitle().toStdString(), "  รายการรถบรรทุกรอการชั่งออก");
        onList = main.statusBar()->currentMessage();
        uitest::saveShot(&main);
        uitest::press(Qt::Key_Escape);
      }, ask);
      uitest::clickOn(ask, "list");
      afterList = main.statusBar()->currentMessage();
      uitest::press(Qt::Key_Escape);  // no plate: no weighing
    }, w);
    uitest::press(Qt::Key_F2);
    uitest::press(Qt::Key_Escape);  // the screen left
  });
  weighing::screens::transactionScreen(context, 1);
  EXPECT_EQ(onPlate.toStdString(), "");
  EXPECT_EQ(onList.toStdString(), "ข้อมูลรถบรรทุกรอการชั่งออก");
  EXPECT_EQ(afterList.toStdString(), "");
}

// An error raised while a screen runs lists the screen's routine in the stack calls of its
// report: here a default expression of the configuration that does not compile, met when the
// merchant field is left.
TEST_F(WeighingScreenTest, TheScreenIsInTheStackCalls) {
  testsupport::DefaultingDialog dialog;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [](int) {}};
  handler.install();
  context.configValue = [](const std::string& section, const std::string& key) {
    return section == "Variable" && key == "Var11" ? std::string("1 +") : std::string();
  };
  uitest::whenModal([&](QWidget* w) {
    startWith(w, "kb 1");
    uitest::typeText("M01");
    uitest::press(Qt::Key_Tab);  // leaving the merchant runs its check and the defaults
    uitest::press(Qt::Key_Escape);  // the entry cancelled
    uitest::press(Qt::Key_Escape);  // and the screen left
  });
  weighing::screens::transactionScreen(context, 1);
  ASSERT_FALSE(dialog.calls.empty());
  const std::vector<std::string>& calls = dialog.calls.front();
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string& c) { return c.find("transaction_screen => TRKPROC1(") != std::string::npos; }),
            calls.end());
  EXPECT_NE(testsupport::readFile(dir.file("Error.log")).find("=> TRKPROC1("), std::string::npos);
  EXPECT_TRUE(rt.calls().levels().empty());  // and it has left again
}

// An empty table: the end-of-table position, nothing to edit, delete or print, a weighing can start.
// With a ticket, the permission digit of the kind decides weighing, correcting, deleting, printing.
TEST_F(WeighingScreenTest, ButtonsFollowTheTableAndThePermission) {
  QString position, state;
  std::vector<bool> onEmpty;
  uitest::whenModal([&](QWidget* w) {
    position = w->findChild<QLabel*>("CRECP")->text();
    state = w->findChild<QLabel*>("CSTAT")->text();
    for (const char* b : {"b05", "b06", "b07", "b11"}) onEmpty.push_back(w->findChild<QPushButton*>(b)->isEnabled());
    w->close();
  });
  weighing::screens::transactionScreen(context, 2);
  EXPECT_EQ(position, "Rec.:0/0");
  EXPECT_EQ(state, QString::fromUtf8("รอชั่งออก"));
  EXPECT_EQ(onEmpty, (std::vector<bool>{true, false, false, false}));

  {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& w = other.area(1);
    w.use(dir.file("yard/data/wdata2.dbf"), OpenMode::Exclusive);
    for (const char* index : {"wdata2.ntx", "wdata22.ntx", "wdata23.ntx"})
      w.openIndex(dir.file(std::string("yard/data/") + index));
    w.append();
    w.put("STAT", Value::text("1"));
    w.put("TICKET", Value::text("000001"));
    w.put("TRUCK", Value::text("AB 1"));
  }
  struct Case {
    char digit;
    std::vector<bool> on;  // 05 weigh, 06 correct, 07 delete, 11 print
  } cases[] = {{'1', {false, false, false, false}}, {'2', {false, false, false, true}}, {'3', {true, false, false, true}},
               {'4', {true, true, false, true}},    {'5', {true, true, true, true}}};
  for (const Case& c : cases) {
    std::string trustee(30, '6');
    trustee[1] = c.digit;  // the digit of kind 2
    rt.vars().assign("CTRUSTEE", Value::text(trustee));
    std::vector<bool> on;
    uitest::whenModal([&](QWidget* w) {
      for (const char* b : {"b05", "b06", "b07", "b11"}) on.push_back(w->findChild<QPushButton*>(b)->isEnabled());
      w->close();
    });
    weighing::screens::transactionScreen(context, 2);
    EXPECT_EQ(on, c.on) << c.digit;
  }
}

// A marked ticket shows "สั่งลบ": correcting and printing are off, deleting stays on to take the
// mark away. The hire screen (kind 6) has no product, price or unloading fields.
TEST_F(WeighingScreenTest, MarkedTicketsAndTheHireScreen) {
  {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& w = other.area(1);
    w.use(dir.file("yard/data/wdata6.dbf"), OpenMode::Exclusive);
    for (const char* index : {"wdata6.ntx", "wdata62.ntx", "wdata63.ntx"})
      w.openIndex(dir.file(std::string("yard/data/") + index));
    w.append();
    w.put("STAT", Value::text("2"));
    w.put("TICKET", Value::text("000001"));
    w.setDeleted(true);
  }
  QString state;
  std::vector<bool> on;
  std::vector<bool> present;
  uitest::whenModal([&](QWidget* w) {
    state = w->findChild<QLabel*>("CSTAT")->text();
    for (const char* b : {"b06", "b07", "b11"}) on.push_back(w->findChild<QPushButton*>(b)->isEnabled());
    for (const char* f : {"CPRODUCT", "CPRICE", "CMOVE", "CSCALE", "CREMARK1"})
      present.push_back(w->findChild<QLineEdit*>(f) != nullptr);
    w->close();
  });
  weighing::screens::transactionScreen(context, 6);
  EXPECT_EQ(state, QString::fromUtf8("สั่งลบ"));
  EXPECT_EQ(on, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(present, (std::vector<bool>{false, false, false, true, true}));
}

// Every other kind through its screen: a truck in and out, the ticket completed and counted in the
// merchant's day (the seller of a transfer sale is the second merchant).
TEST_F(WeighingScreenTest, EveryKindWeighsAndBooks) {
  addMerchant("M02", {{"CREDIT", Value::number(-1)}});
  for (int kind = 2; kind <= 6; ++kind) {
    ui.said.clear();
    ui.answers = {false};
    const std::string plate = "K" + std::to_string(kind);
    uitest::whenModal([&, kind](QWidget* w) {
      start(w, plate.c_str());
      type(w, "CCOMPANY", "M01");
      if (kind == 3) type(w, "CFARMER", "M02");
      if (kind != 6) type(w, "CPRODUCT", "P01");
      scaleShows(kind == 2 ? 6000 : 20000);
      uitest::clickOn(w, "W1");
      uitest::clickOn(w, "b09");
      start(w, plate.c_str());
      scaleShows(kind == 2 ? 20000 : 6000);
      uitest::clickOn(w, "W2");
      uitest::clickOn(w, "b09");
      feeder.reset();
      uitest::clickOn(w, "b12");
    });
    weighing::screens::transactionScreen(context, kind);
    ASSERT_EQ(ui.said.size(), 1u) << "kind " << kind << ": " << cp874ToUtf8(ui.said.front().text);
    Workspace other;
    WorkArea& t = other.area(1);
    t.use(dir.file("yard/data/wdata" + std::to_string(kind) + ".dbf"), OpenMode::Shared);
    ASSERT_EQ(t.recCount(), 1u) << kind;
    t.goTop();
    EXPECT_EQ(t.get("STAT").asText(), "2") << kind;
    WorkArea& status = other.area(2);
    status.use(dir.file("yard/data/status.dbf"), OpenMode::Shared);
    double counted = 0;
    for (status.goTop(); !status.eof(); status.skip(1))
      if (status.get("CODE").asText().rfind("M01", 0) == 0) counted += status.get("Q_W" + std::to_string(kind)).asNumber();
    EXPECT_EQ(counted, 1) << kind;
  }
}

}  // namespace
