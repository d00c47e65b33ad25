// PROPRN on the GUI kit: the form of the current WDATA record printed on the ticket printer
// (the printer named "Ticket", else the one the operator chooses, a PDF file among them; preview
// first unless "Misc"/"Printer" begins with N), or to a PDF file when one is given.
#pragma once

#include <string>

#include "weighing/screens/weighing_context.h"

namespace weighing::screens {

// pdf: a file to write instead of printing (tests, automation). True when something printed
// (not so when the operator chose no printer, or closed the preview without printing).
bool PROPRN(WeighingContext& c, const std::string& form, const std::string& pdf = {});

}  // namespace weighing::screens
