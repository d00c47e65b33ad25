/*
 * Runs the login dialog and the notice window on ui::Dialog. Files of the installation are found
 * under the CDRV1 folder. PASSWC binds its edit fields to local strings and hands them to USERCHK
 * when OK is pressed. It then decides the outcome from CUSER rather than from the dialog's result.
 */
#include "users/screens/login_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/thai_text.h"
#include "platform/file.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/qt_text.h"
#include "users/login.h"

namespace users::screens {

using common::thai;
using xbase::Value;

namespace {

std::string installationFile(ui::ScreenContext& c, const std::string& name) {
  const Value* drv = c.rt.vars().find("CDRV1");
  // Without a text CDRV1 the paths are relative to the current folder; the result is resolved on
  // the host without regard to letter case.
  const std::string folder = drv && drv->type() == Value::Type::Text ? drv->asText() : std::string(".\\");
  return platform::resolveNoCase(platform::toHostPath(folder + name, c.paths));
}

}  // namespace

std::string employeeCaption(xbase::WorkArea& employee, const std::string& separator) {
  auto trimmed = [](std::string s) {
    // For an all-blank text find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string
    // is erased; the next line then erases nothing. For example, code "7 " and name " CLERK " with
    // " - " give "  7 - CLERK".
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    return s;
  };
  return "  " + trimmed(employee.get("CODE").asText()) + separator + trimmed(employee.get("NAME").asText());
}

bool WELMESS(ui::ScreenContext& c) {
  const std::string file = installationFile(c, "DocFile.txt");
  std::string text;
  int error = 0;
  // A missing or unreadable file shows nothing; false is returned either way.
  if (!platform::isFile(file) || !platform::readWholeFile(file, text, error)) return false;
  ui::Dialog dialog(c.parent, 560, 420, thai("  ประกาศ"), c.screenFont);
  auto* box = new QPlainTextEdit(dialog.widget());
  box->setPlainText(ui::toQt(text));
  box->setReadOnly(true);
  box->setGeometry(ui::controlRect(10, 10, 260, 170));
  QPushButton* back = dialog.button(190, 100, 70, 14, thai("&กลับสู่โปรแกรม"), [&dialog] { dialog.accept(); });
  back->setDefault(true);
  dialog.exec();
  return false;
}

bool PASSWC(ui::ScreenContext& c) {
  xbase::CallScope entered(c.rt.calls(), "login_dialog", "PASSWC");
  // TSOUND plays only when the runtime defines it.
  if (c.rt.findFunction("TSOUND")) c.rt.evaluate("TSOUND(1)");
  std::string code(15, ' '), password(6, ' ');
  ui::Dialog dialog(c.parent, 370, 330, thai("  ส่วนการระบุชื่อผู้ใช้โปรแกรม"), c.screenFont);
  dialog.picture(5, 5, 175, 100, installationFile(c, "library\\welcome.bmp"), [&c](int, int) { WELMESS(c); });
  dialog.label(110, 40, thai("ผู้ใช้โปรแกรม"));
  dialog.label(125, 40, thai("รหัสผ่าน"));
  ui::EditField& codeField = dialog.edit(
      110, 100, 50, 12, [&] { return Value::text(code); }, [&](const Value& v) { code = v.asText(); }, "@!", 15);
  codeField.widget()->setObjectName("code");
  ui::EditField& passwordField = dialog.edit(
      125, 100, 50, 12, [&] { return Value::text(password); }, [&](const Value& v) { password = v.asText(); },
      "!!!!!!", 6);
  passwordField.widget()->setObjectName("password");
  passwordField.setPassword(true);
  // Commits both fields first so code and password hold what was typed. On failure the dialog
  // stays open for another try.
  QPushButton* ok = dialog.button(145, 50, 30, 12, thai("&ตกลง"), [&] {
    codeField.commit();
    passwordField.commit();
    if (USERCHK(c.rt, c.access, c.ui, code, password)) dialog.accept();
    else c.ui.message(thai("ชื่อและรหัสผ่านไม่ถูกต้อง"), thai("ส่วนบันทึกรหัสผ่าน"));
  });
  ok->setObjectName("ok");
  ok->setDefault(true);
  QPushButton* cancel = dialog.button(145, 110, 30, 12, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel);
  cancel->setObjectName("cancel");
  dialog.exec();

  const Value* user = c.rt.vars().find("CUSER");
  // The result comes from CUSER, which USERCHK sets on success, not from exec().
  const bool in = user && user->type() == Value::Type::Text && !user->asText().empty();
  if (in) {
    // The welcome sound plays whatever the sound setting says.
    const std::string loop = installationFile(c, "sounds\\loop1.wav");
    if (platform::isFile(loop)) c.sound.play(loop, platform::Sound::Mode::Async);
  }
  // Runs on both outcomes.
  c.rt.workspace().closeAll();
  return in;
}

}  // namespace users::screens
