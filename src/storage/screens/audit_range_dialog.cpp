#include "storage/screens/audit_range_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "common/day_entry.h"
#include "common/thai_text.h"
#include "ui/dialog.h"
#include "ui/text_fit.h"

namespace storage::screens {

using common::thai;
using xbase::Value;

bool auditRange(ui::ScreenContext& c, const std::string& title, AuditRange& range) {
  const platform::LocalTime now = c.rt.clock().now();
  Value days[2] = {Value::date(xbase::julianFromYmd(now.year, now.month, now.day)), days[0]};
  ui::Dialog dialog(c.parent, 240, 140, title, c.screenFont);
  dialog.widget()->setObjectName("auditRange");
  const struct {
    int row;
    const char* caption;
    const char* name;
  } fields[] = {{10, "เ&ริ่มต้น", "from"}, {25, "&จนถึง", "to"}};
  // A day that does not exist, or none, is told and keeps the focus.
  auto refused = [&c, &title](const Value& day) {
    const std::string fault = common::dayEntryFault(day.asDate());
    if (!fault.empty()) c.ui.message(fault, title);
    return !fault.empty();
  };
  QLineEdit* edits[2] = {};
  for (int i = 0; i < 2; ++i) {
    Value& day = days[i];
    dialog.label(fields[i].row, 15, thai(fields[i].caption), 60, 13);
    ui::EditField& field =
        dialog.edit(fields[i].row, 50, 60, 13, [&day] { return day; }, [&day](const Value& v) { day = v; });
    field.widget()->setObjectName(fields[i].name);
    field.setValid([&refused, &day] { return !refused(day); });
    edits[i] = field.widget();
  }
  auto ok = [&] {
    // Told again at OK: the field may have been refused when it was left.
    dialog.commitFields();
    for (int i = 0; i < 2; ++i)
      if (refused(days[i])) {
        edits[i]->setFocus(Qt::OtherFocusReason);
        return;
      }
    dialog.accept();
  };
  dialog.button(45, 20, 35, 14, thai("&ตกลง"), ok, ui::ButtonRole::Default)->setObjectName("ok");
  dialog.button(45, 70, 35, 14, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel)
      ->setObjectName("cancel");
  // The captions are longer than the dialog's 240 pixels in some screen fonts: the window widens.
  dialog.onShown([&dialog] { ui::fitTitle(*dialog.widget()); });
  if (!dialog.exec()) return false;
  range = {days[0].asDate(), days[1].asDate()};
  return true;
}

}  // namespace storage::screens
