/*
 * Shows the permission editor: 26 one-digit fields over a 30-character copy of TRUSTEE. Each field
 * is validated by TRUSCHK, which opens a legend window for anything but 0-6. Only an accepted
 * dialog writes the string back through storePermissions.
 */
#include "users/screens/permission_editor.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/thai_text.h"
#include "ui/dialog.h"
#include "users/permissions.h"

namespace users::screens {

using common::thai;
using xbase::Value;

bool TRUSCHK(ui::ScreenContext& c, const std::string& digit) {
  if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '6') return true;
  ui::Dialog legend(c.parent, 260, 290, thai("  การกำหนดระดับอำนาจ"), c.screenFont);
  const std::string lines = permissionLegend();
  size_t start = 0;
  // Rows 10 to 100 in steps of 15 give seven rows, one per legend line.
  for (int row = 10; row <= 100 && start < lines.size(); row += 15) {
    size_t end = lines.find('\n', start);
    legend.label(row, 15, lines.substr(start, end - start));
    start = end == std::string::npos ? lines.size() : end + 1;
  }
  QPushButton* ok = legend.button(120, 50, 30, 12, thai("&ตกลง"), [&legend] { legend.accept(); });
  ok->setDefault(true);
  legend.exec();
  return false;
}

bool TRUSTEE(ui::ScreenContext& c) {
  xbase::CallScope entered(c.rt.calls(), "permission_editor", "TRUSTEE");
  xbase::WorkArea& employee = c.rt.workspace().current();
  std::string levels = editablePermissions(employee.get("TRUSTEE").asText());
  const std::string title = employeeCaption(employee, " : ");
  ui::Dialog dialog(c.parent, 530, 480, title, c.screenFont);
  // Positions 1-13 form the left column and 14-26 the right. The row is 10 + 15 * ((position - 1)
  // % 13), so position 14 sits at row 10 beside position 1.
  for (int position = 1; position <= 26; ++position) {
    const bool left = position <= 13;
    const int row = 10 + 15 * ((position - 1) % 13);
    dialog.label(row, left ? 20 : 140, permissionSectionName(position), 100, 12);
    const size_t at = static_cast<size_t>(position - 1);
    ui::EditField& field = dialog.edit(
        row, left ? 110 : 230, 12, 12, [&levels, at] { return Value::text(levels.substr(at, 1)); },
        [&levels, at](const Value& v) { levels[at] = v.asText().empty() ? ' ' : v.asText()[0]; }, "9", 1);
    field.widget()->setObjectName(QString("level%1").arg(position));
    field.setValid([&c, &levels, at] { return TRUSCHK(c, levels.substr(at, 1)); });
  }
  QPushButton* ok = dialog.button(215, 70, 40, 14, thai("&ตกลง"), [&dialog] { dialog.accept(); }, ui::ButtonRole::Default);
  ok->setObjectName("ok");
  dialog.button(215, 160, 40, 14, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  if (!dialog.exec()) return false;
  // Positions 27-30 are saved as editablePermissions left them.
  storePermissions(c.rt, c.access, levels);
  return true;
}

}  // namespace users::screens
