// FGINDEX: the file maintenance dialog. Four groups to tick (all ticked at first), a status line
// and a meter, Start and Cancel. Start runs the rebuild of the ticked groups (FGINDEX2): the
// status line names the table under way, the meter moves table by table, a table missing or in
// use is told by the rebuild and the run goes on; the dialog closes itself at the end. During the
// run Cancel (Escape, the close box) stops it after the table under way. Every table is closed
// before and after.
#pragma once

#include "ui/screen_context.h"

namespace storage::screens {

void FGINDEX(ui::ScreenContext& c);

}  // namespace storage::screens
