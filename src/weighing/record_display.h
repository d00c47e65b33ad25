// PROCDISP without a window: the current record of WDATA copied into the screen variables of its
// kind (CTICKET, CTRUCK, CCOMPANY, CCOMNAME ... CSCALE; a document's CDATE, CTIME, CAMOUNT), the
// names through the code tables, the computed values of a weighing (WEIGHCALC), the merchant's
// balance (SHOWSTAT) and the status text.
#pragma once

#include <string>

#include "weighing/calculation.h"
#include "weighing/family.h"
#include "xbase/runtime.h"

namespace weighing {

// CSTAT: "สั่งลบ", then for a weighing "ชั่งเสร็จแล้ว" or "รอชั่งออก", for a document "ปกติ"
// (code page 874).
std::string statusText(xbase::WorkArea& wdata, int kind);

// Fills the screen variables of kind 1..9 from the current record (empty values at the end of
// the table; a document's CDATE, CTIME and CAMOUNT too). The code tables COMPANY, FARMER and PRODUCT, when open, are positioned on the
// record's codes; kind 3 names the seller from COMPANY too and leaves it on the buyer. The
// merchant's balance it showed.
Balance showRecord(xbase::Runtime& rt, int kind);

// The inverse for a save: the kind's written fields from the screen variables (C + field name;
// STAT the given state, STAFF the user CUSER, TRUCK in capitals). Variables that do not exist
// leave their fields as they are.
void storeRecord(xbase::Runtime& rt, xbase::WorkArea& wdata, const Family& f, const std::string& state);

// What storeRecord would cut: the first code it writes (merchant, farmer, product, truck) whose
// screen variable is longer than its field, as the operator's message "รหัสยาวเกิน N ตัวอักษร !"
// naming the field (code page 874); empty when every code fits. A code cut short would book the
// weighing to another merchant or product.
std::string codeTooLong(xbase::Runtime& rt, xbase::WorkArea& wdata, const Family& f);

}  // namespace weighing
