/*
 * Builds and runs the modal entry dialog of a transfer, and returns the entered code, password,
 * dates and telephone only when OK is accepted. The merchant code lives in a private variable that
 * exists as long as the dialog, so the code lookup can fill it in by name. The other entries live
 * in local Values, bound to their edit fields by getter and setter lambdas. A PullForm, built from
 * the layout's kind and today's date, decides which fields appear and judges each entry twice:
 * once as its field is left and again as a whole on OK.
 */
#include "transfer/screens/pull_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "codes/screens/code_browser.h"
#include "common/thai_text.h"
#include "ui/dialog.h"
#include "ui/text_fit.h"
#include "xbase/memvars.h"

namespace transfer::screens {

using common::thai;
using xbase::Value;

namespace {

// The merchants' code table of the lookup.
constexpr int kMerchantTable = 2;
// The variable behind the code field, which the lookup fills in.
constexpr const char* kCodeVariable = "TCODE";

// One row the dialog may show: which field, its caption with its accelerator mark, and the object
// name its edit widget is given.
struct FieldPlace {
  PullField field;
  const char* caption;
  const char* name;
};

}  // namespace

std::optional<PullEntry> pullDialog(ui::ScreenContext& s, const PullDialogLayout& layout) {
  // Today's date from the runtime clock seeds both date fields and the form's checks.
  const platform::LocalTime now = s.rt.clock().now();
  const xbase::JulianDay today = xbase::julianFromYmd(now.year, now.month, now.day);
  const PullForm form(layout.kind, today);
  const std::string title = thai(layout.title);
  // The frame scopes the private TCODE declared next, so it is gone once the dialog returns.
  xbase::PrivateFrame frame(s.rt.vars());
  Value& code = s.rt.vars().declarePrivate(kCodeVariable);
  code = Value::text(std::string(kCodeCharacters, ' '));
  Value password = Value::text(std::string(kPasswordCharacters, ' '));
  Value days[2] = {Value::date(today), Value::date(today)};
  Value telephone = Value::text(std::string(kTelephoneColumns, ' '));
  auto entry = [&] {
    // The code is read back through the variable table, so a value the lookup stored into TCODE is
    // seen.
    return PullEntry{s.rt.vars().find(kCodeVariable)->asText(), password.asText(), days[0].asDate(), days[1].asDate(),
                     telephone.asText()};
  };
  // Judges one field within the whole entry; a fault is shown and true is returned, which the
  // validators turn into refusing to leave the field.
  auto refused = [&](PullField field) {
    const std::optional<PullFault> fault = form.fieldFault(entry(), field);
    if (fault) s.ui.message(fault->message, title);
    return fault.has_value();
  };

  ui::Dialog dialog(s.parent, layout.width, layout.height, title, s.screenFont);
  dialog.widget()->setObjectName(layout.name);
  QLineEdit* edits[5] = {};
  const FieldPlace places[] = {{PullField::Code, "&รหัสพ่อค้า", "code"},
                               {PullField::Password, "&Password", "password"},
                               {PullField::First, "&ตั้งแต่", "from"},
                               {PullField::Last, "&จนถึง", "to"},
                               {PullField::Telephone, "โ&ทรศัพท์", "telephone"}};
  // Rows start 10 control units down and step 15 only for fields the form has, so absent fields
  // leave no gap.
  int row = 10;
  for (const FieldPlace& p : places) {
    if (!form.has(p.field)) continue;
    dialog.label(row, 10, thai(p.caption), 38, 12);
    ui::EditField* field = nullptr;
    switch (p.field) {
      case PullField::Code: {
        xbase::MemVars& vars = s.rt.vars();
        field = &dialog.edit(
            row, 50, 50, 12, [&vars] { return *vars.find(kCodeVariable); },
            [&vars](const Value& v) { *vars.find(kCodeVariable) = v; }, "@!", kCodeCharacters);
        // An empty code is told; any other is looked up, a code not found opening the picker.
        field->setValid([&s, &dialog, &refused, &vars, field] {
          // The form's check runs first, so a refused code never reaches the lookup.
          if (refused(PullField::Code)) return false;
          // The picker is parented to this dialog rather than the screen's parent, so it opens
          // above it.
          ui::ScreenContext inner = s;
          inner.parent = dialog.widget();
          xbase::Workspace& ws = s.rt.workspace();
          // The lookup may change the current work area; the caller's area is selected again
          // afterwards, whatever the result.
          const int caller = ws.current().number();
          // Its result decides whether the field may be left; the callback refreshes the edit so a
          // code written into TCODE shows.
          const bool found = codes::screens::POPCODE(inner, 2, kMerchantTable, vars.find(kCodeVariable)->asText(),
                                                     {kCodeVariable, "", [field] { field->refresh(); }});
          ws.select(caller);
          return found;
        });
        break;
      }
      case PullField::Password:
        field = &dialog.edit(
            row, 50, 50, 12, [&password] { return password; }, [&password](const Value& v) { password = v; }, "@!",
            kPasswordCharacters);
        field->setPassword(true);
        break;
      case PullField::First:
      case PullField::Last: {
        // Both date fields share this case; First binds days[0] and Last binds days[1].
        Value& day = days[p.field == PullField::First ? 0 : 1];
        field = &dialog.edit(row, 50, 50, 12, [&day] { return day; }, [&day](const Value& v) { day = v; });
        break;
      }
      case PullField::Telephone:
        // A number or a host:port: wider than the other fields.
        field = &dialog.edit(
            row, 50, 80, 12, [&telephone] { return telephone; }, [&telephone](const Value& v) { telephone = v; }, {},
            kTelephoneColumns);
        break;
    }
    field->widget()->setObjectName(p.name);
    // The code field's validator was set above; every other field is refused only by the form.
    if (p.field != PullField::Code) field->setValid([&refused, f = p.field] { return !refused(f); });
    // Kept by field, so OK can move the focus to the field the form faults.
    edits[static_cast<int>(p.field)] = field->widget();
    row += 15;
  }
  auto ok = [&] {
    // If the field being left refuses, OK does nothing.
    if (!dialog.leftFieldAccepted()) return;
    // Fields are written back into their Values before the whole entry is judged.
    dialog.commitFields();
    if (const std::optional<PullFault> fault = form.fault(entry())) {
      s.ui.message(fault->message, title);
      edits[static_cast<int>(fault->field)]->setFocus(Qt::OtherFocusReason);
      return;
    }
    dialog.accept();
  };
  dialog.button(layout.buttonRow, 20, 30, 12, thai("&ตกลง"), ok, ui::ButtonRole::Default)->setObjectName("ok");
  dialog.button(layout.buttonRow, 65, 30, 12, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel)
      ->setObjectName("cancel");
  dialog.onShown([&dialog] { ui::fitTitle(*dialog.widget()); });
  // Cancel or Escape gives nothing; otherwise the entry is read here, while the private TCODE
  // still exists.
  if (!dialog.exec()) return std::nullopt;
  return entry();
}

}  // namespace transfer::screens
