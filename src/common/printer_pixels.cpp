/*
 * Converts sizes in 180 dpi printer pixels to points: 20 pixels × 72 / 180 = 8 points.
 */
#include "common/printer_pixels.h"

#include <cmath>

namespace common {

namespace {
constexpr double kDefinitionPrinterDpi = 180.0;
constexpr double kPointsPerInch = 72.0;
}  // namespace

double printerPixelsToPoints(double pixels) { return std::fabs(pixels) * kPointsPerInch / kDefinitionPrinterDpi; }

}  // namespace common
