/*
 * Ties the status bar to focus changes. shown remembers the status tip it put up, so the bar is
 * cleared only while that tip is still its message.
 */
#include "ui/message_bar.h"

#include <QApplication>
#include <QStatusBar>
#include <QWidget>

namespace ui {

void showFocusMessages(QStatusBar* bar) {
  // With bar as the context object, Qt drops the connection once the bar is destroyed.
  QObject::connect(qApp, &QApplication::focusChanged, bar, [bar, shown = QString()](QWidget*, QWidget* now) mutable {
    const QString message = now ? now->statusTip() : QString();
    if (!message.isEmpty()) {
      bar->showMessage(message);
      shown = message;
    } else if (!shown.isEmpty()) {
      if (bar->currentMessage() == shown) bar->clearMessage();
      shown.clear();
    }
  });
}

}  // namespace ui
