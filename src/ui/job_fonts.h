// The Qt fonts of a print job. Making a font and measuring it costs far more than drawing a
// text with it, and a report draws thousands of texts in its three fonts: each page font is
// made, and its metrics taken, once per job.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <map>
#include <memory>
#include <tuple>

#include "common/page_surface.h"

namespace ui {

class JobFonts {
 public:
  // dpi: the dots per inch of the job, in which textWidth() measures.
  explicit JobFonts(int dpi);
  // The face and height as configured; a configured width (the average character width, in
  // points) stretches or narrows the face to it.
  const QFont& font(const common::PageFont& f) const { return entry(f).font; }
  // The width in the job's dots that text takes in the font.
  double textWidth(const QString& text, const common::PageFont& f) const {
    return entry(f).metrics.horizontalAdvance(text);
  }
  // The reach of a line in the font, in the job's dots, from the top a text is drawn at.
  common::TextReach textReach(const common::PageFont& f) const;

 private:
  struct Entry {
    QFont font;
    QFontMetricsF metrics;
  };
  using Key = std::tuple<std::string, double, double, bool, bool, bool>;
  const Entry& entry(const common::PageFont& f) const;

  QImage device_;  // a device of the job's resolution to measure on before there is a printer
  mutable std::map<Key, std::unique_ptr<Entry>> made_;
};

}  // namespace ui
