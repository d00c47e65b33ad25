// The tables a weighing screen of a kind works on, opened shared in the screen's order: its
// code tables, the day records, the audit trail, and the weighing table under WDATA with its
// three orders (built when missing), order 2 controlling, the relations to the code tables, and
// the last ticket current. False when one cannot be opened (OPEN has told the operator).
#pragma once

#include "storage/table_access.h"

namespace weighing {

bool openWeighingTables(xbase::Runtime& rt, storage::TableAccess& access, int kind);

}  // namespace weighing
