/*
 * Builds the three report fonts and pens from the runtime's globals: font sizes become points, and
 * pen widths become dots of the given surface.
 */
#include "common/print_fonts.h"

#include <cmath>
#include <string>

#include "common/config_number.h"
#include "common/globals.h"
#include "common/printer_pixels.h"
#include "common/trim.h"

namespace common {

PrintFonts printFonts(xbase::Runtime& rt, int surfaceDpi) {
  PrintFonts r;
  const double factor = globalNumber(rt, "CPRNFAC", 2.0);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    PageFont& f = r.fonts[i];
    f.face = trimmedRight(globalText(rt, "CFONT" + n, "EucrosiaUPC"));
    f.height = printerPixelsToPoints(configNumber(globalText(rt, "CHEIGHT" + n, "-10")) * factor);
    f.width = printerPixelsToPoints(configNumber(globalText(rt, "CWIDTH" + n, "0")) * factor);
    // The conversion drops the sign, so only a zero size lands here; it becomes 8 points.
    if (f.height <= 0) f.height = 8;
    const double pen = configNumber(globalText(rt, "CPEN" + n, i == 0 ? "1" : i == 1 ? "3" : "6"));
    // Pens are not scaled by CPRNFAC: pen 3's default of 6 pixels is 2.4 points, which is 10 dots
    // at 300 dpi, and a pen is never thinner than one dot.
    r.pens[i].width = std::max(1.0, printerPixelsToPoints(pen) * surfaceDpi / 72.0);
  }
  return r;
}

}  // namespace common
