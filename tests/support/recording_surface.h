// A page surface that records what is drawn on it, page by page, for tests of tickets and
// reports.
#pragma once

#include <string>
#include <vector>

#include "common/page_surface.h"

namespace testsupport {

class RecordingSurface : public common::PageSurface {
 public:
  struct Drawn {
    int page;
    std::string kind;  // "text", "line", "picture"
    double x, y, x2, y2;
    std::string text;  // the text, or the picture file
    common::PageFont font;
    common::TextAlign align = common::TextAlign::Left;
  };
  int dpi() const override { return 300; }
  double pageWidth() const override { return 2480; }
  double pageHeight() const override { return 3508; }
  void text(double x, double y, const std::string& t, const common::PageFont& f, common::TextAlign a) override {
    drawn.push_back({page, "text", x, y, 0, 0, t, f, a});
  }
  // Every character (byte) is as wide as the font's width, or half its height without one.
  double textWidth(const std::string& t, const common::PageFont& f) const override {
    return static_cast<double>(t.size()) * (f.width > 0 ? f.width : f.height / 2) * dpi() / 72.0;
  }
  void line(double x1, double y1, double x2, double y2, const common::PagePen&) override {
    drawn.push_back({page, "line", x1, y1, x2, y2, {}, {}, {}});
  }
  bool picture(double x, double y, double w, double h, const std::string& file) override {
    drawn.push_back({page, "picture", x, y, x + w, y + h, file, {}, {}});
    return true;
  }
  void newPage() override { ++page; }

  int page = 1;
  std::vector<Drawn> drawn;
};

}  // namespace testsupport
