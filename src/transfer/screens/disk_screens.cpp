/*
 * Runs the diskette transfer screens. Each asks for its entries through pullDialog and returns on
 * cancel, then runs DISKCREA or DISKPULL through inWaitWindow. That window shows each progress
 * step, then reports the run's fault and its closing message.
 */
#include "transfer/screens/disk_screens.h"

#include "common/thai_text.h"
#include "transfer/disk_create.h"
#include "transfer/disk_pull.h"
#include "transfer/screens/pull_dialog.h"
#include "ui/cancellable_wait.h"
#include "ui/wait_window.h"

namespace transfer::screens {

using common::thai;

namespace {

// Runs the diskette's work in a wait window that shows each step, then tells the fault (under
// faultTitle) and the closing text (under endTitle).
void inWaitWindow(ui::ScreenContext& s, const char* title, const char* text, const char* faultTitle,
                  const char* endTitle, const std::function<DiskRun(const DiskProgress&)>& work) {
  // All work areas are closed before and after, so the diskette work starts with none open and
  // leaves none open.
  s.rt.workspace().closeAll();
  DiskRun run;
  ui::waitWindow(s.parent, thai(title), thai(text), [&](ui::WaitWindow& window) {
    // Each progress step replaces the window's text; run holds the result once the work returns.
    run = work([&window](const std::string& step) { window.setText(step); });
  });
  s.rt.workspace().closeAll();
  // A fault is shown first when there is one; the closing message follows in every case.
  if (!run.fault.empty()) s.ui.message(run.fault, thai(faultTitle));
  s.ui.message(run.message, thai(endTitle));
}

}  // namespace

void DISKSERVER(TransferScreenContext& c) {
  ui::ScreenContext& s = c.screen;
  const std::optional<PullEntry> entry =
      pullDialog(s, {PullFormKind::DiskWrite, "  ส่วนสร้างแผ่น Diskette โอนข้อมูล", "diskWrite", 220, 160, 60});
  if (!entry) return;
  const char* title = "  สร้างแผ่น Diskette โอนข้อมูล";
  inWaitWindow(s, title, "สร้างแผ่น Diskette โอนข้อมูล", title, title, [&](const DiskProgress& progress) {
    return DISKCREA(s.access, s.rt, s.paths, entry->code, entry->first, entry->last, progress);
  });
}

void DISKCLIENT(TransferScreenContext& c) {
  ui::ScreenContext& s = c.screen;
  const std::optional<PullEntry> entry =
      pullDialog(s, {PullFormKind::DiskRead, "  อ่านแผ่น Diskette โอนข้อมูล", "diskRead", 220, 100, 30});
  if (!entry) return;
  const char* title = "  อ่านแผ่น Diskette โอนข้อมูล";
  inWaitWindow(s, title, "อ่านแผ่น Diskette โอนข้อมูล", "  ส่วนการอ่าน Diskette โอนข้อมูล",
               "  การอ่านแผ่น Diskette โอนข้อมูล", [&](const DiskProgress& progress) {
                 // The spool path is made with "diskette", and a cancellable wait window is handed
                 // to DISKPULL.
                 return DISKPULL(c.booking, c.dataFolder, s.paths, entry->code, spoolPath(c, "diskette"),
                                 ui::cancellableWait(s.parent, thai(title), thai("รอการรวมข้อมูลของเครื่องอื่น: ")),
                                 progress);
               });
}

}  // namespace transfer::screens
