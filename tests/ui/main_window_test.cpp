#include "shell/screens/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "shell/main_menu.h"
#include "support/yard_fixture.h"
#include "common/thai_text.h"
#include "ui/qt_text.h"
#include "ui/operator_events.h"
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
  static void click(QWidget* w, int row, int column) { uitest::clickAt(w, QPoint(column, row)); }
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
// The pointer on a menu title of the bar, or on a sub-menu's entry, shows that menu's message in
// the message bar, as it does on an ordinary entry.
TEST_F(MainWindowTest, MenuTitlesAndSubMenusShowTheirMessage) {
  shell::screens::MainWindow window(context);
  auto* main = qobject_cast<QMainWindow*>(window.widget());
  ASSERT_NE(main, nullptr);
  main->show();
  auto hover = [](QWidget* over, const QRect& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at.center()), over->mapToGlobal(QPointF(at.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(over, &move);
  };
  QMenuBar* bar = main->menuBar();
  int checked = 0;
  for (const shell::MenuEntry& top : shell::mainMenu(true)) {
    if (top.children.empty()) continue;
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
      if (a->text() == ui::toQt(common::thai(top.caption))) title = a;
    ASSERT_NE(title, nullptr) << top.caption;
    hover(bar, bar->actionGeometry(title));
    EXPECT_EQ(main->statusBar()->currentMessage(), ui::toQt(common::thai(top.message))) << top.caption;
    ++checked;
    QMenu* menu = title->menu();
    bar->setActiveAction(title);  // the bar opens the menu, as a click on the title does
    ASSERT_TRUE(menu->isVisible()) << top.caption;
    for (const shell::MenuEntry& e : top.children) {
      if (e.children.empty()) continue;
      QAction* entry = nullptr;
      for (QAction* a : menu->actions())
        if (a->text() == ui::toQt(common::thai(e.caption))) entry = a;
      ASSERT_NE(entry, nullptr) << e.caption;
      menu->setActiveAction(entry);  // as the pointer or the arrow keys come to it
      EXPECT_EQ(main->statusBar()->currentMessage(), ui::toQt(common::thai(e.message))) << e.caption;
      ++checked;
    }
    menu->hide();
  }
  EXPECT_GE(checked, 9);  // seven titles and the two sub-menus of the file menu
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
  shell::screens::MainWindow window(context);
  bool stillOpen = false;
  QString finishTitle;
  QTimer::singleShot(0, [&] {
    uitest::whenModal([&](QWidget* finish) {
      finishTitle = finish->windowTitle();
      uitest::clickOn(finish, "cancel");
      QTimer::singleShot(0, [&] {
        stillOpen = window.widget()->isVisible();
        uitest::whenModal([](QWidget* again) { uitest::clickOn(again, "ok"); });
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
