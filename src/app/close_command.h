// yardscale-tool close --config INI [--to DD/MM/YYYY] [--terms-changed]: the period closing without
// a window, from the first day not closed yet (the installation's recalculation start or the
// station's Date/Active, the earlier) to the given day (today's business day unless given); a span
// over 60 days runs as successive closings (accounts::closeInSpans). Progress on stderr (one line
// that updates itself on a terminal, else a line per step), each closing's summary on stdout (the
// operator's text of the closing, in UTF-8). Exit 0 done, 1 failed, 2 when the period cannot be
// closed (the first day not known: the recalculation start damaged, or Date/Active missing or not a
// date while there are day records; --to malformed, before Active or past today's business day) or
// when this station's closing terms differ from those the last closing recorded and --terms-changed
// was not given (both named).
#pragma once

#include <string>
#include <vector>

namespace app {

int closeCommand(const std::vector<std::string>& args);

}  // namespace app
