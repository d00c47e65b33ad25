/*
 * Builds and runs the first-start dialog: five edit fields bound by reference to local strings in
 * code page 874, a folder chooser, and three buttons whose handlers fill the FirstStart result.
 * Create commits every field and checks the entry with installationEntryFault. On a fault it moves
 * focus to the faulty field; otherwise it makes the installation inside a wait window and
 * remembers its configuration. Open accepts an existing configuration file once
 * configurationFileProblem finds nothing. The handlers capture the dialog, the fields and the
 * strings by reference, which holds because exec runs them before the function returns.
 */
#include "app/first_start_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

#include "app/installation_entry.h"
#include "common/thai_text.h"
#include "ui/dialog.h"
#include "ui/standard_dialogs.h"
#include "ui/wait_window.h"
#include "xbase/codepage.h"

namespace app {

namespace fs = std::filesystem;
using common::thai;
using xbase::Value;

namespace {

const char* const kCaption = "  เริ่มใช้งานโปรแกรมครั้งแรก";

// The folder offered at first: "yardscale" in the user's home folder.
std::string suggestedFolder() {
  const char* home = std::getenv("HOME");
  // With HOME unset or empty no folder is suggested, and the field starts blank.
  return home && *home ? (fs::path(home) / "yardscale").string() : std::string();
}

// Where a chooser starts: the folder typed, or the nearest folder of it that exists.
std::string chooserStart(const std::string& typed) {
  std::error_code ec;
  fs::path at = typed.empty() ? fs::path(suggestedFolder()) : fs::path(typed);
  while (!at.empty() && !fs::is_directory(at, ec) && at.has_relative_path()) at = at.parent_path();
  return at.string();
}

}  // namespace

FirstStart offerFirstStart(QWidget* parent, const LookupPlaces& places, common::OperatorInterface& ui,
                           const platform::Clock& clock, const QFont& font) {
  FirstStart outcome;
  // The texts of the fields, code page 874 (the folder too: it is shown, and host paths of
  // Thai names come through the code page whole).
  std::string folder = xbase::utf8ToCp874(suggestedFolder()), yardName, code, password, repeated;
  const std::string caption = thai(kCaption);

  ui::Dialog dialog(parent, 560, 330, caption, font);
  dialog.widget()->setObjectName("firstStart");
  dialog.label(8, 10, thai("ไม่พบแฟ้มกำหนดค่าของโปรแกรม (kesto.ini) บนเครื่องนี้"), 260, 12);
  dialog.label(21, 10, thai("สร้างระบบงานใหม่ หรือเปิดแฟ้มกำหนดค่าของระบบงานที่มีอยู่แล้ว"), 260, 12);

  // Lets a fault name its field, so the Create handler can put focus there.
  std::map<EntryField, ui::EditField*> fields;
  auto field = [&](EntryField which, const char* name, int row, const char* label, int width, std::string& text,
                   const char* picture, int characters) -> ui::EditField& {
    dialog.label(row, 10, thai(label));
    // The getter and setter capture the string by reference, which binds the field to it both
    // ways.
    ui::EditField& f = dialog.edit(
        row, 85, width, 12, [&text] { return Value::text(text); }, [&text](const Value& v) { text = v.asText(); },
        picture, characters);
    f.widget()->setObjectName(name);
    fields[which] = &f;
    return f;
  };
  ui::EditField& folderField = field(EntryField::Folder, "folder", 40, "&โฟลเดอร์ระบบงาน", 140, folder, "", 250);
  field(EntryField::YardName, "yardName", 56, "&ชื่อกิจการ", 185, yardName, "", 60);
  // Codes and passwords in capitals, as the login dialog takes them.
  field(EntryField::Code, "code", 72, "&รหัสผู้ดูแลระบบ", 60, code, "@!", 10);
  field(EntryField::Password, "password", 88, "รหัส&ผ่าน", 40, password, "!!!!!!", 6).setPassword(true);
  field(EntryField::Repeated, "repeated", 104, "ยื&นยันรหัสผ่าน", 40, repeated, "!!!!!!", 6).setPassword(true);
  // The chooser beside the folder comes after the fields in the Tab order: Enter moves from field
  // to field as data entry does.
  QPushButton* browse = dialog.button(40, 230, 40, 12, thai("เ&ลือก..."), [&] {
    // Commits the typed folder first, so the chooser starts from what is in the field and not from
    // the value before editing.
    folderField.commit();
    const std::string chosen =
        ui::chooseFolder(dialog.widget(), thai("  เลือกโฟลเดอร์ระบบงาน"), chooserStart(xbase::cp874ToUtf8(folder)));
    // Cancelling the chooser keeps the folder as typed.
    if (chosen.empty()) return;
    folder = xbase::utf8ToCp874(chosen);
    // Redisplays the chosen folder, which was written into the bound string and not into the
    // widget.
    folderField.refresh();
    folderField.widget()->setFocus(Qt::OtherFocusReason);
  }, ui::ButtonRole::Abandon);
  browse->setObjectName("browse");

  QPushButton* create = dialog.button(128, 10, 85, 14, thai("&สร้างระบบงานใหม่"), [&] {
    // Copies every field into its string before the check. Only the folder goes back to UTF-8 for
    // the host; the other texts stay in code page 874.
    dialog.commitFields();
    const InstallationEntry entry{xbase::cp874ToUtf8(folder), yardName, code, password, repeated};
    if (const std::optional<EntryFault> fault = installationEntryFault(entry)) {
      ui.message(fault->message, caption);
      QLineEdit* at = fields[fault->field]->widget();
      at->setFocus(Qt::OtherFocusReason);
      // The faulty text is selected, so typing replaces it.
      at->selectAll();
      return;
    }
    const InstallationRequest request = installationRequest(entry);
    std::ostringstream log;
    try {
      ui::waitWindow(dialog.widget(), caption, thai("กำลังสร้างระบบงานใหม่ กรุณารอสักครู่..."),
                     [&](ui::WaitWindow&) { outcome.config = createInstallation(request, clock, log); });
    } catch (const std::exception& e) {
      ui.message(thai("สร้างระบบงานไม่สำเร็จ: ") + xbase::utf8ToCp874(e.what()), caption);
      return;
    }
    // Only a newly made installation sets administrator, and runProgram then logs that account in
    // without the login dialog.
    outcome.administrator = request.admin;
    // A configuration that cannot be remembered is still used; the operator is told which file to
    // open next time.
    if (std::string problem; !rememberConfiguration(outcome.config, places, problem))
      ui.message(problem + thai(" ครั้งต่อไปให้เปิดแฟ้ม ") + xbase::utf8ToCp874(outcome.config), caption);
    dialog.accept();
  }, ui::ButtonRole::Default);
  create->setObjectName("create");
  QPushButton* open = dialog.button(128, 105, 95, 14, thai("&เปิดแฟ้มกำหนดค่าเดิม..."), [&] {
    const std::string chosen = ui::chooseFile(dialog.widget(), thai("  เปิดแฟ้มกำหนดค่า"),
                                              chooserStart(xbase::cp874ToUtf8(folder)),
                                              thai("แฟ้มกำหนดค่า (*.ini *.INI)"));
    if (chosen.empty()) return;
    // A chosen file is taken only when configurationFileProblem returns an empty text.
    if (const std::string problem = configurationFileProblem(chosen); !problem.empty()) {
      ui.message(problem, caption);
      return;
    }
    outcome.config = chosen;
    if (std::string problem; !rememberConfiguration(chosen, places, problem)) ui.message(problem, caption);
    dialog.accept();
  }, ui::ButtonRole::Abandon);
  open->setObjectName("open");
  QPushButton* cancel = dialog.button(128, 210, 60, 14, thai("&ยกเลิก"), [&dialog] { dialog.reject(); },
                                      ui::ButtonRole::Cancel);
  cancel->setObjectName("cancel");

  // A rejected dialog returns an empty FirstStart whatever the handlers set, and the caller reads
  // that as cancelled.
  if (!dialog.exec()) return {};
  return outcome;
}

}  // namespace app
