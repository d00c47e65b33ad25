// The program started as from the desktop's menu: no argument, and a user whose home,
// configuration folder and working folder are scratch folders of the test.
#include "app/gui_program.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/config_location.h"
#include "app/installation.h"
#include "platform/fault_hook.h"
#include "shell/ini_file.h"
#include "support/test_support.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

namespace fs = std::filesystem;
using uitest::clickOn;
using uitest::focused;
using uitest::press;
using uitest::typeText;

const char* const kLoginTitle = "  ส่วนการระบุชื่อผู้ใช้โปรแกรม";

// Sets an environment variable for the test's duration.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FirstStartTest : public ::testing::Test {
 protected:
  FirstStartTest() {
    for (const char* d : {"home", "conf", "cwd", "bin"}) fs::create_directories(dir.file(d));
    fs::current_path(dir.file("cwd"));
  }
  // A watcher whose window never came (a failed case) must not answer a later test's.
  ~FirstStartTest() override {
    for (const QPointer<QTimer>& w : watchers) delete w.data();
    fs::current_path(workingFolder);
  }

  // Types over what the field holds (nothing when utf8 is empty).
  static void typeInto(QWidget* window, const char* field, const std::string& utf8) {
    clickOn(window, field);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    typeText(utf8.c_str());
  }
  // Once the program's main window is up, leaves it as the operator does: closes it and confirms.
  void leaveTheMainWindow() {
    auto* poll = new QTimer(qApp);
    watchers.emplace_back(poll);
    QObject::connect(poll, &QTimer::timeout, [this, poll] {
      QMainWindow* main = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) main = m;
      if (!main || QApplication::activeModalWidget()) return;
      poll->stop();
      poll->deleteLater();
      mainTitle = main->windowTitle();
      uitest::whenModal([](QWidget* finish) { clickOn(finish, "ok"); });
      main->close();
    });
    poll->start(10);
  }
  // The login dialog: the code and password typed, Enter.
  void whenLogin(const char* code, const char* password) {
    watchers.push_back(uitest::whenModalWhere([](QWidget* w) { return w->windowTitle() == QString::fromUtf8(kLoginTitle); },
                           [code, password](QWidget* login) {
                             typeInto(login, "code", code);
                             typeInto(login, "password", password);
                             press(Qt::Key_Return);
                           }));
  }
  // The next message box: its text kept, Enter pressed.
  void whenMessage(QString& text) {
    watchers.push_back(uitest::whenModalWhere([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                           [&text](QWidget* box) {
                             text = static_cast<QMessageBox*>(box)->text();
                             press(Qt::Key_Return);
                           }));
  }
  // The file chooser, answered with a file's path typed into its name.
  void whenFileChooser(const std::string& path) {
    watchers.push_back(uitest::whenModalWhere([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }, [path](QWidget* files) {
      typeInto(files, "fileNameEdit", path);
      press(Qt::Key_Return);
    }));
  }
  std::string pointerTarget() {
    shell::IniFile pointer;
    pointer.load(dir.file("conf/yardscale/kesto.ini"));
    return pointer.get("Installation", "Configuration").value_or("(none)");
  }

  testsupport::TempDir dir;
  const fs::path workingFolder = fs::current_path();
  ScopedEnv home{"HOME", dir.file("home")};
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir.file("conf")};
  // No speech synthesiser: the spoken sound files would take most of a minute.
  ScopedEnv path{"PATH", dir.file("bin")};
  QString mainTitle;
  std::vector<QPointer<QTimer>> watchers;
};

