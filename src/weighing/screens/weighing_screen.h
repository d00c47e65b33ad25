// TRKPROC1 .. TRKPROC6: the weighing screen of a kind, one design drawn from the family table and
// the screen layout. It shows one ticket at a time, moves, searches, marks for deletion, prints,
// and runs the steps of a first weighing, a second weighing and a correction with the scale
// reading, the calculation and the save of the weighing core.
#pragma once

#include "weighing/screens/weighing_context.h"

namespace weighing::screens {

// Opens the screen of kind 1..6 and returns when it is closed (every table closed then). Nothing
// when a table cannot be opened (OPEN has told the operator).
void TRKPROC(WeighingContext& c, int kind);

}  // namespace weighing::screens
