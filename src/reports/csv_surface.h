// A page surface that writes what a report prints as a CSV file for a spreadsheet: UTF-8 with a
// byte-order mark, a row for every printed line (the texts whose tops are at one height of a
// page), a cell for every text in the order of their positions from the left (a text's x as it
// was drawn: its left edge, right edge or centre). An empty text is an empty cell, so that the
// columns of detail lines stay in line; a line with nothing but empty texts is no row. A text
// that is a number with digits grouped by commas or with a decimal point ("42,750.00",
// "9,800", "-1.50") is written as the plain number. Rules and pictures are not data.
//
// Texts drawn while suppressed() are left out: the report engine suppresses the lines a reader
// of the file does not want, a page header repeated on a page that only continues a run and
// the page footers.
//
// The file is written beside its name (a unique temporary name) a page at a time and renamed
// when finish() completes it; a failed or unfinished file leaves nothing, and an older file of
// the name stays as it was. Writes go through platform::File.
#pragma once

#include <string>
#include <vector>

#include "common/page_surface.h"
#include "platform/file.h"

namespace reports {

class CsvSurface : public common::PageSurface {
 public:
  // path: the host path of the file. The page the report lays out on: dots per inch and size.
  explicit CsvSurface(std::string path, int dpi = 300, double pageWidth = 2480, double pageHeight = 3508);
  ~CsvSurface() override;
  CsvSurface(const CsvSurface&) = delete;
  CsvSurface& operator=(const CsvSurface&) = delete;

  int dpi() const override { return dpi_; }
  double pageWidth() const override { return pageWidth_; }
  double pageHeight() const override { return pageHeight_; }
  void text(double x, double y, const std::string& text, const common::PageFont& font,
            common::TextAlign align) override;
  // Nothing is drawn: every character (byte) is taken as wide as the font's width, or half its
  // height without one.
  double textWidth(const std::string& text, const common::PageFont& font) const override;
  void line(double, double, double, double, const common::PagePen&) override {}
  bool picture(double, double, double, double, const std::string& file) override;
  void newPage() override;

  // While true, texts drawn are left out of the file.
  void setSuppressed(bool suppressed) { suppressed_ = suppressed; }
  bool suppressed() const { return suppressed_; }

  // Writes the last page and puts the file in place. False with errorText() naming the file and
  // the fault; then no file is left. Called once.
  bool finish();
  const std::string& errorText() const { return error_; }

 private:
  struct Cell {
    double y, x;
    int order;  // drawn order, for texts at one position
    std::string text;
  };
  void writePage();
  void fail(int code);

  std::string path_;
  std::string temporary_;
  int dpi_;
  double pageWidth_, pageHeight_;
  platform::File file_;
  uint64_t written_ = 0;
  std::vector<Cell> page_;
  bool suppressed_ = false;
  bool finished_ = false;
  std::string error_;
};

// The CSV form of a text a report printed (code page 874): a number with digits grouped by
// commas or with a decimal point as the plain number, any other text as UTF-8, quoted when it
// holds a comma, a quote or a line break.
std::string csvCell(const std::string& text);

}  // namespace reports
