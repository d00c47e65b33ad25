/*
 * Runs a period closing from the screens. CLOSECALC finds where the next closing starts and asks
 * for the period when told to, when the start is unknown, or when the default period is too long.
 * It then runs CALCLOOP inside a wait window whose text follows the run's progress, and shows the
 * summary when the run completes. askPeriod checks each date as it is entered, and both again on
 * OK, with firstDayFault and lastDayFault. bookingWait gives saves the same kind of cancellable
 * wait. closeBeforeReport starts a closing without the dialog when the permission and
 * closingPending call for one.
 */
#include "accounts/screens/period_closing_dialog.h"

#include <QDialog>
#include <QPushButton>

#include "accounts/business_day.h"
#include "accounts/closing_spans.h"
#include "accounts/period_closing.h"
#include "accounts/recalculation_start.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "ui/cancellable_wait.h"
#include "ui/dialog.h"
#include "ui/wait_window.h"
#include "users/permissions.h"

namespace accounts::screens {

using common::thai;
using xbase::Value;

namespace {

// Any value that is not a date, such as a blank field, becomes an empty date, which the fault
// checks then judge.
xbase::JulianDay dateOf(const Value& v) { return v.type() == Value::Type::Date ? v.asDate() : xbase::kEmptyDate; }

// The period dialog; false when it was cancelled. start: where the next closing starts.
bool askPeriod(ClosingScreenContext& c, xbase::JulianDay& first, xbase::JulianDay& last, xbase::JulianDay start) {
  Value from = Value::date(first), to = Value::date(last);
  ui::Dialog dialog(c.screen.parent, 280, 130, thai("  ส่วนทำการคำนวณ"), c.screen.screenFont);
  const std::string box = thai("  ส่วนทำการคำนวณ");
  // Shows any fault and returns true only when there is none, so it can serve directly as a
  // field's validation.
  auto refused = [&](const std::string& fault) {
    if (!fault.empty()) c.screen.ui.message(fault, box);
    return fault.empty();
  };
  dialog.label(10, 20, thai("เ&ริ่มวันที่"), 50, 12);
  ui::EditField& firstField = dialog.edit(10, 60, 60, 12, [&] { return from; }, [&](const Value& v) { from = v; });
  firstField.widget()->setObjectName("first");
  firstField.setValid([&] { return refused(firstDayFault(c.screen.rt, dateOf(from), start)); });
  dialog.label(25, 20, thai("&จนถึงวันที่"), 50, 12);
  ui::EditField& lastField = dialog.edit(25, 60, 60, 12, [&] { return to; }, [&](const Value& v) { to = v; });
  lastField.widget()->setObjectName("last");
  lastField.setValid([&] { return refused(lastDayFault(c.screen.rt, dateOf(from), dateOf(to))); });
  bool run = false;
  dialog.button(45, 35, 30, 12, thai("&ตกลง"), [&] {
    // The fields are committed first, so from and to hold what is on screen even when a field
    // still has focus.
    dialog.commitFields();
    // Both dates again: one may have been changed after the other was accepted.
    if (!refused(firstDayFault(c.screen.rt, dateOf(from), start)) ||
        !refused(lastDayFault(c.screen.rt, dateOf(from), dateOf(to))))
      return;
    run = true;
    dialog.widget()->accept();
  }, ui::ButtonRole::Default)->setObjectName("ok");
  dialog.button(45, 80, 30, 12, thai("&ยกเลิก"), [&] { dialog.widget()->reject(); }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  dialog.exec();
  // Both dates are written back even on cancel, but the false return keeps the caller from
  // running.
  first = dateOf(from);
  last = dateOf(to);
  return run;
}

}  // namespace

bool CLOSECALC(ClosingScreenContext& c, bool ask) {
  xbase::CallScope entered(c.screen.rt.calls(), "period_closing_dialog", "CLOSECALC", {xbase::Value::logical(ask)});
  xbase::Runtime& rt = c.screen.rt;
  // Where the next closing starts; when that is not known the operator is told why and gives the
  // first day.
  const ClosingStart start = closingStart(rt, c.lock);
  // After a fault the start is empty, which forces the period dialog below.
  if (!start.fault.empty()) c.screen.ui.message(start.fault, thai("  ส่วนทำการคำนวณ"));
  xbase::JulianDay first = start.day;
  xbase::JulianDay last = todaysBusinessDay(rt);
  // With a start of 100, a business day of 161 gives 61, which is over 60, so the dialog is shown,
  // while 160 runs at once. An empty start always asks, and cancelling returns false without a
  // run.
  if ((ask || first == xbase::kEmptyDate || last - first > 60) && !askPeriod(c, first, last, start.day)) return false;
  ClosingResult result;
  ui::waitWindow(c.screen.parent, thai("  ส่วนทำการคำนวณข้อมูล"), thai("การคำนวณค่าบริการและดอกเบี้ย"),
                 [&](ui::WaitWindow& w) {
                   // The run's progress texts go to the wait window. Waiting for another station
                   // shows its own wait the operator can cancel, and the user comes from CUSER.
                   ClosingContext run{rt,
                                      c.screen.access,
                                      c.screen.ui,
                                      c.lock,
                                      c.writeActive,
                                      [&w](const std::string& text) { w.setText(text); },
                                      ui::cancellableWait(c.screen.parent, thai("  ส่วนทำการคำนวณข้อมูล"),
                                                          thai("รอการทำงานของเครื่องอื่น: ")),
                                      common::globalText(rt, "CUSER"),
                                      c.host};
                   // A change of terms becomes a yes-or-no question whose default is no, so the
                   // run goes on only when the operator says yes.
                   run.acceptTerms = [&c](const storage::ClosingRecord& recorded, const std::vector<TermChange>& changes) {
                     return c.screen.ui.askYesNo(termsQuestion(recorded, changes), thai("  ส่วนทำการคำนวณข้อมูล"),
                                                 false);
                   };
                   result = CALCLOOP(run, first, last);
                 });
  // Every table is closed after the run, whether it completed, failed or was refused.
  rt.workspace().closeAll();
  if (result.done) c.screen.ui.message(closingSummary(result), thai("  ส่วนทำการคำนวณข้อมูล"));
  return result.done;
}

storage::ClosingWait bookingWait(QWidget* parent) {
  return ui::cancellableWait(parent, thai("  ส่วนบันทึกข้อมูล"), thai("รอการทำงานของเครื่องอื่น: "));
}

bool closeBeforeReport(ClosingScreenContext& c) {
  xbase::Runtime& rt = c.screen.rt;
  // An operator whose permission digit 10 is 1 or below goes on to the report without a closing.
  if (users::permissionLevel(common::globalText(rt, "CTRUSTEE"), 10) <= 1) return true;
  // When nothing is pending, the report goes on. Otherwise the closing runs, asking for the period
  // only if CLOSECALC needs to, and the report goes on only when the closing completes.
  return !closingPending(rt, c.lock) || CLOSECALC(c, false);
}

}  // namespace accounts::screens
