// The screens' tests run real Qt widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/qt_translation.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  ui::installQtThai(app);  // as the program does: no English in Qt's own dialogs
  return RUN_ALL_TESTS();
}
