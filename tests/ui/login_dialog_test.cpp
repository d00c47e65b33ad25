/*
 * These tests drive the login, password change and permission editor screens through their modal
 * dialogs. The fixture builds an employee table with one ADMIN employee whose password is SECRET
 * and whose 30 permission levels are all 6. The screen calls block inside their dialogs, so each
 * test queues a `uitest::whenModal` callback before calling the screen. The callback types into
 * named fields and clicks buttons; afterwards the test checks the return value, the messages
 * recorded in `ui.said`, the sounds played and the runtime variables. One `context` holds the
 * fixture's runtime, access layer, ui recorder, sound and paths, so the screens and the checks see
 * the same state.
 */
#include "users/screens/login_dialog.h"
#include "users/screens/password_dialog.h"
#include "users/screens/permission_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "storage/catalogue.h"
#include "support/scripted_operator.h"
#include "support/yard_fixture.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "users/login.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class LoginDialogTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  LoginDialogTest() {
    DbfTable::create(dir.file("employee.dbf"), storage::findTable("EMPLOYEE")->fields);
    WorkArea& a = ws.area(1);
    // The table is opened exclusively only to seed the ADMIN record, then closed at the end so the
    // screens under test open it themselves.
    a.use(dir.file("employee.dbf"), OpenMode::Exclusive);
    a.append();
    a.put("CODE", Value::text("ADMIN"));
    // `setPassword` is called while the area is still on the record just appended.
    users::setPassword(a, "SECRET");
    a.put("TRUSTEE", Value::text(std::string(30, '6')));
    a.close();
  }
  // Types each (code, password) pair into the dialog and presses "&ตกลง"; cancels at the end
  // when the last try did not close it.
  bool login(std::vector<std::pair<const char*, const char*>> tries) {
    uitest::whenModal([tries](QWidget* w) {
      for (const auto& [code, password] : tries) {
        // A successful try closes the dialog, so any remaining pairs are skipped rather than typed
        // into a hidden widget.
        if (!w->isVisible()) return;
        uitest::fillIn(w, "code", code);
        uitest::fillIn(w, "password", password);
        uitest::clickOn(w, "ok");
      }
      // Without this click, a dialog still open after the last try would keep `PASSWC` waiting.
      if (w->isVisible()) uitest::clickOn(w, "cancel");
    });
    return users::screens::PASSWC(context);
  }
  // The recorded text is in code page 874, so it is converted before being compared with the UTF-8
  // literals; `at` throws if fewer messages were said.
  std::string said(size_t i) { return cp874ToUtf8(ui.said.at(i).text); }
  ui::ScreenContext context{rt, access, ui, sound, paths, {}};
};

