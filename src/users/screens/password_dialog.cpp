/*
 * Builds the three-field password dialog from a small row table and passes the typed texts to
 * users::PASSUSER, which does every check and the store. A cancelled dialog returns Blank without
 * touching the record.
 */
#include "users/screens/password_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/thai_text.h"
#include "ui/dialog.h"
#include "users/login.h"

namespace users::screens {

using common::thai;
using xbase::Value;

PasswordChange PASSUSER(ui::ScreenContext& c) {
  xbase::CallScope entered(c.rt.calls(), "password_dialog", "PASSUSER");
  xbase::WorkArea& employee = c.rt.workspace().current();
  // The caption reads code, " - ", name of the current record, the same record PASSUSER later
  // changes.
  const std::string title = employeeCaption(employee, " - ");
  // Each value starts as six blanks, the width of the "!!!!!!" picture.
  std::string old(6, ' '), fresh(6, ' '), repeated(6, ' ');
  ui::Dialog dialog(c.parent, 280, 170, title, c.screenFont);
  struct Row {
    int row;
    const char* caption;
    std::string* value;
    const char* name;
  } rows[] = {{10, "รหัสเ&ดิม", &old, "old"}, {25, "รหัสใ&หม่", &fresh, "new"}, {40, "&ทวนรหัสใหม่", &repeated, "repeat"}};
  for (const Row& r : rows) {
    dialog.label(r.row, 20, thai(r.caption));
    // The pointer is copied into each lambda, so every field reads and writes its own string
    // rather than the loop variable.
    std::string* value = r.value;
    ui::EditField& field = dialog.edit(
        r.row, 70, 50, 11, [value] { return Value::text(*value); }, [value](const Value& v) { *value = v.asText(); },
        "!!!!!!", 6);
    field.setPassword(true);
    field.widget()->setObjectName(r.name);
    // None of the three may be left blank.
    field.setValid([value] { return value->find_first_not_of(' ') != std::string::npos; });
  }
  QPushButton* ok = dialog.button(60, 30, 30, 12, thai("&ตกลง"), [&dialog] { dialog.accept(); }, ui::ButtonRole::Default);
  ok->setObjectName("ok");
  ok->setDefault(true);
  dialog.button(60, 80, 30, 12, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  if (!dialog.exec()) return PasswordChange::Blank;
  return users::PASSUSER(c.rt, c.access, c.ui, old, fresh, repeated);
}

}  // namespace users::screens
