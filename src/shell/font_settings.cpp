/*
 * Moves the six fonts between the font chooser and the CFONTn, CHEIGHTn and CWIDTHn globals.
 * `fontForChooser` divides the stored height by the ratio, `storeChosenFont` multiplies it back
 * and stores whole numbers as text, and `writeFontKeys` then copies the globals into the "Font"
 * keys.
 */
#include "shell/font_settings.h"

#include <cmath>

#include "common/config_number.h"
#include "common/globals.h"

namespace shell {

using xbase::Value;

namespace {

double ratio(xbase::Runtime& rt) {
  const Value* v = rt.vars().find("NFONTRATIO");
  // Falls back to 1 when NFONTRATIO is missing, not a number, or below 1.
  return v && v->type() == Value::Type::Number && v->asNumber() >= 1 ? v->asNumber() : 1.0;
}

// `llround` rounds halves away from zero: 13.5 gives "14", and -13.5 gives "-14".
std::string wholeText(double n) { return std::to_string(static_cast<long long>(std::llround(n))); }

}  // namespace

FontSpec fontForChooser(xbase::Runtime& rt, int n) {
  const std::string i = std::to_string(n);
  return {common::globalText(rt, "CFONT" + i), common::configNumber(common::globalText(rt, "CHEIGHT" + i)) / ratio(rt), common::configNumber(common::globalText(rt, "CWIDTH" + i))};
}

void storeChosenFont(xbase::Runtime& rt, int n, const FontSpec& chosen) {
  const std::string i = std::to_string(n);
  // Height 12 or -12 with ratio 1.5 is stored as "-18".
  rt.vars().declarePublic("CHEIGHT" + i) = Value::text(wholeText(-std::fabs(chosen.height) * ratio(rt)));
  rt.vars().declarePublic("CWIDTH" + i) = Value::text(wholeText(std::fabs(chosen.width)));
  rt.vars().declarePublic("CFONT" + i) = Value::text(chosen.face);
}

bool writeFontKeys(xbase::Runtime& rt, Configuration& config) {
  bool ok = true;
  for (int n = 1; n <= 6; ++n) {
    const std::string i = std::to_string(n);
    // The write comes first in the expression, so every key is written even after a failure, and
    // ok ends false if any write failed.
    ok = config.writeKey("Font", "Font" + i, common::globalText(rt, "CFONT" + i)) && ok;
    ok = config.writeKey("Font", "Width" + i, common::globalText(rt, "CWIDTH" + i)) && ok;
    ok = config.writeKey("Font", "Height" + i, common::globalText(rt, "CHEIGHT" + i)) && ok;
  }
  return ok;
}

}  // namespace shell
