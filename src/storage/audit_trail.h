// AUDITADD: one entry of the audit trail when a saved transaction is changed. The table is the
// work area under the alias "AUDIT" (opened by the transaction screens); an entry is written only
// when the old and the new value differ.
#pragma once

#include <string>

#include "storage/table_access.h"

namespace storage {

// The audit switch "Misc"/"Audit" (CAUDITR): on when it holds "Y" in either case.
bool auditSwitchOn(xbase::Runtime& rt);

// key: the kind digit, "-" and the ticket (1-000123); oldValue and newValue are expression texts
// evaluated in the current work area; kinds is the nine-character mask of the kinds the field
// belongs to ("12345 789"). The two values are compared as whole texts, trailing blanks aside.
// The entry takes the clock's date and time and CUSER, and is written
// at once under its append lock; the current work area stays current.
void AUDITADD(xbase::Runtime& rt, TableAccess& access, const std::string& key, const std::string& oldValue,
              const std::string& newValue, const std::string& description, const std::string& kinds);

}  // namespace storage
