// The printer a form prints on. Tickets and reports name theirs ("Ticket", "Report"): the
// installed printer of that name is used when there is one; otherwise, after a beep, the
// operator chooses in a dialog of ours between the printers this machine knows and a PDF file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/operator_interface.h"
#include "ui/print_job.h"

class QWidget;

namespace ui {

// The printers Qt knows on this machine, by name.
std::vector<std::string> installedPrinters();

// The printer of installed whose name equals wanted regardless of case, else the first whose
// name contains it regardless of case; empty when none.
std::string namedPrinter(const std::string& wanted, const std::vector<std::string>& installed);

// The dialog: installed in a list, and last the entry "แฟ้ม PDF…", which asks for a file name
// (a name without an extension gets ".pdf"). wanted (code page 874) is the name that was not
// found (empty: the printer set-up, which only shows the choice). Nothing when the operator
// cancels.
std::optional<PrintTarget> choosePrintTarget(QWidget* parent, const std::string& wanted,
                                             const std::vector<std::string>& installed);

// Where a form naming wanted prints: its printer, or the operator's choice after ui's beep.
std::optional<PrintTarget> printTargetFor(const std::string& wanted, QWidget* parent, common::OperatorInterface& ui,
                                          const std::vector<std::string>& installed = installedPrinters());

}  // namespace ui
