// PROCDISP without a window: the current record of WDATA copied into the screen variables of its
// kind (CTICKET, CTRUCK, CCOMPANY, CCOMNAME ... CSCALE), the names through the code tables, the
// computed values (WEIGHCALC) and the merchant's balance (SHOWSTAT), and the status text.
#pragma once

#include <string>

#include "weighing/calculation.h"
#include "xbase/runtime.h"

namespace weighing {

// CSTAT: "สั่งลบ", "ชั่งเสร็จแล้ว" or "รอชั่งออก" (code page 874).
std::string statusText(xbase::WorkArea& wdata);

// Fills the screen variables of kind 1..6 from the current record (empty values at the end of
// the table). The code tables COMPANY, FARMER and PRODUCT, when open, are positioned on the
// record's codes; kind 3 names the seller from COMPANY too and leaves it on the buyer. The
// merchant's balance it showed.
Balance showRecord(xbase::Runtime& rt, int kind);

}  // namespace weighing
