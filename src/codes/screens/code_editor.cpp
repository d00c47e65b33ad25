/*
 * Builds and runs the record editor of code table number. The current record, or empty fields for
 * an append, is copied into buffers. Each layout entry becomes a control bound to its buffer by
 * name, with a validity check chosen by the entry's Check. The dialog then runs modally. After an
 * accept with a non-blank CODE, the buffers go to saveRecord. When nothing is saved, the work area
 * returns to the record it started on. In edit mode, the employee table (3) gets password and
 * permission buttons, but only for an operator at level 6.
 */
#include "codes/screens/code_editor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "codes/code_editors.h"
#include "codes/code_tables.h"
#include "common/thai_text.h"
#include "ui/dialog.h"
#include "users/permissions.h"
#include "users/screens/password_dialog.h"
#include "users/screens/permission_editor.h"

namespace codes::screens {

using common::thai;
using xbase::Value;

namespace {

// Only a text value of spaces, or an empty one, counts as blank. A number or date value is never
// blank, so NotEmpty always passes for such fields.
bool blank(const Value& v) { return v.type() == Value::Type::Text && v.asText().find_first_not_of(' ') == std::string::npos; }

}  // namespace

void CEDIT(ui::ScreenContext& c, int number, bool append, const std::function<void()>& placeNew) {
  // The call is entered under CEDIT0 plus the number, so table 3 is recorded as CEDIT03, with
  // append as its argument.
  xbase::CallScope entered(c.rt.calls(), "code_editor", "CEDIT0" + std::to_string(number), {xbase::Value::logical(append)});
  const CodeTable* table = codeTable(number);
  // An unknown table number returns before anything is read or shown.
  if (!table) return;
  xbase::WorkArea& area = c.rt.workspace().current();
  // The starting position is kept so that a cancelled or unsaved edit can be undone by moving
  // back. An area at end of file is restored with goTo(0) instead of its record number.
  const uint32_t start = area.recNo();
  const bool startAtEnd = area.eof();
  // Editing needs a current record, but an append on an empty table goes on.
  if (!append && area.eof()) {
    c.ui.message(thai("ไม่มีข้อมูลในตารางรหัส !"), thai("  ส่วนแก้ไขข้อมูลในตารางรหัส"));
    return;
  }
  // This is the code the record held before editing, or empty for an append. Both the code check
  // and saveRecord receive it next to the typed code.
  const std::string storedCode = append ? std::string() : area.get("CODE").asText();
  Buffers buffers = loadBuffers(c.rt, area, number, append);
  const EditorLayout& layout = editorLayout(number);

  ui::Dialog dialog(c.parent, layout.width, layout.height, thai(append ? table->addTitle : table->editTitle),
                    c.screenFont);
  std::vector<QWidget*> pages;
  // A tab folder is made only when the layout names pages. A control with page 0 or more goes into
  // that page by index, and pages.at throws for an index past the tabs. A control with page -1
  // goes onto the dialog itself.
  if (!layout.pages.empty()) {
    std::vector<std::string> tabs;
    for (const char* p : layout.pages) tabs.push_back(thai(p));
    pages = dialog.folder(layout.folderRow, layout.folderColumn, layout.folderWidth, layout.folderHeight, tabs);
  }
  for (const EditorControl& control : layout.controls) {
    dialog.into(control.page >= 0 ? pages.at(static_cast<size_t>(control.page)) : nullptr);
    // A label is drawn only for non-empty text, and a label width of 0 also passes 0 as the last
    // argument.
    if (*control.label)
      dialog.label(control.labelRow, control.labelColumn, thai(control.label), control.labelWidth,
                   control.labelWidth ? 12 : 0);
    // A control without a field is a label only.
    if (!control.field) continue;
    const std::string name = control.field;
    if (control.kind == Kind::Choice) {
      std::vector<std::string> choices(control.choices.begin(), control.choices.end());
      std::string now = buffers[name].asText();
      // Trailing blanks are cut so the stored text can match a choice, so "A   " becomes "A" and
      // an all-blank text becomes empty.
      now.erase(now.find_last_not_of(' ') + 1);
      QComboBox* box = dialog.combo(control.row, control.column, control.width, control.height, choices, now,
                                    [&buffers, name](const std::string& s) { buffers[name] = Value::text(s); });
      box->setObjectName(QString::fromStdString(name));
      // The buffer takes the text the box shows right away. A stored value the box did not select
      // is therefore replaced, and it is saved that way even if the operator never touches the
      // box.
      buffers[name] = Value::text(box->currentText().toStdString());
      continue;
    }
    // Password fields pass a length of 20 to the edit, and the others pass 0.
    const int characters = control.kind == Kind::Password ? 20 : 0;
    // The getter and setter work through buffers[name], which creates the entry when the record
    // had no such field.
    ui::EditField& field = dialog.edit(
        control.row, control.column, control.width, control.height, [&buffers, name] { return buffers[name]; },
        [&buffers, name](const Value& v) { buffers[name] = v; }, control.picture, characters);
    field.widget()->setObjectName(QString::fromStdString(name));
    if (control.kind == Kind::Password) field.setPassword(true);
    switch (control.check) {
      case Check::Code:
        // The check reads the CODE buffer, not this field's own name. It refuses a blank code and
        // any code that codeIsFree rejects for this record's stored code.
        field.setValid([&c, &buffers, storedCode] {
          const Value& code = buffers["CODE"];
          return !blank(code) && codeIsFree(c.rt, storedCode, code.asText());
        });
        break;
      case Check::NotEmpty:
        field.setValid([&buffers, name] { return !blank(buffers[name]); });
        break;
      case Check::NotNegative:
        // Zero passes this check.
        field.setValid([&buffers, name] { return buffers[name].asNumber() >= 0; });
        break;
      case Check::NotBelowMinusOne:
        // Minus one passes, anything lower is refused.
        field.setValid([&buffers, name] { return buffers[name].asNumber() >= -1; });
        break;
      case Check::None: break;
    }
  }
  // From here on, widgets (the buttons) go onto the dialog itself rather than into the last page
  // filled.
  dialog.into(nullptr);

  auto save = [&dialog] { dialog.accept(); };
  // The employee editor of an operator with full rights on employees also sets the password and
  // the permissions, at once on the stored record.
  const bool employeeExtras =
      number == 3 && !append && users::permissionLevel(c.rt.vars().find("CTRUSTEE") ?
                                                           c.rt.vars().find("CTRUSTEE")->asText() : std::string(),
                                                       table->permission) == 6;
  // The employee extras put four buttons at the fixed columns 20, 60, 100 and 140. Every other
  // editor uses the layout's save and cancel columns.
  const int h = layout.buttonHeight, w = layout.buttonWidth;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  if (employeeExtras) {
    ok = dialog.button(layout.buttonRow, 20, w, h, thai("&บันทึก"), save, ui::ButtonRole::Default);
    dialog.button(layout.buttonRow, 60, w, h, thai("ร&หัสผ่าน"), [&c] { users::screens::PASSUSER(c); })
        ->setObjectName("password");
    dialog.button(layout.buttonRow, 100, w, h, thai("&อำนาจ"), [&c] { users::screens::TRUSTEE(c); })
        ->setObjectName("permissions");
    cancel = dialog.button(layout.buttonRow, 140, w, h, thai("&ยกเลิก"), [&dialog] { dialog.reject(); },
                           ui::ButtonRole::Cancel);
  } else {
    ok = dialog.button(layout.buttonRow, layout.saveColumn, w, h, thai("&บันทึก"), save, ui::ButtonRole::Default);
    cancel = dialog.button(layout.buttonRow, layout.cancelColumn, w, h, thai("&ยกเลิก"), [&dialog] { dialog.reject(); },
                           ui::ButtonRole::Cancel);
  }
  // The object names let the buttons be found by name, like the fields named after their buffers.
  ok->setObjectName("save");
  cancel->setObjectName("cancel");
  // Saved only when the dialog was accepted: a refused field keeps it open, and a later cancel
  // stores nothing.
  const bool saved = dialog.exec();

  // The editor's work area is made current again, so that saveRecord and goTo act on it whichever
  // area is current after the dialog.
  c.rt.workspace().select(area.number());
  // A blank CODE is never saved, even after an accept. Because of short-circuiting, saveRecord is
  // not called at all after a cancel.
  if (saved && !blank(buffers["CODE"]) &&
      saveRecord(c.rt, c.access, c.ui, number, append, start, storedCode, buffers) == SaveResult::Saved) {
    // Only a saved append calls placeNew. A saved edit returns wherever saveRecord left the area.
    if (append && placeNew) placeNew();
    return;
  }
  // Every other outcome returns to the starting record: a cancel, a blank code, or a save that was
  // not done. An area that started at end of file goes to 0 instead.
  area.goTo(startAtEnd ? 0 : start);
}

}  // namespace codes::screens
