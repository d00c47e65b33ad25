// Helpers of the screens' tests: answer the modal window that the code under test opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "ui/text_fit.h"

namespace uitest {

// When YARDSCALE_SHOTS names a folder, saves the window there as a PNG named by its title, for
// reviewing the screens.
inline void saveShot(QWidget* w) {
  const char* folder = std::getenv("YARDSCALE_SHOTS");
  if (!folder || !*folder) return;
  QDir().mkpath(folder);
  static int taken = 0;
  QString name = w->windowTitle().trimmed();
  name.replace('/', '_');
  w->grab().save(QString("%1/%2-%3.png").arg(folder).arg(++taken, 3, 10, QChar('0')).arg(name));
}

// Every window the tests meet is looked at as an operator would: no text cut, nothing over
// anything else.
inline void expectSoundLayout(const QWidget* w) {
  for (const std::string& fault : ui::layoutFaults(w))
    ADD_FAILURE() << "window \"" << w->windowTitle().toStdString() << "\": " << fault;
}

// Once the next modal window (other than except) is up, hands it to act (which clicks or
// closes it). The watcher can be deleted while it still waits (a window that must not come).
inline QPointer<QTimer> whenModal(std::function<void(QWidget*)> act, QWidget* except = nullptr) {
  auto* timer = new QTimer(qApp);  // goes with the application if no window ever comes
  QObject::connect(timer, &QTimer::timeout, [timer, act, except] {
    if (QWidget* w = QApplication::activeModalWidget(); w && w != except) {
      timer->stop();
      timer->deleteLater();
      // Focus moves (and so VALID on leaving a field) need the window to be the active one.
      w->activateWindow();
      QApplication::processEvents();
      saveShot(w);
      expectSoundLayout(w);
      act(w);
    }
  });
  timer->start(5);
  return timer;
}

}  // namespace uitest
