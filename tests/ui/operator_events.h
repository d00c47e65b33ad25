// The operator's hands in the screens' tests: mouse clicks at a control and keys to whatever has
// the focus, through Qt's event delivery, so focus moves (and the fields' checks run) as they do
// for a person.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <string>

namespace uitest {

inline QWidget* control(QWidget* window, const char* name) {
  auto* w = window->findChild<QWidget*>(name);
  EXPECT_NE(w, nullptr) << "no control " << name;
  return w;
}

inline void clickOn(QWidget* w) {
  if (!w) return;
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  QApplication::processEvents();
}
inline void clickOn(QWidget* window, const char* name) { clickOn(control(window, name)); }

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* to = QApplication::focusWidget();
  if (!to) to = QApplication::activeModalWidget();
  QTest::keyClick(to, key, modifiers);
  QApplication::processEvents();
}

// Types text (UTF-8, Thai too) into what has the focus, a key for each character.
inline void typeText(const char* utf8) {
  for (const QChar c : QString::fromUtf8(utf8)) {
    QWidget* to = QApplication::focusWidget();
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

// Clicks into a field, selects what it shows and types over it.
inline void fillIn(QWidget* window, const char* field, const char* utf8) {
  clickOn(window, field);
  press(Qt::Key_A, Qt::ControlModifier);
  typeText(utf8);
}

inline std::string focused() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : std::string("(none)");
}

}  // namespace uitest
