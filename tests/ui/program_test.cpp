#include "app/gui_program.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <sstream>

#include "app/installation.h"
#include "support/test_support.h"
#include "ui/support.h"

namespace {

QMainWindow* shownMainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
  return nullptr;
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
  uitest::whenModal([&](QWidget* login) {
    login->findChild<QLineEdit*>("code")->setText("admin");
    login->findChild<QLineEdit*>("password")->setText("secret");
    login->findChild<QPushButton*>("ok")->click();
  });
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    QMainWindow* main = shownMainWindow();
    if (!main || QApplication::activeModalWidget()) return;
    poll->stop();
    poll->deleteLater();
    title = main->windowTitle();
    uitest::whenModal([&](QWidget* browser) {
      count = browser->findChild<QLabel*>("count")->text();
      browser->close();
    });
    main->findChild<QAction*>("POPCODE(2)")->trigger();
    uitest::whenModal([](QWidget* finish) { finish->findChild<QPushButton*>("ok")->click(); });
    main->findChild<QAction*>("EXIT")->trigger();
  });
  poll->start(10);
  const int code = app::runProgram({config});
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count, "Record = 0");
  EXPECT_TRUE(title.startsWith(QString::fromUtf8("  โปรแกรมชั่งรถบรรทุก สำหรับ ")));
  // Every picture the window needs came with the installation: nothing was logged missing.
  EXPECT_FALSE(std::filesystem::exists(dir.file("Error.log"))) << testsupport::readFile(dir.file("Error.log"));
}

}  // namespace
