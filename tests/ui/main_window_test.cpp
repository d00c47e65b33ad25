#include "shell/screens/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "shell/main_menu.h"
#include "support/yard_fixture.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class MainWindowTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  MainWindowTest() {
    *rt.vars().find("CTRUSTEE") = Value::text(std::string(30, '6'));
    rt.vars().declarePublic("CSERVER") = Value::text("Y");
    for (const char* name : {"TRKPROC1", "MNPROC2", "REPORT"})
      context.actions[name] = [this, name] { ran.push_back(name); };
  }
  static void click(QWidget* w, int row, int column) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(column, row), QPointF(column, row), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
  shell::screens::MainWindowContext context{rt, ui, paths, {}, {}, {}};
  std::vector<std::string> ran;
};

// Clicks on the main picture reach the first area that holds them; bounds are inclusive.
TEST_F(MainWindowTest, PictureClicksReachTheirArea) {
  shell::screens::MainWindow window(context);
  QWidget* picture = window.widget()->findChild<QWidget*>("mainPicture");
  ASSERT_NE(picture, nullptr);
  struct Case {
    int row, column;
    const char* action;  // "" for nothing
  } cases[] = {{340, 100, "MNPROC2"}, {390, 300, "REPORT"}, {104, 20, "TRKPROC1"}, {124, 180, "TRKPROC1"},
               {125, 100, ""},        {10, 10, ""},         {340, 251, ""}};
  for (const Case& c : cases) {
    ran.clear();
    click(picture, c.row, c.column);
    EXPECT_EQ(window.clickPicture(c.row, c.column), c.action) << c.row << "," << c.column;
    const std::vector<std::string> expected =
        *c.action ? std::vector<std::string>{c.action, c.action} : std::vector<std::string>{};
    EXPECT_EQ(ran, expected) << c.row << "," << c.column;
  }
}

TEST_F(MainWindowTest, APermissionOfZeroRefusesTheEntry) {
  std::string trustee(30, '6');
  trustee[10] = '0';  // reports
  *rt.vars().find("CTRUSTEE") = Value::text(trustee);
  shell::screens::MainWindow window(context);
  click(window.widget()->findChild<QWidget*>("mainPicture"), 390, 300);
  EXPECT_TRUE(ran.empty());
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "คุณไม่มีอำนาจที่จะใช้คำสั่งนี้");
}

// Entries not in this version are disabled with their tooltip; the cable transfer runs the side of the
// site, from the menu and the toolbar alike.
TEST_F(MainWindowTest, EntriesOfTheSiteAndOfThisVersion) {
  for (const char* server : {"Y", "N"}) {
    *rt.vars().find("CSERVER") = Value::text(server);
    shell::screens::MainWindow window(context);
    const std::string side = *server == 'Y' ? "FILESERVER(2)" : "FILECLIENT(2)";
    QAction* menu = window.widget()->findChild<QAction*>(QString::fromStdString(side));
    QAction* tool = window.widget()->findChild<QAction*>(QString::fromStdString("tool:" + side));
    ASSERT_NE(menu, nullptr) << server;
    ASSERT_NE(tool, nullptr) << server;
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(menu->toolTip(), QString::fromUtf8(shell::screens::kNotAvailable));
    EXPECT_TRUE(window.widget()->findChild<QAction*>("MNPROC2")->isEnabled());
    EXPECT_TRUE(window.widget()->findChild<QAction*>("EXIT")->isEnabled());
  }
  for (const auto& b : shell::toolbar(true))
    if (b.action == "CLOSECALC") {
      EXPECT_EQ(b.permission, 18);
    }
  for (const auto& m : shell::mainMenu(true))
    for (const auto& e : m.children)
      if (e.action == "CLOSECALC") {
        EXPECT_EQ(e.permission, 18);
      }
}

// The close box asks FINISH: "&ยกเลิก" keeps the program running, "&ตกลง" ends the window.
TEST_F(MainWindowTest, ClosingAsksFirst) {
  shell::screens::MainWindow window(context);
  bool stillOpen = false;
  QString finishTitle;
  QTimer::singleShot(0, [&] {
    uitest::whenModal([&](QWidget* finish) {
      finishTitle = finish->windowTitle();
      finish->findChild<QPushButton*>("cancel")->click();
      QTimer::singleShot(0, [&] {
        stillOpen = window.widget()->isVisible();
        uitest::whenModal([](QWidget* again) { again->findChild<QPushButton*>("ok")->click(); });
        window.widget()->close();
      });
    });
    window.widget()->close();
  });
  EXPECT_EQ(window.run(), 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(window.widget()->isVisible());
  EXPECT_EQ(finishTitle, QString::fromUtf8("  ออกจากโปรแกรม"));
}

// An installation without its pictures still gets its window; each missing file is named.
TEST_F(MainWindowTest, MissingPicturesAreNamedAndStoodIn) {
  std::vector<std::string> missing;
  context.missingPicture = [&missing](const std::string& file) { missing.push_back(file); };
  shell::screens::MainWindow window(context);
  ASSERT_EQ(missing.size(), 13u);  // twelve toolbar pictures and the main picture
  EXPECT_NE(missing.back().find("main.bmp"), std::string::npos);
  EXPECT_NE(window.widget()->findChild<QWidget*>("mainPicture"), nullptr);
}

}  // namespace
