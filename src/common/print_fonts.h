// The three fonts and three pens that reports and printed lists take from the configuration:
// font n has the face CFONTn, the width VAL(CWIDTHn) x CPRNFAC and the height VAL(CHEIGHTn) x
// CPRNFAC, pen n the width VAL(CPENn). Sizes and widths are pixels of the 180 dpi printers the
// definitions were made for, whatever the surface: the default height -10 x 2.0 is 20 pixels,
// 8 points.
#pragma once

#include "common/page_surface.h"
#include "xbase/runtime.h"

namespace common {

struct PrintFonts {
  PageFont fonts[3];
  PagePen pens[3];  // widths in dots of the surface
};

PrintFonts printFonts(xbase::Runtime& rt, int surfaceDpi);

}  // namespace common
