// The Thai texts of Qt's own dialogs and controls (the file chooser, message box buttons, edit
// and scroll bar menus), built with the program: Debian ships no Thai translation of Qt.
#pragma once

class QCoreApplication;

namespace ui {

// Installs them on the application; false when they could not be loaded (Qt's English stays).
bool installQtThai(QCoreApplication& application);

}  // namespace ui
