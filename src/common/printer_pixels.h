// Ticket forms and report definitions size their fonts and pens in pixels of the 180 dpi
// printers they were made for. Those sizes keep their length on any device: a report font of
// height -10 with the print factor 2.0 is 20 pixels, 8 points, on a 300 dpi PDF as on a
// 600 dpi laser printer.
#pragma once

namespace common {

// The length in points of a size in those pixels. The sign is dropped: a negative font height
// is the character height, its length the same.
double printerPixelsToPoints(double pixels);

}  // namespace common
