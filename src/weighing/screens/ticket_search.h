// PROCMOVE 5: the dialog that lists the weighing tickets (in the screen's order) with a text
// search; the ticket selected in it stays the current record however it is closed.
#pragma once

#include "weighing/screens/weighing_context.h"

namespace weighing::screens {

void searchTickets(WeighingContext& c);

}  // namespace weighing::screens
