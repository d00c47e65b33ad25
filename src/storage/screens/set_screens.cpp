/*
 * Starts the backup, deletion and restore runs from the menu. Each entry closes every table, asks
 * what it needs through maintenanceChoice (and, for a deletion, a yes/no first), and returns
 * quietly on Cancel. The run itself goes through inProgressWindows, which gives it a RunOperator
 * with progress windows and closes every table again afterwards. A record backup also passes the
 * closing lock, a cancellable wait for other stations and a holder naming this run.
 */
#include "storage/screens/set_screens.h"

#include <cstdio>

#include "common/globals.h"
#include "common/thai_text.h"
#include "storage/record_backup.h"
#include "storage/record_deletion.h"
#include "storage/screens/maintenance_choice.h"
#include "ui/cancellable_wait.h"
#include "ui/run_operator.h"

namespace storage::screens {

using common::thai;

namespace {

// Runs work with each table's progress in a window titled title; every table closed around it.
template <typename Work>
void inProgressWindows(ui::ScreenContext& c, const char* title, Work work) {
  c.rt.workspace().closeAll();
  ui::RunOperator op(c.ui);
  op.windowsFor(c.parent, thai(title), c.screenFont);
  work(op);
  // An empty wait text clears whatever the run last showed before the tables are closed.
  op.waitText({});
  c.rt.workspace().closeAll();
}

BackupHolder thisRun(SetScreenContext& c) {
  const platform::LocalTime now = c.screen.rt.clock().now();
  char started[32];
  // Formatted as year-month-day hours:minutes, zero padded, with the four-digit year first.
  std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute);
  // The holder is the user from the CUSER global, this station's host and the start time.
  return {common::globalText(c.screen.rt, "CUSER"), c.host, started};
}

}  // namespace

void FGBACKUP(SetScreenContext& c, int set) {
  ui::ScreenContext& s = c.screen;
  s.rt.workspace().closeAll();
  // Any set other than 2 is treated as the working records.
  if (set == 2) {
    inProgressWindows(s, "  ส่วนทำสำเนาข้อมูลตารางรหัส", [&](ui::RunOperator& op) {
      RecordBackup(s.rt, s.access, op).codes();
    });
    return;
  }
  MaintenanceChoice choice;
  // Label column 10, with both the range and the set name asked.
  if (!maintenanceChoice(s, {thai("  ทำสำเนาข้อมูลบันทึกการทำงาน"), "backupChoice", 10, true, true}, choice)) return;
  const char* title = "  ส่วนทำสำเนาข้อมูลการทำงาน";
  inProgressWindows(s, title, [&](ui::RunOperator& op) {
    // Bookings or a closing of another station under way: the operator sees whose, and may give up.
    const ClosingWait wait = ui::cancellableWait(s.parent, thai(title), thai("รอการทำงานของเครื่องอื่น: "));
    RecordBackup(s.rt, s.access, op).records(choice.first, choice.last, choice.setName, c.lock, wait, thisRun(c));
  });
}

void FGDELETE(ui::ScreenContext& c) {
  c.rt.workspace().closeAll();
  if (c.rt.findFunction("TSOUND")) c.rt.evaluate("TSOUND(8)");
  // The last argument makes No the default answer, so Enter alone deletes nothing.
  if (!c.ui.askYesNo(thai("คุณต้องการลบข้อมูล !"), thai("  ส่วนสั่งลบข้อมูล"), false)) return;
  MaintenanceChoice choice;
  // Range only: a deletion takes no set name.
  if (!maintenanceChoice(c, {thai("  ลบข้อมูลสินค้า"), "deleteChoice", 10, true, false}, choice)) return;
  inProgressWindows(c, "  ส่วนลบข้อมูลการทำงาน", [&](ui::RunOperator& op) {
    RecordDeletion(c.rt, c.access, op).FGDELETE(choice.first, choice.last);
  });
}

void FGRESTORE(SetScreenContext& c, int set) {
  ui::ScreenContext& s = c.screen;
  s.rt.workspace().closeAll();
  if (set == 2) {
    inProgressWindows(s, "  ส่วนอ่านข้อมูลตารางรหัส", [&](ui::RunOperator& op) {
      RecordRestore(s.rt, s.access, op).codes();
    });
    return;
  }
  MaintenanceChoice choice;
  // Set name only: the choice's days stay today and are not passed on.
  if (!maintenanceChoice(s, {thai("  อ่านข้อมูลวัตถุดิบ"), "restoreChoice", 10, false, true}, choice)) return;
  inProgressWindows(s, "  ส่วนอ่านข้อมูลการทำงาน", [&](ui::RunOperator& op) {
    // The restore gets the installation's lowerStart, which it may lower.
    RecordRestore(s.rt, s.access, op, c.lowerStart).records(choice.setName);
  });
}

}  // namespace storage::screens
