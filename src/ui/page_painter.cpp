/*
 * Draws a print job's texts, lines and images through one QPainter, in job dots scaled to the
 * device. begin must succeed first, because it records the device that text lays out on. In
 * glyph-run mode, each text's string and run count are queued for takeTexts.
 */
#include "ui/page_painter.h"

#include <QGlyphRun>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QTextLayout>

namespace ui {

bool PagePainter::begin(QPagedPaintDevice& device) {
  if (!painter_.begin(&device)) return false;
  device_ = &device;
  // Our dots are the printer's pixels at dpi_; a preview printer may have another resolution.
  const auto* printer = dynamic_cast<const QPrinter*>(&device);
  // A 300 dpi job on a 1200 dpi printer scales by 4. A device that is not a QPrinter is scaled by
  // its logical dpi.
  const double scale = (printer ? printer->resolution() : device.logicalDpiX()) / static_cast<double>(dpi_);
  painter_.scale(scale, scale);
  return true;
}

void PagePainter::text(double x, double y, const QString& text, const common::PageFont& font, common::TextAlign align) {
  // The glyphs are those drawText would draw.
  QTextLayout layout(text, fonts_.font(font), device_);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // Four printable widths give the single unwrapped line room for any text on the page.
  line.setLineWidth(pageWidth_ * 4);
  layout.endLayout();
  const double width = line.naturalTextWidth();
  // Center and Right shift the text by its laid-out width: a 100-dot text centred at x 500 starts
  // at 450.
  const double left = align == common::TextAlign::Center ? x - width / 2 : align == common::TextAlign::Right ? x - width : x;
  if (asText_) {
    painter_.setFont(fonts_.font(font));
    // drawText places the baseline, so adding the ascent puts the text's top at y, as the glyph
    // runs have it.
    painter_.drawText(QPointF(left, y + line.ascent()), text);
    return;
  }
  const QList<QGlyphRun> runs = line.glyphRuns();
  // Glyph positions inside a run already include the baseline, so each run goes at the line's
  // top-left point.
  for (const QGlyphRun& run : runs) painter_.drawGlyphRun(QPointF(left, y), run);
  // Only glyph-run mode records texts. A text that produced no runs is recorded with 0, and the
  // PDF marking skips it.
  texts_.push_back({text, static_cast<int>(runs.size())});
}

void PagePainter::line(double x1, double y1, double x2, double y2, const common::PagePen& pen) {
  // rgb holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  QPen drawn(QColor((pen.rgb >> 16) & 0xFF, (pen.rgb >> 8) & 0xFF, pen.rgb & 0xFF));
  drawn.setWidthF(pen.width);
  painter_.setPen(drawn);
  painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  // The pen is reset so that later drawing does not inherit this line's colour and width.
  painter_.setPen(QPen());
}

void PagePainter::picture(double x, double y, double x2, double y2, const QString& file) {
  QImage image(file);
  // A file that cannot be read draws nothing. A readable image is stretched to fill the rectangle.
  if (!image.isNull()) painter_.drawImage(QRectF(x, y, x2 - x, y2 - y), image);
}

std::vector<PdfText> PagePainter::takeTexts() {
  std::vector<PdfText> taken;
  // Swapping leaves texts_ empty for the next page.
  taken.swap(texts_);
  return taken;
}

}  // namespace ui
