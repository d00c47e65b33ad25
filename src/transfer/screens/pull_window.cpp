/*
 * Runs one pull over the line and, when the pull completes, merges its spool into the tables,
 * returning how it ended. The link is opened first, and its port is handed to a FilePull that
 * writes into this station's spool. A modal window then drives the pull from a timer: each tick
 * calls GETDATA and refreshes the status. Once the pull has finished, the same tick merges the
 * spool and closes the window. After the window the port is closed, the outcome is told, and a
 * merged pull moves the booking's active day back to the first day asked.
 */
#include "transfer/screens/pull_window.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/globals.h"
#include "common/thai_text.h"
#include "storage/closing_lock.h"
#include "transfer/file_pull.h"
#include "transfer/pull_spool.h"
#include "transfer/spool_merge.h"
#include "ui/cancellable_wait.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/run_operator.h"
#include "ui/text_fit.h"
#include "ui/timer.h"

namespace transfer::screens {

using common::thai;

namespace {

constexpr const char* kTitle = "  ส่วนการอ่านข้อมูล On-Line";

}  // namespace

PullOutcome FILEPULL(TransferScreenContext& c, const PullOrder& order) {
  ui::ScreenContext& s = c.screen;
  const std::string title = thai(kTitle);
  // Every work area is closed before the link opens and again after the window, so the merge and
  // later screens start with none open.
  s.rt.workspace().closeAll();
  LinkOpening opening = c.openLink(order.mode, order.portSetting, order.telephoneField);
  if (!opening.ok()) {
    s.ui.message(opening.fault, title);
    return PullOutcome::PortClosed;
  }
  std::unique_ptr<platform::SerialPort> port = std::move(opening.link.port);
  const std::string spool = spoolPath(c, "transfer");
  PullSpool received;
  std::string why;
  // A spool that cannot be created ends the pull before any call, with the port closed first.
  if (!received.create(spool, order.scope, why)) {
    port->close();
    s.ui.message(why, title);
    return PullOutcome::Failed;
  }
  FilePull pull(*port, c.clock, PullRequest{order.scope, order.password, opening.link.telephone, opening.link.name}, received,
                c.timing);

  ui::Dialog window(s.parent, 300, 124, title, s.screenFont);
  QDialog* w = window.widget();
  w->setObjectName("pullProgress");
  window.label(6, 5, thai("อ่านข้อมูล On-Line"), 140, 12)->setAlignment(Qt::AlignCenter);
  QLabel* status = window.label(20, 5, pull.status(), 140, 12);
  status->setObjectName("status");
  status->setAlignment(Qt::AlignCenter);
  QProgressBar* meter = window.meter(34, 5, 140, 6, 100);
  meter->setObjectName("meter");
  meter->setTextVisible(false);
  // How many frames will come is not known before the last: the meter is busy while the pull runs
  // (the status counts the frames), and measures the merge.
  meter->setRange(0, 0);
  QPushButton* cancel = nullptr;
  MergeResult merged;
  // True while the merge runs inside a timer tick; Cancel and the close box are refused then.
  bool merging = false;
  auto show = [&] {
    status->setText(ui::toQt(pull.status()));
    ui::fitText(status, false);
  };
  ui::Timer steps(c.stepMs, [&] {
    pull.GETDATA();
    show();
    if (!pull.finished()) return;
    // The timer stops before the merge, so no later tick calls GETDATA while the merge runs.
    steps.deactivate();
    if (pull.complete()) {
      // The whole answer is in the spool: it is merged to its end, the meter moving.
      merging = true;
      // cancel is assigned below, before exec, and the timer starts only once the window is shown,
      // so it is set by the time this runs.
      cancel->setEnabled(false);
      status->setText(ui::toQt(thai("รวมข้อมูล ") + std::to_string(pull.framesReceived()) + thai(" รายการ")));
      meter->setRange(0, 100);
      meter->setValue(0);
      // The merge reports its progress to the meter, now 0 to 100, through this operator.
      ui::RunOperator op(s.ui);
      op.showOn(meter);
      accounts::BookingContext booking{c.booking.rt, c.booking.access, op, c.booking.writeActive, c.booking.closing,
                                       c.booking.closingWait};
      // A wait for another station's merge can be cancelled from this window.
      merged = mergeSpool(booking, c.dataFolder, spool,
                          ui::cancellableWait(w, title, thai("รอการรวมข้อมูลของเครื่องอื่น: ")));
      merging = false;
    }
    // The window closes whether the pull completed or not; the outcome is read after exec.
    window.accept();
  });
  auto stop = [&] {
    if (merging) return;
    cancel->setEnabled(false);
    pull.cancel();
    show();
  };
  cancel = window.button(44, 57, 35, 14, thai("&ยกเลิก"), stop, ui::ButtonRole::Cancel);
  cancel->setObjectName("cancel");
  // The close box asks the same as Cancel; the window goes when the pull has ended.
  window.setClosingTest([&] {
    // Closing cancels a running pull first; the window goes only once the pull has finished and no
    // merge is running.
    if (!pull.finished()) stop();
    return pull.finished() && !merging;
  });
  window.onShown([&] {
    ui::fitTitle(*w);
    // The pull starts only after the window is shown; the timer then steps it.
    pull.FILEPULL();
    show();
    steps.activate();
  });
  window.exec();
  steps.deactivate();
  // If exec ended with the pull still going, it is cancelled before the port closes.
  if (!pull.finished()) pull.cancel();
  port->close();
  s.rt.workspace().closeAll();

  if (!pull.complete()) {
    if (!pull.message().empty()) s.ui.message(pull.message(), title);
    // An incomplete pull merged nothing: Cancelled only when the pull says so, otherwise Failed.
    return pull.end() == PullEnd::Cancelled ? PullOutcome::Cancelled : PullOutcome::Failed;
  }
  if (merged.outcome != MergeResult::Outcome::Merged) {
    s.ui.message(merged.fault, title);
    return PullOutcome::Failed;
  }
  // The first day asked is where the next closing starts.
  {
    storage::BookingHold hold(c.booking.closing, c.booking.closingWait, c.booking.ui);
    // The active day is moved and CNEEDCALC set only when the hold is taken.
    if (hold.held()) {
      accounts::moveActiveBack(c.booking, order.scope.first);
      s.rt.vars().declarePublic("CNEEDCALC") = xbase::Value::logical(true);
    }
  }
  if (!pull.message().empty()) s.ui.message(pull.message(), title);
  return PullOutcome::Merged;
}

}  // namespace transfer::screens