TEST_F(LoginDialogTest, WrongTriesThenTheRightOneInLowerCase) {
  std::filesystem::create_directories(dir.file("sounds"));
  testsupport::writeFile(dir.file("sounds/loop1.wav"), "RIFF");
  // Trace: a wrong password, an unknown code and a partial code each fail with one message, giving
  // three. Then "admin"/"secret" succeeds, because both fields upper-case what is typed.
  EXPECT_TRUE(login({{"admin", "wrong"}, {"nobody", "secret"}, {"adm", "secret"}, {"admin", "secret"}}));
  EXPECT_EQ(rt.vars().find("CUSER")->asText(), "ADMIN");
  ASSERT_EQ(ui.said.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(said(i), "ชื่อและรหัสผ่านไม่ถูกต้อง");
  // A successful login leaves no EMPLOYEE area open.
  EXPECT_EQ(ws.find("EMPLOYEE"), nullptr);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_NE(sound.played[0].path.find("loop1.wav"), std::string::npos);
}

TEST_F(LoginDialogTest, CancelLeavesNobodyLoggedIn) {
  EXPECT_FALSE(login({{"admin", "wrong"}}));
  EXPECT_EQ(rt.vars().find("CUSER")->asText(), "");
  EXPECT_TRUE(sound.played.empty());
  EXPECT_EQ(ws.find("EMPLOYEE"), nullptr);
}

// The password field takes six characters, upper-cased, shown masked; the code field upper-cases.
TEST_F(LoginDialogTest, FieldsFollowTheirPictures) {
  QString shownCode, shownPassword;
  bool masked = false;
  uitest::whenModal([&](QWidget* w) {
    auto* code = w->findChild<QLineEdit*>("code");
    auto* password = w->findChild<QLineEdit*>("password");
    uitest::fillIn(w, "code", "admin");
    // Seven characters are typed but the field keeps six, so it shows "SECRET".
    uitest::fillIn(w, "password", "secret7");
    shownCode = code->text();
    shownPassword = password->text();
    masked = password->echoMode() == QLineEdit::Password;
    uitest::clickOn(w, "ok");
  });
  EXPECT_TRUE(users::screens::PASSWC(context));
  EXPECT_EQ(shownCode, "ADMIN");
  EXPECT_EQ(shownPassword, "SECRET");
  EXPECT_TRUE(masked);
}

TEST_F(LoginDialogTest, PasswordChangeThroughItsDialog) {
  struct Case {
    const char *old, *fresh, *repeated;
    users::PasswordChange result;
    const char* message;  // the last thing said, UTF-8
  } cases[] = {
      {"secret", "new1", "new2", users::PasswordChange::RepeatDiffers, "การทวนรหัสใหม่ไม่ถูกต้อง"},
      {"wrong", "new1", "new1", users::PasswordChange::OldWrong, "ระบุรหัสเดิมไม่ถูกต้อง"},
      {"secret", "new1", "new1", users::PasswordChange::Changed, "การเปลี่ยนรหัสใหม่เรียบร้อย"},
  };
  for (const Case& c : cases) {
    // The table is reopened for every case because each case ends with `closeAll`; the seek key is
    // ADMIN padded with spaces to ten characters.
    ASSERT_TRUE(access.OPEN(".\\", "Employee", "code", false, "Employee", "Employee"));
    ASSERT_TRUE(ws.current().seek("ADMIN     "));
    uitest::whenModal([&](QWidget* w) {
      uitest::fillIn(w, "old", c.old);
      uitest::fillIn(w, "new", c.fresh);
      uitest::fillIn(w, "repeat", c.repeated);
      uitest::clickOn(w, "ok");
    });
    EXPECT_EQ(users::screens::PASSUSER(context), c.result) << c.message;
    EXPECT_EQ(said(ui.said.size() - 1), c.message);
    ws.closeAll();
  }
  // A refused "&ตกลง" (a field left blank) followed by "&ยกเลิก" changes nothing.
  ASSERT_TRUE(access.OPEN(".\\", "Employee", "code", false, "Employee", "Employee"));
  ASSERT_TRUE(ws.current().seek("ADMIN     "));
  // A refused "&ตกลง" says nothing, so the number of messages must not grow.
  const size_t saidBefore = ui.said.size();
  uitest::whenModal([&](QWidget* w) {
    uitest::fillIn(w, "old", "");
    uitest::fillIn(w, "new", "other");
    uitest::fillIn(w, "repeat", "other");
    uitest::clickOn(w, "ok");
    uitest::clickOn(w, "cancel");
  });
  EXPECT_EQ(users::screens::PASSUSER(context), users::PasswordChange::Blank);
  EXPECT_EQ(ui.said.size(), saidBefore);
  ws.closeAll();
  // The Changed case stored "new1" upper-cased, so logging in with "new1" succeeds.
  EXPECT_TRUE(login({{"admin", "new1"}}));
}

// The permission editor: what is not a level shows as 0; a level above 6 brings the legend and
// keeps the editor open; the stored string takes effect at once for the logged-in employee.
TEST_F(LoginDialogTest, PermissionEditor) {
  ASSERT_TRUE(login({{"admin", "secret"}}));
  ASSERT_TRUE(access.OPEN(".\\", "Employee", "code", false, "Employee", "Employee"));
  ASSERT_TRUE(access.REC_LOCK(0));
  // Level 5 is set to 'x', which is not a level. The editor shows it as 0 and it is stored as 0,
  // as the expected string checks.
  ws.current().put("TRUSTEE", Value::text("6666x6666666666666666666666666"));
  access.commitAll();
  ws.unlockAll();
  QString shownAtFive, legendTitle;
  bool stayedOpen = false;
  uitest::whenModal([&](QWidget* w) {
    auto level = [w](int n) { return w->findChild<QLineEdit*>(QString("level%1").arg(n)); };
    shownAtFive = level(5)->text();
    // A level above 6: "&ตกลง" runs the field's VALID, which shows the legend; the editor stays.
    uitest::whenModal(
        [&](QWidget* legend) {
          legendTitle = legend->windowTitle();
          legend->close();
        },
        w);
    uitest::fillIn(w, "level1", "7");
    uitest::clickOn(w, "ok");
    // Read after the legend has closed: the invalid level kept the editor visible.
    stayedOpen = w->isVisible();
    uitest::fillIn(w, "level1", "3");
    uitest::fillIn(w, "level26", "0");
    uitest::clickOn(w, "ok");
    if (w->isVisible()) uitest::clickOn(w, "cancel");  // fails below, never hangs
  });
  EXPECT_TRUE(users::screens::TRUSTEE(context));
  EXPECT_EQ(shownAtFive, "0");
  EXPECT_EQ(legendTitle, QString::fromUtf8("  การกำหนดระดับอำนาจ"));
  EXPECT_TRUE(stayedOpen);
  const std::string stored = ws.current().get("TRUSTEE").asText();
  // Trace: level1 becomes 3, level5 ('x') becomes 0 and level26 becomes 0; the other positions
  // stay 6.
  EXPECT_EQ(stored, "366606666666666666666666606666");  // 27-30 as read
  // `TRUSTEE` updates the logged-in employee's `CTRUSTEE` at once, so no new login is needed.
  EXPECT_EQ(rt.vars().find("CTRUSTEE")->asText(), stored);
}

}  // namespace
