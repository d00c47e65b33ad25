// PROCMOVE 5 and 6: the dialog that lists the records of the screen's transaction table
// ("WDATA", in its current order) — weighing tickets (5) or money and stock documents (6) — with
// a text search; the record selected in it stays the current record however it is closed.
#pragma once

#include "ui/screen_context.h"

namespace weighing::screens {

// mode 5: weighing tickets; 6: money and stock documents (the merchant's name through the
// relation to "COMPANY"). Any other mode does nothing.
void searchRecords(ui::ScreenContext& screen, int mode);

}  // namespace weighing::screens
