// Paints a print job's drawings on a paint device (a printer, its preview, a PDF writer) as
// they come, in the job's dots scaled to the device's resolution. Texts are laid out and drawn
// run by run, so that what each text says and how many glyph runs it wrote are known (the PDF
// marks them).
#pragma once

#include <QPainter>
#include <QString>
#include <vector>

#include "common/page_surface.h"
#include "ui/job_fonts.h"
#include "ui/pdf_file.h"

class QPagedPaintDevice;

namespace ui {

class PagePainter {
 public:
  // dpi: the job's dots per inch; pageWidth: the printable width in those dots.
  PagePainter(const JobFonts& fonts, int dpi, double pageWidth) : fonts_(fonts), dpi_(dpi), pageWidth_(pageWidth) {}
  // Begins painting on device; false when it cannot be painted on.
  bool begin(QPagedPaintDevice& device);
  bool isActive() const { return painter_.isActive(); }
  // Texts drawn as text rather than as glyph runs: a recording device (the preview's pages)
  // keeps a glyph run as its outlines, some hundred times the memory and time of the text.
  void drawTextsAsText(bool on) { asText_ = on; }
  QPainter& painter() { return painter_; }

  void text(double x, double y, const QString& text, const common::PageFont& font, common::TextAlign align);
  void line(double x1, double y1, double x2, double y2, const common::PagePen& pen);
  void picture(double x, double y, double x2, double y2, const QString& file);
  // The texts drawn since the last call, in drawing order.
  std::vector<PdfText> takeTexts();

 private:
  const JobFonts& fonts_;
  int dpi_;
  double pageWidth_;
  QPaintDevice* device_ = nullptr;
  QPainter painter_;
  std::vector<PdfText> texts_;
  bool asText_ = false;
};

}  // namespace ui
