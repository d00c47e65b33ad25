/*
 * Lays out the audit report on a page surface. Layout fixes the margins, column edges and row
 * height from the page's dpi and the table font. It then tracks the vertical position y_ while
 * AUDITREP writes the header, title, headings and one bordered row per entry. When a row would
 * cross the bottom margin, entry() closes the page with its number, starts a new page and repeats
 * the header and headings. beginPage must come before any other output, and endPage comes once at
 * the end.
 */
#include "storage/audit_print.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/thai_text.h"
#include "common/trim.h"
#include "xbase/date.h"
#include "xbase/value_text.h"

namespace storage {

using common::thai;

namespace {

struct Column {
  const char* heading;  // UTF-8
  int characters;
  char widest;  // the widest character the column holds: its width is that many of it
};

// A column's width is the measured width of characters copies of widest; the date column, for
// example, is twelve '0's plus a gap on each side.
constexpr std::array<Column, 7> kColumns{{{"วันที่", 12, '0'},
                                          {"เวลา", 5, '0'},
                                          {"ลำดับเข้า", 10, '0'},
                                          {"พนักงาน", 8, 'W'},  // employee codes, in capitals
                                          {"รายการ", 15, '0'},
                                          {"ข้อมูลเดิม", 15, '0'},
                                          {"ข้อมูลใหม่", 15, '0'}}};

// The cells of the current entry, in column order.
std::array<std::string, 7> cells(xbase::WorkArea& a) {
  const auto field = [&a](const char* name) { return common::trimmedRight(a.get(name).asText()); };
  // TIME keeps only its first five characters, so an hh:mm:ss entry prints as hh:mm; every field
  // is trimmed on the right only.
  return {xbase::dateToText(a.get("DATE").asDate()), field("TIME").substr(0, 5), field("TICKET"), field("STAFF"),
          field("DESCRIP"), field("OLDDATA"), field("NEWDATA")};
}

// The longest beginning of text that fits the width (to half a dot: a column as wide as its
// characters holds them, however the sums round).
std::string fitted(common::PageSurface& page, std::string text, const common::PageFont& font, double width) {
  while (!text.empty() && page.textWidth(text, font) > width + 0.5) text.pop_back();
  return text;
}

class Layout {
 public:
  Layout(common::PageSurface& page, const common::PrintFonts& fonts, std::string header)
      : page_(page), fonts_(fonts), header_(std::move(header)) {
    const double dpi = page.dpi();
    left_ = 0.2 * dpi;
    top_ = 0.2 * dpi;
    bottom_ = page.pageHeight() - 1.0 * dpi;
    // The column separator: 4 pixels of the 180 dpi printers, kept on each side of a cell's text.
    gap_ = 4.0 * dpi / 180.0;
    double x = left_;
    for (const Column& c : kColumns) {
      edges_.push_back(x);
      // Each edge adds the text width plus a gap on both sides. At 180 dpi gap_ is 4 dots, so a
      // column with 60 dots of text is 68 dots wide.
      x += page.textWidth(std::string(static_cast<size_t>(c.characters), c.widest), table()) + 2 * gap_;
    }
    // The last edge is clipped to the right margin; the last column then narrows and fitted() cuts
    // its text.
    edges_.push_back(std::min(x, page.pageWidth() - 0.2 * dpi));
    // A row holds the font's stacked Thai marks between its rules, a gap from each.
    reach_ = page.textReach(table());
    // The row height is the font's reach above and below the baseline plus one gap at the top and
    // one at the bottom; row() puts the baseline at y_ + gap_ + above.
    row_ = reach_.above + reach_.below + 2 * gap_;
  }

  void title(const std::string& text) {
    const double centre = (left_ + page_.pageWidth() - 0.2 * page_.dpi()) / 2;
    common::textWithinPage(page_, centre, y_, text, fonts_.fonts[2], common::TextAlign::Center);
    y_ += lineHeight(fonts_.fonts[2]) * 1.5;
  }

  void beginPage() {
    y_ = top_;
    page_.text(left_, y_, header_, fonts_.fonts[1], common::TextAlign::Left);
    y_ += lineHeight(fonts_.fonts[1]) * 1.5;
  }

  void headings() {
    std::array<std::string, 7> texts;
    for (size_t i = 0; i < kColumns.size(); ++i) texts[i] = thai(kColumns[i].heading);
    row(texts);
  }

  void entry(const std::array<std::string, 7>& texts) {
    // A row that would pass bottom_ goes to a fresh page, which repeats the header and headings;
    // the title appears on the first page only.
    if (y_ + row_ > bottom_) {
      endPage();
      page_.newPage();
      beginPage();
      headings();
    }
    row(texts);
  }

  void endPage() {
    // The footer sits one line below bottom_, inside the one-inch bottom margin; pageNumber_
    // counts pages as they are closed.
    page_.text(left_, bottom_ + lineHeight(fonts_.fonts[1]), thai("หน้า ") + std::to_string(++pageNumber_),
               fonts_.fonts[1], common::TextAlign::Left);
  }

 private:
  const common::PageFont& table() const { return fonts_.fonts[0]; }
  // Converts points to dots (72 points per inch) with a line spacing of 1.2. For example, a
  // 10-point font at 180 dpi gives 10*180/72*1.2 = 30 dots.
  double lineHeight(const common::PageFont& f) const { return f.height * page_.dpi() / 72.0 * 1.2; }

  void row(const std::array<std::string, 7>& texts) {
    const common::PagePen& pen = fonts_.pens[0];
    for (size_t i = 0; i < texts.size(); ++i) {
      const double width = edges_[i + 1] - edges_[i] - 2 * gap_;
      page_.text(edges_[i] + gap_, y_ + gap_ + reach_.above, fitted(page_, texts[i], table(), width), table(),
                 common::TextAlign::Left);
    }
    const double bottom = y_ + row_;
    // Each row draws its own top and bottom rules, so neighbouring rows draw the rule they share
    // twice.
    page_.line(edges_.front(), y_, edges_.back(), y_, pen);
    page_.line(edges_.front(), bottom, edges_.back(), bottom, pen);
    for (double x : edges_) page_.line(x, y_, x, bottom, pen);
    y_ = bottom;
  }

  common::PageSurface& page_;
  const common::PrintFonts& fonts_;
  std::string header_;
  double left_ = 0, top_ = 0, bottom_ = 0, gap_ = 0, row_ = 0, y_ = 0;
  common::TextReach reach_;
  std::vector<double> edges_;
  int pageNumber_ = 0;
};

}  // namespace

int AUDITREP(xbase::WorkArea& audit, const AuditRange& range, const common::PrintFonts& fonts, xbase::JulianDay today,
             const std::string& printedAt, common::PageSurface& page) {
  Layout layout(page, fonts, thai("วันที่ ") + xbase::dateToText(today) + " , " + printedAt);
  layout.beginPage();
  layout.title(thai("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ ") + xbase::dateToText(range.from) + thai(" ถึง ") +
               xbase::dateToText(range.to));
  layout.headings();
  int printed = 0;
  // The loop starts at a seek on the from day's DTOS key and ends at the first entry dated after
  // range.to.
  for (audit.seek(xbase::dtos(range.from), true); !audit.eof() && audit.get("DATE").asDate() <= range.to;
       audit.skip()) {
    layout.entry(cells(audit));
    ++printed;
  }
  layout.endPage();
  return printed;
}

}  // namespace storage
