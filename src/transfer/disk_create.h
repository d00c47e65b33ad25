// The server's writing of a diskette (DISKCREA): one merchant's records of a date range copied
// into the ten tables of drive A, each with all the fields of its source table and without an
// index: the weighings by the day and time weighed in and the ticket, the documents by day, time
// and ticket, the day records by day; records marked as deleted and other merchants' (the codes
// compared whole) are left out. The ten files of an older diskette are removed first, so that a
// diskette never mixes two writings. Each file is made under a temporary name, synced and
// renamed; a file that cannot be written (a full or write-protected medium) is named with the
// reason, leaves nothing of itself behind, and no later file is written.
#pragma once

#include <string>

#include "storage/table_access.h"
#include "transfer/disk_files.h"
#include "xbase/date.h"
#include "xbase/runtime.h"

namespace transfer {

DiskRun DISKCREA(storage::TableAccess& access, xbase::Runtime& rt, const platform::PathMap& drives,
                 const std::string& code, xbase::JulianDay first, xbase::JulianDay last,
                 const DiskProgress& progress = {});

}  // namespace transfer
