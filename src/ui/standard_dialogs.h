// The standard dialogs of the GUI kit: font choice, date picker, printer set-up, file choice.
// Their captions and buttons are Thai where Qt's own would be English.
#pragma once

#include <QFont>
#include <optional>
#include <string>

#include "xbase/date.h"

class QDialogButtonBox;
class QMessageBox;
class QWidget;

namespace ui {

// Thai captions on Qt's standard buttons (OK, Cancel, Yes, No, Close) of a box.
void setThaiButtons(QDialogButtonBox& buttons);
void setThaiButtons(QMessageBox& box);

// The chosen font, or nothing when cancelled.
std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const std::string& title = {});
// A calendar in Thai (month and day names) starting at start; the day picked, or nothing when
// closed without picking.
std::optional<xbase::JulianDay> pickDate(QWidget* parent, xbase::JulianDay start, const std::string& title = {});
// The printer set-up dialog of the system's printing.
void printerSetup(QWidget* parent);
// A file to open (host path), or empty when cancelled. title and filter are code page 874, the
// filter in Qt's form ("แบบฟอร์ม (*.txt)").
std::string chooseFile(QWidget* parent, const std::string& title, const std::string& folder, const std::string& filter);
// An existing folder (host path), starting in start (a host path). Empty when cancelled.
std::string chooseFolder(QWidget* parent, const std::string& title, const std::string& start);
// A file to write (host path), starting with suggested (a host path); a name typed without an
// extension gets suffix. Empty when cancelled. Writing over a file is confirmed first, unless
// the caller asks that question itself (confirmOverwrite false).
std::string chooseSaveFile(QWidget* parent, const std::string& title, const std::string& suggested,
                           const std::string& filter, const std::string& suffix, bool confirmOverwrite = true);

}  // namespace ui
