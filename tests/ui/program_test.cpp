#include "app/gui_program.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/installation.h"
#include "storage/record_set.h"
#include "support/maintenance_yard.h"
#include "support/test_support.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "shell/ini_file.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"
#include "xbase/runtime.h"

namespace {

QMainWindow* shownMainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
  return nullptr;
}

// Chooses the entry named name from the main window's menu as the operator does: a click on the
// title in the bar, on each sub-menu on the way, and on the entry.
void chooseFromMenu(QMainWindow* main, const char* name) {
  auto* entry = main->findChild<QAction*>(name);
  ASSERT_NE(entry, nullptr) << name;
  std::vector<std::pair<QWidget*, QAction*>> path;  // from the entry up to the bar
  for (QAction* a = entry; a;) {
    QAction* up = nullptr;
    for (QObject* holder : a->associatedObjects()) {
      if (auto* bar = qobject_cast<QMenuBar*>(holder); bar && bar == main->menuBar()) {
        path.emplace_back(bar, a);
      } else if (auto* menu = qobject_cast<QMenu*>(holder)) {
        path.emplace_back(menu, a);
        up = menu->menuAction();
      } else {
        continue;
      }
      break;
    }
    a = up;
  }
  ASSERT_TRUE(!path.empty() && qobject_cast<QMenuBar*>(path.back().first)) << name << " is not in the menu";
  uitest::activate(main);
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    QWidget* on = step->first;
    const QRect at = qobject_cast<QMenuBar*>(on) ? static_cast<QMenuBar*>(on)->actionGeometry(step->second)
                                                  : static_cast<QMenu*>(on)->actionGeometry(step->second);
    ASSERT_TRUE(on->isVisible()) << name;
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, at.center());
    QApplication::processEvents();
    // A sub-menu opens a moment after the click; the arrow key (to the open menu, which has the
    // keyboard) opens it at once.
    if (QMenu* sub = step->second->menu(); sub && !sub->isVisible() && qobject_cast<QMenu*>(on)) {
      QTest::keyClick(on, Qt::Key_Right);
      QApplication::processEvents();
    }
  }
}

// Once a message box is up (past any other window, such as a wait window), keeps its text and
// presses Enter on it.
void whenMessage(QString& text) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    timer->stop();
    timer->deleteLater();
    text = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start(5);
}

// Runs the program on the configuration: the administrator logs in (then afterLogin, when
// given, sets up what answers the windows that follow), then inMain works in the main window,
// which it leaves through the exit confirmation. The program's exit code.
int runLoggedIn(const std::string& config, const std::function<void(QMainWindow*)>& inMain,
                const std::function<void()>& afterLogin = {}) {
  uitest::whenModal([afterLogin](QWidget* login) {
    uitest::fillIn(login, "code", "admin");
    uitest::fillIn(login, "password", "secret");
    if (afterLogin) afterLogin();
    uitest::clickOn(login, "ok");
  });
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [inMain, poll] {
    QMainWindow* main = shownMainWindow();
    if (!main || QApplication::activeModalWidget()) return;
    poll->stop();
    poll->deleteLater();
    inMain(main);
    uitest::whenModal([](QWidget* finish) { uitest::clickOn(finish, "ok"); });
    chooseFromMenu(main, "EXIT");
  });
  poll->start(10);
  return app::runProgram({config});
}

// The whole program on a new installation: the operator logs in, opens the merchant table from
// the menu, closes it, and leaves through the exit confirmation.
TEST(ProgramTest, LogInMaintainACodeTableAndLeave) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());  // Error.log goes to the working folder

  QString count, title;
  const int code = runLoggedIn(config, [&](QMainWindow* main) {
    title = main->windowTitle();
    uitest::whenModal([&](QWidget* browser) {
      count = browser->findChild<QLabel*>("count")->text();
      browser->close();
    });
    chooseFromMenu(main, "POPCODE(2)");
  });
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count, "Record = 0");
  EXPECT_TRUE(title.startsWith(QString::fromUtf8("  โปรแกรมชั่งรถบรรทุก สำหรับ ")));
  // Every picture the window needs came with the installation: nothing was logged missing.
  EXPECT_FALSE(std::filesystem::exists(dir.file("Error.log"))) << testsupport::readFile(dir.file("Error.log"));
}

