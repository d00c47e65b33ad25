#include "common/printer_pixels.h"

#include <gtest/gtest.h>

namespace {

// Sizes of definitions are pixels of a 180 dpi printer: the report default -10 with the factor
// 2.0, a ticket height of 30, a pen of 6.
TEST(PrinterPixels, AreLengthsOfA180DpiPrinter) {
  struct Case {
    double pixels, points;
  } cases[] = {{-10 * 2.0, 8}, {30, 12}, {6, 2.4}, {0, 0}, {180, 72}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(common::printerPixelsToPoints(c.pixels), c.points) << c.pixels;
}

}  // namespace
