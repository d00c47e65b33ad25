// The tables a transaction screen of a kind works on, opened shared in the screen's order: its
// code tables, the day records, the audit trail, and the transaction table under WDATA — a
// weighing table with its three orders (built when missing), order 2 controlling; a document
// table in date, time and number order — the relations to the code tables, and the last record
// current. False when one cannot be opened (OPEN has told the operator).
#pragma once

#include "storage/table_access.h"

namespace weighing {

bool openTransactionTables(xbase::Runtime& rt, storage::TableAccess& access, int kind);

}  // namespace weighing
