// The standard dialogs of the GUI kit: font choice, date picker, printer set-up, file choice.
#pragma once

#include <QFont>
#include <optional>
#include <string>

#include "xbase/date.h"

class QWidget;

namespace ui {

// The chosen font, or nothing when cancelled.
std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const std::string& title = {});
// A calendar starting at start; the day picked, or nothing when closed without picking.
std::optional<xbase::JulianDay> pickDate(QWidget* parent, xbase::JulianDay start, const std::string& title = {});
// The printer set-up dialog of the system's printing.
void printerSetup(QWidget* parent);
// The system's print dialog to choose a printer; its name, or nothing when cancelled.
std::optional<std::string> choosePrinter(QWidget* parent);
// A file to open (host path), or empty when cancelled.
std::string chooseFile(QWidget* parent, const std::string& title, const std::string& folder, const std::string& filter);

}  // namespace ui
