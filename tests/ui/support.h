// Helpers of the screens' tests: answer the modal window that the code under test opens.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace uitest {

// Once the next modal window (other than except) is up, hands it to act (which clicks or
// closes it).
inline void whenModal(std::function<void(QWidget*)> act, QWidget* except = nullptr) {
  auto* timer = new QTimer(qApp);  // goes with the application if no window ever comes
  QObject::connect(timer, &QTimer::timeout, [timer, act, except] {
    if (QWidget* w = QApplication::activeModalWidget(); w && w != except) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start(5);
}

}  // namespace uitest