// No configuration anywhere: the offer comes; the operator types the folder, the yard's name,
// a code and the password twice, moving on with Tab and Enter. The installation is made there, its
// administrator is in (the main window shows), and the next start finds it.
TEST_F(FirstStartTest, TheNewInstallationIsMadeAndItsAdministratorIsIn) {
  const std::string yard = dir.file("home/ลานชั่ง");
  QString offerTitle;
  std::vector<std::string> focusPath;
  uitest::whenModalWhere(uitest::named("firstStart"), [&](QWidget* offer) {
    offerTitle = offer->windowTitle();
    uitest::expectSoundLayout(offer);
    typeInto(offer, "folder", yard);
    // Tab, as Enter, moves on to the next field (the folder chooser beside comes later).
    press(Qt::Key_Tab);
    for (const char* text : {"ลานมันเจริญผล", "boss", "s3cret", "s3cret"}) {
      focusPath.push_back(focused());
      typeText(text);
      press(Qt::Key_Return);
    }
  });
  leaveTheMainWindow();
  EXPECT_EQ(app::runProgram({}), 0);
  EXPECT_EQ(offerTitle, QString::fromUtf8("  เริ่มใช้งานโปรแกรมครั้งแรก"));
  EXPECT_EQ(focusPath, (std::vector<std::string>{"yardName", "code", "password", "repeated"}));
  EXPECT_TRUE(mainTitle.startsWith(QString::fromUtf8("  โปรแกรมชั่งรถบรรทุก สำหรับ "))) << mainTitle.toStdString();
  // The configuration under the chosen folder, with the yard's name; the user's file points at
  // it; nothing in the working folder or the home folder besides.
  shell::IniFile config;
  ASSERT_TRUE(config.load(yard + "/kesto.ini"));
  EXPECT_TRUE(config.existed());
  EXPECT_EQ(config.get("Data", "Name").value_or("(none)"), xbase::utf8ToCp874("ลานมันเจริญผล"));
  EXPECT_EQ(config.get("Path", "Table").value_or("(none)"), yard + "/tables/");
  EXPECT_EQ(pointerTarget(), yard + "/kesto.ini");
  EXPECT_TRUE(fs::is_empty(dir.file("cwd")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("home")), fs::directory_iterator()), 1);

  // The next start from the menu: the login of that installation, no offer.
  fs::current_path(dir.file("cwd"));
  QString title;
  uitest::whenModal([&title](QWidget* w) {
    title = w->windowTitle();
    press(Qt::Key_Escape);
  });
  EXPECT_EQ(app::runProgram({}), 0);
  EXPECT_EQ(title, QString::fromUtf8(kLoginTitle));
}

// Cancel (the button or Escape) makes nothing anywhere and ends the program.
TEST_F(FirstStartTest, CancelMakesNothing) {
  for (bool escape : {false, true}) {
    uitest::whenModalWhere(uitest::named("firstStart"), [escape](QWidget* offer) {
      typeInto(offer, "yardName", "ลานมันเจริญผล");
      if (escape) press(Qt::Key_Escape);
      else clickOn(offer, "cancel");
    });
    EXPECT_EQ(app::runProgram({}), 0) << escape;
    for (const char* d : {"home", "conf", "cwd"}) EXPECT_TRUE(fs::is_empty(dir.file(d))) << d << " " << escape;
  }
}

// Each fault of the entry is told, and the operator is put in the field to mend; nothing is made
// until the entry is sound.
TEST_F(FirstStartTest, AFaultKeepsTheOperatorAtItsField) {
  fs::create_directories(dir.file("old"));
  testsupport::writeFile(dir.file("old/KESTO.INI"), "[Path]\r\n");
  const struct {
    std::string folder, yardName, code, password, repeated;
    bool readOnly;  // the medium refuses to make files
    const char* field;
    const char* message;
  } cases[] = {
      {"", "ลาน", "BOSS", "PW", "PW", false, "folder", "กรุณาระบุโฟลเดอร์ของระบบงาน"},
      {dir.file("old"), "ลาน", "BOSS", "PW", "PW", false, "folder", "มีระบบงานอยู่แล้ว"},
      {dir.file("home/yard"), "ลาน", "BOSS", "PW", "PW", true, "folder", "ไม่สามารถเขียนในโฟลเดอร์"},
      {dir.file("home/yard"), "", "BOSS", "PW", "PW", false, "yardName", "กรุณาระบุชื่อกิจการ"},
      {dir.file("home/yard"), "ลาน", "", "PW", "PW", false, "code", "กรุณาระบุรหัสผู้ดูแลระบบ"},
      {dir.file("home/yard"), "ลาน", "BOSS", "", "", false, "password", "กรุณาระบุรหัสผ่าน"},
      {dir.file("home/yard"), "ลาน", "BOSS", "PW", "WP", false, "repeated", "ไม่ตรงกัน"},
  };
  std::vector<std::string> fieldsAfter;
  std::vector<QString> messages;
  uitest::whenModalWhere(uitest::named("firstStart"), [&](QWidget* offer) {
    for (const auto& c : cases) {
      typeInto(offer, "folder", c.folder);
      typeInto(offer, "yardName", c.yardName);
      typeInto(offer, "code", c.code);
      typeInto(offer, "password", c.password);
      typeInto(offer, "repeated", c.repeated);
      QString text;
      whenMessage(text);
      const QPointer<QTimer> watcher = watchers.back();
      platform::FailNth refuse(platform::IoOp::Create, 1, platform::IoFault::ReadOnly, dir.file("home/"), true);
      std::optional<platform::ScopedFaultHook> hook;
      if (c.readOnly) hook.emplace(refuse);
      clickOn(offer, "create");
      hook.reset();
      delete watcher.data();
      messages.push_back(text);
      fieldsAfter.push_back(focused());
    }
    press(Qt::Key_Escape);
  });
  EXPECT_EQ(app::runProgram({}), 0);
  ASSERT_EQ(messages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(fieldsAfter[i], cases[i].field) << i;
    EXPECT_TRUE(messages[i].contains(QString::fromUtf8(cases[i].message))) << i << ": " << messages[i].toStdString();
  }
  EXPECT_FALSE(fs::exists(dir.file("home/yard")));
  EXPECT_TRUE(fs::is_empty(dir.file("conf")));
}

