// Finds the record of a key in a shared table, or creates it. The seek is made again under the
// table's lock before the append, so two stations that both missed the record never create two
// records of one key; the new record gets its fields (fill) and is committed before the lock is
// released, so no other station ever finds it half written.
#pragma once

#include <functional>
#include <string>

#include "storage/table_access.h"
#include "xbase/work_area.h"

namespace storage {

enum class FoundOrAppended { Found, Appended, Failed };

// area must be the runtime's current work area, ordered by the key. fill writes the new record's
// fields; commit writes it (true when written). On Found and Appended the record is current.
// Failed: the table lock or the append could not be had, or the commit failed (the operator let
// the failure pass).
FoundOrAppended findOrAppend(TableAccess& access, xbase::WorkArea& area, const std::string& key,
                             const std::function<void()>& fill, const std::function<bool()>& commit);

}  // namespace storage
