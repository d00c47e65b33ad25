// The transaction screens: the six weighing screens (TRKPROC1 .. TRKPROC6) and the three document
// screens (deposits MNPROC1, withdrawals MNPROC2, stock adjustments STKPROC) are one design drawn
// from the family table and the screen layout of the kind. It shows one record at a time, moves,
// searches, marks for deletion, prints, and runs the steps of an entry: a first weighing, a
// second weighing and a correction with the scale reading and the calculation; a new document
// and a document's correction.
#pragma once

#include "weighing/screens/weighing_context.h"

namespace weighing::screens {

// Opens the screen of kind 1..9 and returns when it is closed (every table closed then). Nothing
// when a table cannot be opened (OPEN has told the operator).
void transactionScreen(WeighingContext& c, int kind);

}  // namespace weighing::screens
