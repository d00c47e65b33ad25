/*
 * Passes every drawing call and page break to both surfaces, first then second, with the same
 * arguments; size and measuring questions go to the first alone.
 */
#include "common/page_tee.h"

namespace common {

void PageTee::text(double x, double y, const std::string& text, const PageFont& font, TextAlign align) {
  first_.text(x, y, text, font, align);
  second_.text(x, y, text, font, align);
}

void PageTee::line(double x1, double y1, double x2, double y2, const PagePen& pen) {
  first_.line(x1, y1, x2, y2, pen);
  second_.line(x1, y1, x2, y2, pen);
}

bool PageTee::picture(double x, double y, double width, double height, const std::string& file) {
  // The second surface draws too, but only the first one's result is returned.
  const bool drawn = first_.picture(x, y, width, height, file);
  second_.picture(x, y, width, height, file);
  return drawn;
}

void PageTee::newPage() {
  first_.newPage();
  second_.newPage();
}

}  // namespace common
