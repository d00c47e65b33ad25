/*
 * Loads Qt's Thai translation from the built-in resource into a translator owned by the
 * application, and deletes it again if it cannot be loaded or installed.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace ui {

bool installQtThai(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral(":/translations/qt_th.qm")) || !application.installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace ui
