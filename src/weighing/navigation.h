// Moving through the transaction table of a screen (PROCMOVE modes 1-4) and the reversible
// deletion mark with its booking (PDELETE), shared by the nine transaction screens: the table is
// the work area "WDATA".
#pragma once

#include "accounts/status_booking.h"

namespace weighing {

// 1 next (the last record stays), 2 previous (the first stays), 3 last, 4 first.
void PROCMOVE(xbase::Runtime& rt, int mode);

// Toggles the mark of the current record of kind 1..9 after the operator confirmed, and takes a
// completed transaction out of its day record (or books it again). A completed transaction
// before the lock date CLOCKAC is refused. The mark is read again under the record lock: when
// another workstation changed it since the question, nothing is done and the operator is told.
// True when the mark changed.
bool PDELETE(accounts::BookingContext& c, int kind);

}  // namespace weighing
