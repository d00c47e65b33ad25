/*
 * Caches each page font of a print job as a Qt font together with its metrics, measured on a 1x1
 * image set to the job's resolution. entry builds an Entry the first time a face, height, width
 * and style combination is asked for. It keeps the Entry in made_ for the object's lifetime. font,
 * textWidth and textReach all go through it.
 */
#include "ui/job_fonts.h"

#include <algorithm>
#include <cmath>

#include <QGlyphRun>
#include <QTextLayout>

#include "ui/font_map.h"

namespace ui {

JobFonts::JobFonts(int dpi) : device_(1, 1, QImage::Format_RGB32) {
  // Dots per inch over metres per inch gives dots per metre: 300 dpi gives 11811.
  device_.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  device_.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
}

const JobFonts::Entry& JobFonts::entry(const common::PageFont& f) const {
  const Key key{f.face, f.height, f.width, f.bold, f.italic, f.underline};
  auto found = made_.find(key);
  // Entries are held through unique_ptr, so references handed out earlier stay valid as made_
  // grows.
  if (found != made_.end()) return *found->second;
  QFont font(QString::fromStdString(hostFontFace(f.face)));
  // The height is in points; zero or a negative height falls back to 10.
  font.setPointSizeF(f.height > 0 ? f.height : 10);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  if (f.width > 0) {
    // The face's own average character width in points: device pixels times 72 over the device's
    // dpi.
    const double own = QFontMetricsF(font, &device_).averageCharWidth() * 72.0 / device_.logicalDpiX();
    // Stretch is a percentage of the face's own width: a configured 6 pt against an own 5 pt gives
    // 120. The result is clamped to Qt's range of 1 to 4000.
    if (own > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * f.width / own)), 1, 4000));
  }
  // The metrics are taken from the stretched font, so textWidth includes the stretch.
  auto made = std::make_unique<Entry>(Entry{font, QFontMetricsF(font, &device_)});
  return *made_.emplace(key, std::move(made)).first->second;
}

common::TextReach JobFonts::textReach(const common::PageFont& f) const {
  // Laid out as the painter lays out a text (its top at 0): the tallest stacks of Thai marks
  // over a tall consonant, the lowest under one, and a Latin capital and descender.
  QTextLayout layout(QString::fromUtf8("ป้ำ ฟิ้ ฝื่ ญู ฎุ ฐู ÉÅgjy"), font(f), &device_);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  // top starts at 0 and bottom at the line height, so the reach never falls short of the line
  // itself. Glyph boxes above the layout's top make top negative.
  double top = 0, bottom = line.height();
  for (const QGlyphRun& run : line.glyphRuns()) {
    const QRectF box = run.boundingRect();
    top = std::min(top, box.top());
    bottom = std::max(bottom, box.bottom());
  }
  // Negating top turns the rise above the drawing top into a non-negative extent.
  return {-top, bottom};
}

}  // namespace ui