// The whole program: the operator logs in, records a deposit of a merchant from the menu,
// declines the print offer and leaves; the merchant's day record holds the deposit.
TEST(ProgramTest, LogInAndRecordADeposit) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    xbase::Workspace ws;
    xbase::Runtime keys(ws, clock);
    xbase::WorkArea& company = ws.area(1);
    company.use(dir.file("yard/tables/company.dbf"), xbase::OpenMode::Exclusive);
    company.openIndex(dir.file("yard/tables/company.ntx"));
    company.append();
    company.put("CODE", xbase::Value::text("M01"));
    company.put("NAME", xbase::Value::text(xbase::utf8ToCp874("ร้านเจริญ")));
  }
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  QString number;
  const int code = runLoggedIn(config, [&](QMainWindow* main) {
    uitest::whenModal([&](QWidget* screen) {
      uitest::clickOn(screen, "b05");
      number = screen->findChild<QLineEdit*>("CTICKET")->text();
      uitest::fillIn(screen, "CCOMPANY", "M01");
      uitest::press(Qt::Key_Tab);
      uitest::fillIn(screen, "CAMOUNT", "1,500.00");
      uitest::whenModal([](QWidget* question) {
        uitest::clickOn(static_cast<QMessageBox*>(question)->button(QMessageBox::No));
      }, screen);
      uitest::clickOn(screen, "b09");
      uitest::clickOn(screen, "b12");
    });
    chooseFromMenu(main, "MNPROC1");
  });
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(number, "000001");
  xbase::Workspace ws;
  xbase::WorkArea& status = ws.area(1);
  status.use(dir.file("yard/data/status.dbf"), xbase::OpenMode::Shared);
  ASSERT_EQ(status.recCount(), 1u);
  status.goTop();
  EXPECT_EQ(status.get("CODE").asText().substr(0, 3), "M01");
  EXPECT_EQ(status.get("M_IN").asNumber(), 1500);
  EXPECT_EQ(status.get("Q_R1").asNumber(), 1);
}

// The closing at start-up for the days not closed yet, and again from the menu through its dialog.
TEST(ProgramTest, ClosingAtStartUpAndFromTheMenu) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  const platform::LocalTime now = clock.now();
  const xbase::JulianDay today = xbase::julianFromYmd(now.year, now.month, now.day);
  {
    shell::IniFile ini;
    ASSERT_TRUE(ini.load(config));
    ini.set("Date", "Active", xbase::dateToText(today - 3));
    ini.set("Date", "Lock", xbase::dateToText(today - 30));
    ini.set("Misc", "TimeCut", "24:00");
    ASSERT_TRUE(ini.save());
  }
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string activeAfterStart;
  bool dialogShown = false;
  QString atStartUp, fromTheMenu;
  const int code = runLoggedIn(
      config,
      [&](QMainWindow* main) {
        shell::IniFile ini;
        ini.load(config);
        activeAfterStart = ini.get("Date", "Active").value_or("");
        uitest::whenModal([&](QWidget* dialog) {
          dialogShown = dialog->findChild<QLineEdit*>("first") != nullptr;
          whenMessage(fromTheMenu);
          QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
        });
        chooseFromMenu(main, "CLOSECALC");
      },
      [&] { whenMessage(atStartUp); });
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(activeAfterStart, xbase::dateToText(today));
  EXPECT_TRUE(dialogShown);
  // Both closings told their result: the start-up one over the four days not closed.
  EXPECT_TRUE(atStartUp.startsWith(QString::fromStdString("คำนวณวันที่ " + xbase::dateToText(today - 3) + " - " +
                                                          xbase::dateToText(today) + " (4 วัน)")))
      << atStartUp.toStdString();
  EXPECT_TRUE(fromTheMenu.contains(QString::fromStdString("วันที่เริ่มคำนวณครั้งต่อไป " + xbase::dateToText(today))))
      << fromTheMenu.toStdString();
  const std::string record = testsupport::readFile(dir.file("yard/data/closing.lck"));
  EXPECT_EQ(record.rfind("completed " + xbase::dtos(today) + " " + xbase::dtos(today), 0), 0u) << record;
}

// The maintenance entries of the menu are on; a record restore from the menu brings January's
// records back and lowers the installation's recalculation start to the first day restored.
TEST(ProgramTest, MaintenanceEntriesAndARestoreThatLowersTheRecalculationStart) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  // A set JAN24 in the backup folder: the tables of January and February (the February records
  // marked, so not restored).
  std::filesystem::create_directories(dir.file("set"));
  testsupport::makeYard(dir.file("set"));
  for (const storage::SetTable& t : storage::recordSetTables())
    std::filesystem::copy_file(dir.file("set/" + platform::asciiLower(t.table) + ".dbf"),
                               dir.file("yard/backup/" + storage::setTableName("JAN24", t) + ".dbf"));
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::vector<std::string> off;
  const int code = runLoggedIn(config, [&](QMainWindow* main) {
    for (const char* action : {"FGINDEX", "FGBACKUP(1)", "FGBACKUP(2)", "FGDELETE", "FGRESTORE(1)", "FGRESTORE(2)"})
      if (!main->findChild<QAction*>(action)->isEnabled()) off.push_back(action);
    uitest::whenModal([](QWidget* dialog) {
      uitest::fillIn(dialog, "setName", "JAN24");
      uitest::clickOn(dialog, "ok");
    });
    chooseFromMenu(main, "FGRESTORE(1)");
  });
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(off.empty()) << off.front();
  xbase::DbfTable weighings;
  weighings.open(dir.file("yard/data/wdata1.dbf"), xbase::OpenMode::Shared, true);
  EXPECT_EQ(weighings.recCount(), 2u);
  EXPECT_EQ(testsupport::readFile(dir.file("yard/data/recalc.day")).substr(0, 8), "20240105");
}

}  // namespace
