// What tickets and reports draw on: a page of a print job (a printer, its preview, a PDF file,
// or a recording in tests). Positions and sizes are in the surface's dots (dpi() per inch) from
// the top left corner of the printable page. Texts are code page 874.
#pragma once

#include <string>

namespace common {

struct PageFont {
  std::string face;    // as configured ("EucrosiaUPC", "Tahoma", ...)
  double height = 10;  // character height in points
  double width = 0;    // average character width in points, 0 for the face's own
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

enum class TextAlign { Left, Center, Right };

// How far a line of text in a font reaches around the y it is drawn at (its top): above, up from
// y (0 when every mark stays below it), and below, down from y; the font's stacked Thai marks
// (a tone mark over an upper vowel, a lower vowel) included.
struct TextReach {
  double above = 0;
  double below = 0;
};

struct PagePen {
  double width = 1;  // in dots
  int rgb = 0;       // 0xRRGGBB
};

class PageSurface {
 public:
  virtual ~PageSurface() = default;
  virtual int dpi() const = 0;
  // The printable page in dots.
  virtual double pageWidth() const = 0;
  virtual double pageHeight() const = 0;
  // Text whose top is at y; x is its left edge, centre or right edge as align says.
  virtual void text(double x, double y, const std::string& text, const PageFont& font, TextAlign align) = 0;
  // The width in dots the text takes in the font.
  virtual double textWidth(const std::string& text, const PageFont& font) const = 0;
  // The reach of a line of text in the font; surfaces without a face's metrics take 1.2 times
  // the character height below the top.
  virtual TextReach textReach(const PageFont& font) const { return {0, font.height * dpi() / 72.0 * 1.2}; }
  virtual void line(double x1, double y1, double x2, double y2, const PagePen& pen) = 0;
  // A picture file scaled into the rectangle; false when it cannot be read (nothing drawn).
  virtual bool picture(double x, double y, double width, double height, const std::string& file) = 0;
  // Ends the page and starts the next one.
  virtual void newPage() = 0;
};

// Draws a right-aligned or centred text whole: one that would start left of the printable page
// starts at its left edge instead.
inline void textWithinPage(PageSurface& page, double x, double y, const std::string& text, const PageFont& font,
                           TextAlign align) {
  const double width = align == TextAlign::Left ? 0 : page.textWidth(text, font);
  const double start = align == TextAlign::Right ? x - width : align == TextAlign::Center ? x - width / 2 : x;
  if (start < 0) page.text(0, y, text, font, TextAlign::Left);
  else page.text(x, y, text, font, align);
}

}  // namespace common