// The folder chooser puts the chosen folder in the field.
TEST_F(FirstStartTest, TheFolderChooserFillsTheFolder) {
  fs::create_directories(dir.file("home/yards"));
  QString shown;
  uitest::whenModalWhere(uitest::named("firstStart"), [&](QWidget* offer) {
    whenFileChooser(dir.file("home/yards"));
    clickOn(offer, "browse");
    shown = offer->findChild<QLineEdit*>("folder")->text().trimmed();
    press(Qt::Key_Escape);
  });
  EXPECT_EQ(app::runProgram({}), 0);
  EXPECT_EQ(shown.toStdString(), dir.file("home/yards"));
}

// An installation there is already: its configuration file is opened from the offer (another
// program's INI file is refused, and left as it was); the login of that installation follows, and
// the next start finds it.
TEST_F(FirstStartTest, AnExistingConfigurationIsOpened) {
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  testsupport::writeFile(dir.file("home/other.ini"), "[Window]\r\nWidth=80\r\n");
  QString refused;
  uitest::whenModalWhere(uitest::named("firstStart"), [&](QWidget* offer) {
    whenFileChooser(dir.file("home/other.ini"));
    whenMessage(refused);
    clickOn(offer, "open");
    whenFileChooser(config);
    whenLogin("admin", "secret");
    clickOn(offer, "open");
  });
  leaveTheMainWindow();
  EXPECT_EQ(app::runProgram({}), 0);
  EXPECT_TRUE(refused.contains(QString::fromUtf8("ไม่ใช่แฟ้มกำหนดค่าของโปรแกรม"))) << refused.toStdString();
  EXPECT_EQ(testsupport::readFile(dir.file("home/other.ini")), "[Window]\r\nWidth=80\r\n");
  EXPECT_FALSE(mainTitle.isEmpty());
  EXPECT_EQ(pointerTarget(), config);
  EXPECT_TRUE(fs::is_empty(dir.file("cwd")));
}

// A configuration of the user's (here a pointer at an installation) is used without the offer.
TEST_F(FirstStartTest, TheUsersConfigurationIsUsedWithoutTheOffer) {
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  std::string problem;
  ASSERT_TRUE(app::rememberConfiguration(config, app::lookupPlaces(), problem)) << problem;
  testsupport::writeFile(dir.file("cwd/KESTO.INI"), "[Path]\r\n");  // the user's comes first
  bool offered = false;
  watchers.push_back(uitest::whenModalWhere(uitest::named("firstStart"), [&offered](QWidget*) {
    offered = true;
    press(Qt::Key_Escape);
  }));
  whenLogin("admin", "secret");
  leaveTheMainWindow();
  EXPECT_EQ(app::runProgram({}), 0);
  EXPECT_FALSE(offered);
  EXPECT_FALSE(mainTitle.isEmpty());
  EXPECT_EQ(testsupport::readFile(dir.file("cwd/KESTO.INI")), "[Path]\r\n");
}

// A pointer at a configuration that is not there (the installation's folder not mounted, say)
// is told, naming both files; nothing is offered or made.
TEST_F(FirstStartTest, APointerAtNothingIsTold) {
  fs::create_directories(dir.file("conf/yardscale"));
  testsupport::writeFile(dir.file("conf/yardscale/kesto.ini"),
                         "[Installation]\r\nConfiguration=" + dir.file("gone/kesto.ini") + "\r\n");
  QString text;
  whenMessage(text);
  EXPECT_EQ(app::runProgram({}), 1);
  EXPECT_TRUE(text.contains(QString::fromStdString(dir.file("gone/kesto.ini")))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(dir.file("conf/yardscale/kesto.ini")))) << text.toStdString();
  EXPECT_FALSE(fs::exists(dir.file("gone")));
  EXPECT_TRUE(fs::is_empty(dir.file("cwd")));
}

}  // namespace
