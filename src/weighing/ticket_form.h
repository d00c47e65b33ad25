// Ticket forms: the installation's text files that lay out a ticket ("Ticket" + kind + state,
// "Ticket7" ...), one item a line: a text from an expression in ticket font 1-3 (left, right or
// centre aligned), a line with pen 1-3, a picture, or a sum. PROPRN loads the form into the
// employee's work table DocPrn; PRINTXT interprets its lines onto a page surface.
#pragma once

#include <functional>
#include <string>

#include "common/operator_interface.h"
#include "common/page_surface.h"
#include "platform/host_path.h"
#include "storage/table_access.h"

namespace weighing {

struct FormLine {
  char section = ' ';   // upper-cased column 1
  std::string command;  // columns 3-7, upper-cased
  double y1 = 0, x1 = 0, y2 = 0, x2 = 0;  // hundredths of an inch
  std::string expression;  // columns 21-200 without trailing blanks
  std::string picture;     // columns 33-200 without blanks at either end
};
FormLine parseFormLine(const std::string& line);

struct TicketFonts {
  common::PageFont fonts[3];  // "Font4" .. "Font6"
  common::PagePen pens[3];    // "Pen1" .. "Pen3"
};
// The ticket fonts and pens of the configuration. Widths and heights are dots of the 180 dpi form
// printers the forms were made for: a height of 30 is 12 points whatever the surface.
TicketFonts ticketFonts(xbase::Runtime& rt);

// Interprets the lines of the work area (field CODE) whose section letter is `section`, with the
// work area current while each expression is evaluated; PSUM (20 numbers, all 0), NPAGE, NVGRAPH
// and NHGRAPH are private variables of the print, released at its end with whatever else the
// form's expressions assigned. A right-aligned or centred text that would start left of the
// page starts at its left edge. pictures maps a form's picture name to a host path.
void PRINTXT(xbase::Runtime& rt, xbase::WorkArea& docPrn, char section, common::PageSurface& page,
             const TicketFonts& fonts, const std::function<std::string(const std::string&)>& pictures);

enum class FormLoad { Loaded, Marked, NoForm, NoWorkTable };

// PROPRN up to the printing: refuses a marked record of WDATA, finds CDRV1 + form + ".txt",
// creates CDRV4 + "P_" + CUSER anew and loads the form into it, open under the alias DocPrn
// (the operator has been told of each refusal). The caller prints with PRINTXT and closes it.
FormLoad loadForm(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
                  const platform::PathMap& paths, const std::string& form);

}  // namespace weighing
