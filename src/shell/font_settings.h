// The six fonts of reports and tickets as the font chooser sees them: stored face, height and
// width globals (CFONTn, CHEIGHTn, CWIDTHn), heights scaled by NFONTRATIO, and the eighteen
// "Font" keys written back in order.
#pragma once

#include <string>

#include "shell/config.h"
#include "xbase/runtime.h"

namespace shell {

struct FontSpec {
  std::string face;
  double height = 0;  // negative: character height
  double width = 0;
};

// Font n (1..6) as the chooser is preset: the stored height divided by NFONTRATIO.
FontSpec fontForChooser(xbase::Runtime& rt, int n);
// Stores a chosen font n: height "-" + |height| * NFONTRATIO, width |width|, the face.
void storeChosenFont(xbase::Runtime& rt, int n, const FontSpec& chosen);
// Writes Font1, Width1, Height1 ... Font6, Width6, Height6 of the section "Font".
bool writeFontKeys(xbase::Runtime& rt, Configuration& config);

}  // namespace shell
