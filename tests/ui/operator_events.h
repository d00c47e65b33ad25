// The operator's hands in the screens' tests: mouse clicks at a control and keys to whatever has
// the focus, through Qt's event delivery, so focus moves (and the fields' checks run) as they do
// for a person.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/support.h"

namespace uitest {

inline QWidget* control(QWidget* window, const char* name) {
  auto* w = window->findChild<QWidget*>(name);
  EXPECT_NE(w, nullptr) << "no control " << name;
  return w;
}

// Offscreen there is no window manager to give the activation back to a window when a dialog over
// it closes: the operator's window is made the active one again, as a desktop does.
inline void activate(QWidget* window) {
  if (!window || QApplication::activeWindow() == window) return;
  window->activateWindow();
  QApplication::processEvents();
}

// A click at a point of w (a row of a list, say).
inline void clickAt(QWidget* w, QPoint at) {
  if (!w) return;
  activate(w->window());
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}
inline void clickOn(QWidget* w) {
  if (w) clickAt(w, w->rect().center());
}
inline void clickOn(QWidget* window, const char* name) { clickOn(control(window, name)); }

// A right click at a point of w, through its window as the desktop delivers it (so the window
// also hears the request for a context menu).
inline void rightClickAt(QWidget* w, QPoint at) {
  activate(w->window());
  QTest::mouseClick(w->window()->windowHandle(), Qt::RightButton, Qt::NoModifier, w->mapTo(w->window(), at));
  QApplication::processEvents();
}

// What a key goes to: the control with the focus, else the window the operator works in.
inline QWidget* keyTarget() {
  if (!QApplication::activeWindow()) {
    QWidget* top = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!top && w->isVisible() && w->isModal()) top = w;
    activate(top);
  }
  if (QWidget* w = QApplication::focusWidget()) return w;
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* to = keyTarget();
  EXPECT_NE(to, nullptr) << "no window for the key";
  if (!to) return;
  QTest::keyClick(to, key, modifiers);
  QApplication::processEvents();
}

// Types text (UTF-8, Thai too) into what has the focus, a key for each character.
inline void typeText(const char* utf8) {
  for (const QChar c : QString::fromUtf8(utf8)) {
    QWidget* to = keyTarget();
    EXPECT_NE(to, nullptr) << "no window for the text";
    if (!to) return;
    if (c.unicode() < 0x80) {
      QTest::keyClick(to, c.toLatin1());
    } else {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(to, &down);
      QApplication::sendEvent(to, &up);
    }
  }
  QApplication::processEvents();
}

// Clicks into a field, selects what it shows and types over it (or deletes it).
inline void fillIn(QWidget* window, const char* field, const char* utf8) {
  clickOn(window, field);
  press(Qt::Key_A, Qt::ControlModifier);
  if (!*utf8) press(Qt::Key_Delete);  // nothing to type: what it showed is taken away
  typeText(utf8);
}

// Once the modal window on top is one that is(window) accepts, hands it to act (the operator's
// eyes on a window of Qt's own, such as the file chooser, or on one of a given name). The watcher
// can be deleted while it still waits (a window that never comes).
inline QPointer<QTimer> whenModalWhere(std::function<bool(QWidget*)> is, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, is, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && is(w)) {
      timer->stop();
      timer->deleteLater();
      activate(w);
      saveShot(w);
      act(w);
    }
  });
  timer->start(5);
  return timer;
}
inline std::function<bool(QWidget*)> named(const char* name) {
  return [name](QWidget* w) { return w->objectName() == name; };
}

inline std::string focused() {
  QWidget* w = keyTarget();
  if (w && w->isWindow()) w = nullptr;
  return w ? w->objectName().toStdString() : std::string("(none)");
}

}  // namespace uitest
