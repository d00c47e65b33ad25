/*
 * Parses the fixed-column lines of a ticket form, reads the ticket fonts and pens from the
 * globals, and draws one section of a form onto a page. FormPrint::load() copies the form file
 * into a work table of its own (DocPrn). After Loaded, PRINTXT walks docPrn() for a section
 * letter, and release() or the destructor drops the table. PRINTXT reads every line first, then
 * evaluates each line's expression with DocPrn selected. It either adds the result into a PSUM
 * slot or draws text, lines and pictures at positions converted from hundredths of an inch to
 * device dots.
 */
#include "weighing/ticket_form.h"

#include <cmath>

#include "common/config_number.h"
#include "common/globals.h"
#include "common/printer_pixels.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "platform/process.h"

namespace weighing {

using common::globalText;
using common::thai;
using xbase::Value;

namespace {

// Yields an empty string instead of letting substr throw when from lies past the end.
std::string part(const std::string& s, size_t from, size_t count = std::string::npos) {
  return from < s.size() ? s.substr(from, count) : std::string();
}

std::string rtrim(std::string s) {
  // An all-blank string gives npos + 1 == 0, so everything is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

// Zero-based offsets: section 0, command 2-6, y1 8-12, x1 14-18, y2 20-24, x2 26-30. The
// expression starts at 20, so the y2/x2 columns are read as numbers for lines and as the start of
// the expression for texts. At most 200 characters count.
FormLine parseFormLine(const std::string& raw) {
  const std::string line = part(raw, 0, 200);
  FormLine f;
  f.section = line.empty() ? ' ' : platform::asciiUpper(line.substr(0, 1))[0];
  f.command = platform::asciiUpper(part(line, 2, 5));
  f.y1 = common::configNumber(part(line, 8, 5));
  f.x1 = common::configNumber(part(line, 14, 5));
  f.y2 = common::configNumber(part(line, 20, 5));
  f.x2 = common::configNumber(part(line, 26, 5));
  f.expression = rtrim(part(line, 20));
  std::string picture = rtrim(part(line, 32));
  // Leading blanks go as well; an all-blank picture becomes empty because min() caps npos at the
  // size.
  picture.erase(0, std::min(picture.size(), picture.find_first_not_of(' ')));
  f.picture = picture;
  return f;
}

// Fonts come from CFONT4..6, CHEIGHT4..6 and CWIDTH4..6, pens from CPEN1..3. A height that
// converts to 0 or less becomes 10 points, and a pen is at least 1 wide.
TicketFonts ticketFonts(xbase::Runtime& rt) {
  TicketFonts t;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 4);
    common::PageFont& f = t.fonts[i];
    f.face = rtrim(globalText(rt, "CFONT" + n, "EucrosiaUPC"));
    f.height = common::printerPixelsToPoints(common::configNumber(globalText(rt, "CHEIGHT" + n, "30")));
    f.width = common::printerPixelsToPoints(common::configNumber(globalText(rt, "CWIDTH" + n, "0")));
    if (f.height <= 0) f.height = 10;
    t.pens[i].width = std::max(1.0, common::configNumber(globalText(rt, "CPEN" + std::to_string(i + 1), "1")));
  }
  return t;
}

bool printsOnTicket(const FormLine& f, char section) {
  // The section is compared case-insensitively, and the command must be exactly 5 characters. SUM
  // lines never count since they draw nothing.
  if (f.section != platform::asciiUpper(std::string(1, section))[0] || f.command.size() != 5) return false;
  const std::string kind = f.command.substr(0, 4);
  const char digit = f.command[4];
  if (kind == "FONT" || kind == "SAYR" || kind == "SAYL" || kind == "SAYC") return digit >= '1' && digit <= '3';
  return f.command == "LINE1" || f.command == "LINE2" || f.command == "LINE3" || f.command == "IMAGE";
}

void PRINTXT(xbase::Runtime& rt, xbase::WorkArea& docPrn, char section, common::PageSurface& page,
             const TicketFonts& fonts, const std::function<std::string(const std::string&)>& pictures,
             const std::string& formFile) {
  xbase::Workspace& ws = rt.workspace();
  const double dpi = page.dpi();
  xbase::CallScope entered(rt.calls(), "ticket_form", "PRINTXT", {Value::text(std::string(1, section))});
  // The print's own variables: the sums start at 0 on every print and go with it.
  xbase::PrivateFrame printing(rt.vars());
  rt.vars().declarePrivate("NVGRAPH") = Value::number(dpi);
  rt.vars().declarePrivate("NHGRAPH") = Value::number(dpi);
  rt.vars().declarePrivate("NPAGE") = Value::number(1);
  // PSUM holds 20 numbers, all 0 at the start of each print.
  Value* sums = &rt.vars().declarePrivate("PSUM");
  *sums = Value::array(std::vector<Value>(20, Value::number(0)));
  const char wanted = platform::asciiUpper(std::string(1, section))[0];
  struct Line {
    int number;  // in the form file: one record a line
    std::string text;
  };
  // Every line is read before any is interpreted, so an expression that moves DocPrn's record
  // pointer cannot disturb the walk. The record number is kept for error reports.
  const std::vector<Line> texts = [&] {
    std::vector<Line> lines;
    ws.select(docPrn.number());
    for (docPrn.goTop(); !docPrn.eof(); docPrn.skip(1))
      lines.push_back({static_cast<int>(docPrn.recNo()), docPrn.get("CODE").asText()});
    return lines;
  }();
  for (const Line& line : texts) {
    const FormLine f = parseFormLine(line.text);
    if (f.section != wanted) continue;
    // The error log and the dialog name the form line an error comes from.
    if (xbase::CallLevel* level = rt.calls().top()) level->line = line.number;
    xbase::SourceScope source(rt, {formFile, line.number});
    // Example: 150 hundredths at 180 dpi is 270 dots; at 300 dpi, 450. Fractions are truncated.
    auto dots = [dpi](double hundredths) { return std::trunc(hundredths * dpi / 100.0); };
    const double y1 = dots(f.y1), x1 = dots(f.x1), y2 = dots(f.y2), x2 = dots(f.x2);
    const std::string& c = f.command;
    std::string text;
    // Reselected for each line because the previous expression may have selected another work
    // area.
    ws.select(docPrn.number());
    if (c.rfind("FONT", 0) == 0 || c.rfind("SAY", 0) == 0 || c.rfind("SUM", 0) == 0) {
      // A line without an expression evaluates to an empty string.
      const Value v = rt.evaluate(f.expression.empty() ? "\"\"" : f.expression);
      if (c.rfind("SUM", 0) == 0) {
        // "SUM12" adds into PSUM[12]. A slot outside 1..20 or a non-numeric result is ignored. The
        // array is copied out, changed and written back whole.
        const int slot = static_cast<int>(common::configNumber(c.substr(3)));
        if (slot >= 1 && slot <= 20 && v.type() == Value::Type::Number) {
          std::vector<Value> a = sums->asArray();
          a[static_cast<size_t>(slot - 1)] = Value::number(a[static_cast<size_t>(slot - 1)].asNumber() + v.asNumber());
          *sums = Value::array(std::move(a));
        }
        continue;
      }
      // Only a text result prints; any other type leaves text empty, so nothing is drawn.
      if (v.type() == Value::Type::Text) text = rtrim(v.asText());
      const char digit = c.size() == 5 ? c[4] : ' ';
      if (digit < '1' || digit > '3' || text.empty()) continue;  // another font digit prints nothing
      const common::PageFont& font = fonts.fonts[digit - '1'];
      const std::string kind = c.substr(0, 4);
      // FONTn and SAYRn draw left-aligned at x1, SAYLn right-aligned and SAYCn centred, the last
      // two kept within the page.
      if (kind == "FONT" || kind == "SAYR") page.text(x1, y1, text, font, common::TextAlign::Left);
      else if (kind == "SAYL") common::textWithinPage(page, x1, y1, text, font, common::TextAlign::Right);
      else if (kind == "SAYC") common::textWithinPage(page, x1, y1, text, font, common::TextAlign::Center);
    } else if (c == "LINE1" || c == "LINE2" || c == "LINE3") {
      // The pen is chosen by the command's last digit.
      page.line(x1, y1, x2, y2, fonts.pens[c[4] - '1']);
    } else if (c == "IMAGE") {
      // The picture name goes through the pictures mapping when one is given; an empty result
      // draws nothing.
      const std::string file = pictures ? pictures(f.picture) : f.picture;
      if (!file.empty()) page.picture(x1, y1, x2, y2, file);
    }
  }
}

FormLoad FormPrint::load(common::OperatorInterface& ui, const platform::PathMap& paths, const std::string& form) {
  // Any table from an earlier load is dropped first. The refusals follow in order: marked record,
  // missing form, work table not made, no printing line.
  release();
  const std::string box = thai("  ส่วนการพิมพ์เอกสาร");
  xbase::Workspace& ws = rt_.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  // Only a current, non-eof record marked deleted is refused.
  if (w && w->isOpen() && !w->eof() && w->deleted()) {
    ui.message(thai("  ข้อมูลถูกสั่งลบ"), box);
    return FormLoad::Marked;
  }
  const std::string cdrv1 = rtrim(globalText(rt_, "CDRV1", ".\\"));
  // A name that is not a plain file name leaves formFile empty and gives NoForm; the host path is
  // resolved without regard to case.
  const std::string formFile = platform::isPlainFileName(form + ".txt")
                                   ? platform::resolveNoCase(platform::toHostPath(cdrv1 + form + ".txt", paths))
                                   : std::string();
  if (formFile.empty() || !platform::isFile(formFile)) {
    ui.message(thai("ไม่พบฟอร์ม ") + form, box);
    return FormLoad::NoForm;
  }
  std::string user = globalText(rt_, "CUSER");
  // Blanks are removed from the user name: CUSER "AB C" with process 123 names the table
  // "P_ABC_123".
  user.erase(std::remove(user.begin(), user.end(), ' '), user.end());
  const std::string cdrv4 = rtrim(globalText(rt_, "CDRV4", ".\\"));
  if (!workTable_.make(cdrv4, "P_" + user + "_" + std::to_string(platform::processId()), {{"CODE", 'C', 200, 0}},
                       "DocPrn", formFile)) {
    // WDATA is selected again before telling the operator.
    if (w) ws.select(w->number());
    ui.message(thai("  แฟ้มการพิมพ์ไม่พร้อม"), box);
    return FormLoad::NoWorkTable;
  }
  docPrn_ = &workTable_.area();
  file_ = formFile;
  bool prints = false;
  // Only section H is checked, stopping at the first line that prints.
  for (docPrn_->goTop(); !docPrn_->eof() && !prints; docPrn_->skip(1))
    prints = printsOnTicket(parseFormLine(docPrn_->get("CODE").asText()), 'H');
  if (!prints) {
    release();
    if (w) ws.select(w->number());
    ui.message(thai("ฟอร์ม ") + form + thai(" ไม่มีบรรทัดที่พิมพ์บนเอกสาร"), box);
    return FormLoad::Empty;
  }
  return FormLoad::Loaded;
}

// The pointer is cleared first; docPrn() is usable only between a Loaded load() and this call.
void FormPrint::release() {
  docPrn_ = nullptr;
  workTable_.release();
}

}  // namespace weighing
