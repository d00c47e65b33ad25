/*
 * Builds a callback that a waiting loop calls again and again. The first call, and the first after
 * the window has gone, opens an application-modal busy progress window with a cancel button. Each
 * call then sets the label, restarts a 400 ms single-shot timer that closes the window, and pumps
 * events so the cancel click gets through. The window, the timer and the cancelled flag live in a
 * shared State held by the callback and the signal handlers; the QPointers turn null once Qt
 * deletes the window after its close.
 */
#include "ui/cancellable_wait.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "common/thai_text.h"
#include "ui/qt_text.h"

namespace ui {

std::function<bool(const std::string&)> cancellableWait(QWidget* parent, const std::string& title,
                                                        const std::string& prefix) {
  struct State {
    QPointer<QProgressDialog> dialog;
    QPointer<QTimer> hide;
    bool cancelled = false;
  };
  auto state = std::make_shared<State>();
  return [state, parent, title, prefix](const std::string& holder) {
    if (!state->dialog) {
      // A new window starts uncancelled, so a cancel in an earlier wait does not end this one.
      state->cancelled = false;
      state->dialog = new QProgressDialog(parent ? parent : QApplication::activeWindow());
      state->dialog->setAttribute(Qt::WA_DeleteOnClose);
      state->dialog->setWindowTitle(toQt(title));
      state->dialog->setRange(0, 0);  // busy
      // Zero minimum duration shows the window at once instead of after the progress dialog's
      // usual delay.
      state->dialog->setMinimumDuration(0);
      state->dialog->setWindowModality(Qt::ApplicationModal);
      state->dialog->setObjectName("closingWait");
      state->dialog->setCancelButtonText(toQt(common::thai("&ยกเลิก")));
      QObject::connect(state->dialog, &QProgressDialog::canceled, [state] { state->cancelled = true; });
      // The timer is a child of the window and is deleted with it, so it only exists while the
      // window does.
      state->hide = new QTimer(state->dialog);
      state->hide->setSingleShot(true);
      QObject::connect(state->hide, &QTimer::timeout, [state] {
        if (state->dialog) state->dialog->close();
      });
      state->dialog->show();
    }
    state->dialog->setLabelText(toQt(prefix + holder));
    // Restarted on every call, so the window closes 400 ms after the last call.
    state->hide->start(400);
    // The caller's loop does not return to the event loop, so the cancel button and the timer are
    // handled only here.
    QApplication::processEvents();
    if (state->cancelled && state->dialog) state->dialog->close();
    return !state->cancelled;
  };
}

}  // namespace ui
