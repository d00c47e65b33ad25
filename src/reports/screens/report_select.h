// REPSELECT: the dialog in which the operator chooses a report from the report code table
// (open under "Replist", current): its code and name in a browse, deletion-marked rows in red
// and choosable, the first and last row, and a search over code and name.
#pragma once

#include "ui/screen_context.h"

namespace reports::screens {

// True when the operator chose a row (OK, a double click on the row, or Enter anywhere in the
// dialog), with Replist on it; false when the dialog was closed otherwise.
bool REPSELECT(ui::ScreenContext& c);

}  // namespace reports::screens
