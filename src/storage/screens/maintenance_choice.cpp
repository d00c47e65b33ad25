/*
 * Builds and runs the dialog the maintenance screens ask with before a run: two date fields, a set
 * name field, or both, as the form asks. Each field is bound by reference to a local Value, so
 * typing changes days or setName directly. Every value is checked when its field is left and again
 * by OK, which commits the fields, rechecks them and only then accepts. The caller's choice is
 * written only after an accepted exec.
 */
#include "storage/screens/maintenance_choice.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "common/day_entry.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "storage/record_set.h"
#include "ui/dialog.h"
#include "ui/text_fit.h"

namespace storage::screens {

using common::thai;
using xbase::Value;

bool maintenanceChoice(ui::ScreenContext& c, const ChoiceForm& form, MaintenanceChoice& choice) {
  const platform::LocalTime now = c.rt.clock().now();
  // Both days start at today: days[1] copies days[0], which is already set because array elements
  // are initialised in order.
  Value days[2] = {Value::date(xbase::julianFromYmd(now.year, now.month, now.day)), days[0]};
  // Seven blanks, the set name field's width; trimmed, a name never typed comes back empty.
  Value setName = Value::text(std::string(7, ' '));
  int row = 10;
  const int rows = (form.range ? 2 : 0) + (form.setName ? 1 : 0);
  // The dialog grows with its rows: range only gives 2 rows, buttonRow 10+15+20 = 45 and a height
  // of 45*2+50 = 140; range and name give 3 rows, buttonRow 60 and a height of 170.
  const int buttonRow = row + 15 * (rows - 1) + 20;
  ui::Dialog dialog(c.parent, 240, buttonRow * 2 + 50, form.title, c.screenFont);
  dialog.widget()->setObjectName(QString::fromStdString(form.name));
  // A day that does not exist, or none, is told and keeps the focus, on leaving and again on OK.
  auto dayRefused = [&c, &form](const Value& day) {
    // An empty fault string means the day is accepted; anything else is shown under the form's
    // title and refuses it.
    const std::string fault = common::dayEntryFault(day.asDate());
    if (!fault.empty()) c.ui.message(fault, form.title);
    return !fault.empty();
  };
  QLineEdit* dayEdits[2] = {};
  if (form.range) {
    const struct {
      const char* caption;
      const char* name;
    } fields[] = {{"เ&ริ่มต้น", "from"}, {"&จนถึง", "to"}};
    for (int i = 0; i < 2; ++i, row += 15) {
      Value& day = days[i];
      dialog.label(row, form.labelColumn, thai(fields[i].caption), 60, 13);
      // The getter and setter read and write days[i] itself, so what is typed is what OK checks
      // and what the choice returns.
      ui::EditField& field = dialog.edit(row, 50, 60, 13, [&day] { return day; }, [&day](const Value& v) { day = v; });
      field.widget()->setObjectName(fields[i].name);
      field.setValid([&dayRefused, &day] { return !dayRefused(day); });
      dayEdits[i] = field.widget();
    }
  }
  // The set name's rule, on leaving the field and again on OK (a name never typed is empty).
  auto nameAccepted = [&c, &setName, &form] {
    const std::string refusal = setNameRefusal(common::trimmed(setName.asText()));
    if (!refusal.empty()) c.ui.message(refusal, form.title);
    return refusal.empty();
  };
  ui::EditField* nameField = nullptr;
  if (form.setName) {
    dialog.label(row, form.labelColumn, thai("&ชื่อแฟ้ม"), 60, 13);
    nameField = &dialog.edit(
        row, 50, 60, 13, [&setName] { return setName; }, [&setName](const Value& v) { setName = v; }, "@!", 7);
    nameField->widget()->setObjectName("setName");
    nameField->setValid(nameAccepted);
  }
  auto ok = [&] {
    // The field being left must pass its own check before anything is committed.
    if (!dialog.leftFieldAccepted()) return;
    dialog.commitFields();
    // The days are checked in order, so with both bad the start date takes the focus and only its
    // message is shown.
    for (int i = 0; form.range && i < 2; ++i)
      if (dayRefused(days[i])) {
        dayEdits[i]->setFocus(Qt::OtherFocusReason);
        return;
      }
    // nameAccepted is not called again when the field already shows itself invalid.
    if (nameField && !nameField->invalid() && !nameAccepted()) {
      nameField->widget()->setFocus(Qt::OtherFocusReason);
      return;
    }
    dialog.accept();
  };
  dialog.button(buttonRow, 20, 35, 14, thai("&ตกลง"), ok, ui::ButtonRole::Default)->setObjectName("ok");
  dialog.button(buttonRow, 70, 35, 14, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel)
      ->setObjectName("cancel");
  // The captions are longer than the dialog's 240 pixels in some screen fonts: the window widens.
  dialog.onShown([&dialog] { ui::fitTitle(*dialog.widget()); });
  if (!dialog.exec()) return false;
  // With the range off, first and last are still today; with the name off, setName is empty.
  choice = {days[0].asDate(), days[1].asDate(), common::trimmed(setName.asText())};
  return true;
}

}  // namespace storage::screens
