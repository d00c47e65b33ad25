// PROPRN on the GUI kit: the form of the current WDATA record printed on the ticket printer
// (preview first unless "Misc"/"Printer" begins with N), or to a PDF file when one is given.
#pragma once

#include <string>

#include "weighing/screens/weighing_context.h"

namespace weighing::screens {

// pdf: a file to write instead of printing (tests, automation). True when something printed.
bool PROPRN(WeighingContext& c, const std::string& form, const std::string& pdf = {});

// The installed printer named "Ticket" (regardless of case), else the first whose name contains
// TICKET; empty when none.
std::string ticketPrinter();

}  // namespace weighing::screens
