// A page surface that draws everything on two others at once, so one run of a report gives two
// outputs (a PDF file and a spreadsheet file). The first surface lays out the page: its dots per
// inch, its page size and its text widths are the tee's; the second takes the same positions.
#pragma once

#include "common/page_surface.h"

namespace common {

class PageTee : public PageSurface {
 public:
  PageTee(PageSurface& first, PageSurface& second) : first_(first), second_(second) {}

  int dpi() const override { return first_.dpi(); }
  double pageWidth() const override { return first_.pageWidth(); }
  double pageHeight() const override { return first_.pageHeight(); }
  void text(double x, double y, const std::string& text, const PageFont& font, TextAlign align) override;
  double textWidth(const std::string& text, const PageFont& font) const override {
    return first_.textWidth(text, font);
  }
  TextReach textReach(const PageFont& font) const override { return first_.textReach(font); }
  void line(double x1, double y1, double x2, double y2, const PagePen& pen) override;
  // Whether the first could draw the picture.
  bool picture(double x, double y, double width, double height, const std::string& file) override;
  void newPage() override;

 private:
  PageSurface& first_;
  PageSurface& second_;
};

}  // namespace common
