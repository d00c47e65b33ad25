#include "reports/screens/range_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "codes/screens/code_browser.h"
#include "common/thai_text.h"
#include "reports/range_check.h"
#include "ui/dialog.h"
#include "ui/print_job.h"
#include "ui/printer_choice.h"
#include "ui/standard_dialogs.h"

namespace reports::screens {

using common::thai;
using xbase::Value;

namespace {

// Where the controls of a form lie: dialog in screen pixels, controls in control units.
struct Layout {
  int width, height;
  int codeColumns[2];
  int fieldWidth, fieldHeight;
  bool dates;
  int meterRow, meterWidth;
  int buttonRow, buttonWidth, buttonHeight;
  int buttonColumns[3];
};

Layout layoutOf(char form) {
  if (form == '1') return {320, 150, {35, 90}, 50, 12, false, 30, 120, 50, 35, 12, {20, 60, 100}};
  return {360, 190, {60, 120}, form == '2' ? 45 : 58, 12, true, 45, 140, 70, 40, 14, {20, 70, 120}};
}

const char* codeCaption(char form) {
  switch (form) {
    case '2': return "รหัสพ่อค้า";
    case '3': return "รหัสผู้ขาย";
    case '4': return "รหัสสินค้า";
    default: return "รหัส";
  }
}

}  // namespace

bool rangeDialog(ReportScreenContext& c, ReportRun& run, ui::RunOperator& op) {
  xbase::CallScope entered(c.screen.rt.calls(), "range_dialog", "REPCREA");
  xbase::Runtime& rt = c.screen.rt;
  xbase::MemVars& vars = rt.vars();
  const ReportForm& form = run.form();
  const Layout at = layoutOf(form.form);
  vars.assign("CCODBEG", Value::text(form.defaults.fromCode));
  vars.assign("CCODEND", Value::text(form.defaults.toCode));
  vars.assign("CDAYBEG", Value::date(form.defaults.fromDay));
  vars.assign("CDAYEND", Value::date(form.defaults.toDay));
  auto slot = [&vars](const char* name) -> Value& { return *vars.find(name); };
  auto typedRange = [&slot] {
    return ReportRange{slot("CCODBEG").asText(), slot("CCODEND").asText(), slot("CDAYBEG").asDate(),
                       slot("CDAYEND").asDate()};
  };
  // A refused field is told and keeps the focus (the caller gives it back).
  auto refused = [&](RangeField which) {
    const std::optional<RangeFault> fault = rangeFieldFault(form, typedRange(), which);
    if (fault) op.message(fault->message, reportMakingTitle());
    return fault.has_value();
  };
  QLineEdit* fields[4] = {};

  ui::Dialog dialog(c.screen.parent, at.width, at.height, reportMakingTitle(), c.screen.screenFont);
  dialog.widget()->setObjectName("reportRange");
  dialog.label(10, 20, thai(codeCaption(form.form)));
  // Codes are as wide as the table's; an empty table gives no default to measure.
  const int characters = static_cast<int>(std::max({form.defaults.fromCode.size(), form.defaults.toCode.size(),
                                                    form.defaults.fromCode.empty() ? size_t{10} : size_t{0}}));
  const char* codeNames[2] = {"CCODBEG", "CCODEND"};
  const char* fieldNames[2] = {"fromCode", "toCode"};
  for (int i = 0; i < 2; ++i) {
    const char* name = codeNames[i];
    const RangeField which = i == 0 ? RangeField::FromCode : RangeField::ToCode;
    ui::EditField& field = dialog.edit(
        10, at.codeColumns[i], at.fieldWidth, at.fieldHeight, [&slot, name] { return slot(name); },
        [&slot, name](const Value& v) { slot(name) = v; }, "@!", characters);
    field.widget()->setObjectName(fieldNames[i]);
    fields[static_cast<int>(which)] = field.widget();
    // An empty code opens the lookup to choose from; left without a choice, it is told.
    if (form.lookupTable >= 1 && form.lookupTable <= 5)
      field.setValid([&c, &rt, &dialog, &field, &slot, &refused, name, which, table = form.lookupTable] {
        ui::ScreenContext inner = c.screen;
        inner.parent = dialog.widget();
        xbase::Workspace& ws = rt.workspace();
        const int caller = ws.current().number();
        const bool found = codes::screens::POPCODE(inner, 2, table, slot(name).asText(),
                                                   {name, "", [&field] { field.refresh(); }});
        ws.select(caller);
        if (!found) refused(which);
        return found;
      });
  }
  if (at.dates) {
    dialog.label(25, 20, thai("วันที่"));
    const char* dayNames[2] = {"CDAYBEG", "CDAYEND"};
    const char* dayFields[2] = {"fromDay", "toDay"};
    for (int i = 0; i < 2; ++i) {
      const char* name = dayNames[i];
      const RangeField which = i == 0 ? RangeField::FromDay : RangeField::ToDay;
      ui::EditField& field =
          dialog.edit(25, at.codeColumns[i], at.fieldWidth, at.fieldHeight, [&slot, name] { return slot(name); },
                      [&slot, name](const Value& v) { slot(name) = v; });
      field.widget()->setObjectName(dayFields[i]);
      field.setValid([&refused, which] { return !refused(which); });
      fields[static_cast<int>(which)] = field.widget();
    }
  }
  QProgressBar* meter = dialog.meter(at.meterRow, 20, at.meterWidth, 12, 100);
  meter->setObjectName("meter");

  bool printed = false;
  QPushButton* setup = nullptr;
  QPushButton* ok = nullptr;
  auto runReport = [&] {
    // The range as typed, before the printer is asked for; a field refused when it was left is
    // told again here.
    dialog.commitFields();
    if (const std::optional<RangeFault> fault = rangeFault(form, typedRange())) {
      op.message(fault->message, reportMakingTitle());
      fields[static_cast<int>(fault->field)]->setFocus(Qt::OtherFocusReason);
      return;
    }
    if (!dialog.fieldsAccepted()) return;
    const std::optional<ui::PrintTarget> target = ui::printTargetFor("Report", dialog.widget(), op);
    if (!target) return;  // no printer chosen: the range stays for another try
    // The job is named as the operation, in the printing system's queue and on the preview.
    ui::PrintJob job(reportTitle(), *target, true);
    const ReportRange range = typedRange();
    // While it runs, the meter moves and only Cancel (or Escape) is taken.
    ok->setEnabled(false);
    setup->setEnabled(false);
    op.showOn(meter);
    const RunResult result = run.REPCREA(range, job);
    if (result.outcome == RunOutcome::Printed && !op.cancelRequested()) {
      // After the last record the preview's pages are drawn: the meter starts again for them
      // and Cancel still stops.
      job.setPageProgress([&op](int done, int total) {
        op.progress(done, total);
        return !op.cancelRequested();
      });
      op.progress(0, 1);
      if (!job.finish()) op.alert(job.errorText(), reportTitle());
      printed = job.printed();
    }
    op.showOn(nullptr);
    dialog.widget()->accept();
  };
  setup = dialog.button(at.buttonRow, at.buttonColumns[0], at.buttonWidth, at.buttonHeight, thai("การ&พิมพ์"),
                        [&] { ui::printerSetup(dialog.widget()); }, ui::ButtonRole::Abandon);
  setup->setObjectName("setup");
  ok = dialog.button(at.buttonRow, at.buttonColumns[1], at.buttonWidth, at.buttonHeight, thai("&ตกลง"), runReport,
                     ui::ButtonRole::Default);
  ok->setObjectName("ok");
  dialog.button(at.buttonRow, at.buttonColumns[2], at.buttonWidth, at.buttonHeight, thai("&ยกเลิก"),
                [&] { dialog.reject(); }, ui::ButtonRole::Cancel)
      ->setObjectName("cancel");
  // However the dialog is left during a run (Cancel, Escape, its close box), the run stops.
  QObject::connect(dialog.widget(), &QDialog::rejected, [&op] { op.cancel(); });
  dialog.exec();
  return printed;
}

}  // namespace reports::screens
