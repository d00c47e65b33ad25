// Ticket forms: the installation's text files that lay out a ticket ("Ticket" + kind + state,
// "Ticket7" ...), one item a line: a text from an expression in ticket font 1-3 (left, right or
// centre aligned), a line with pen 1-3, a picture, or a sum. PROPRN loads the form into a work
// table of its own, DocPrn; PRINTXT interprets its lines onto a page surface.
#pragma once

#include <functional>
#include <string>

#include "common/operator_interface.h"
#include "common/page_surface.h"
#include "platform/host_path.h"
#include "storage/table_access.h"
#include "storage/work_table.h"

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
// page starts at its left edge. pictures maps a form's picture name to a host path. An error
// in an expression reaches the runtime's handler naming formFile and the line (the record
// number of the work area).
void PRINTXT(xbase::Runtime& rt, xbase::WorkArea& docPrn, char section, common::PageSurface& page,
             const TicketFonts& fonts, const std::function<std::string(const std::string&)>& pictures,
             const std::string& formFile = {});

// Whether a form line draws something on a ticket: a text in font 1-3, a line or a picture of
// the section.
bool printsOnTicket(const FormLine& line, char section);

enum class FormLoad { Loaded, Marked, NoForm, NoWorkTable, Empty };

// A print's form: PROPRN up to the printing. load() refuses a marked record of WDATA, finds
// CDRV1 + form + ".txt", creates the work table CDRV4 + "P_" + CUSER + "_" + the process id anew
// and loads the form into it, open under the alias DocPrn, and refuses a form with no line that
// prints on a ticket (the operator has been told of each refusal). The table is this process's
// own, so that prints running at once under one user (the tool's prints have none) never share
// one; it is closed and removed when the FormPrint ends.
class FormPrint {
 public:
  FormPrint(xbase::Runtime& rt, storage::TableAccess& access) : rt_(rt), workTable_(rt, access) {}
  ~FormPrint() { release(); }
  FormPrint(const FormPrint&) = delete;
  FormPrint& operator=(const FormPrint&) = delete;

  FormLoad load(common::OperatorInterface& ui, const platform::PathMap& paths, const std::string& form);
  // The form file loaded (host path).
  const std::string& file() const { return file_; }
  // DocPrn, open after load() gave Loaded.
  xbase::WorkArea& docPrn() const { return *docPrn_; }
  // Closes DocPrn and removes its table.
  void release();

 private:
  xbase::Runtime& rt_;
  std::string file_;
  storage::WorkTable workTable_;
  xbase::WorkArea* docPrn_ = nullptr;
};

}  // namespace weighing
