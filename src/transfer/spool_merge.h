// The client's merge of a pull: the records of a complete spool written into its tables. A spool
// without its last "<< COMPLETED >>" merges nothing ("incomplete": the same request again makes a
// whole one), and so does one whose frames do not all read as records of the request: every
// frame is read before the first write.
//
// Each record is found by its key (the date index of its table: a weighing's day and time weighed
// in and ticket, a document's day, time and ticket, a day record's day and merchant) and written
// whole under its record lock, recalled when it is marked; or appended with every field under the
// table's lock, so stations that book the same merchant's days meanwhile never make two records
// of one key. Only the frame's fields are written: the others keep their values. Every write is
// made inside the booking hold of the closing lock (a closing waits for it, and it waits for a
// closing), deferred, and synced when the table is done.
//
// One merge runs at a time in an installation (merge.run in the transaction folder). The run is
// recorded before its first write; a merge that finds an earlier one stopped first mends the
// tables that one wrote: the records it appended and never filled are marked, and each index is
// checked against its table and made to hold the keys of its records (an append or a rewrite
// stopped between the table and an index, an index whose writes a power cut kept while the
// table's were lost). Before the first write the station's CLASTAC and the
// installation's recalculation start are lowered to the earliest day in the spool, and a
// recalculation marked pending (CNEEDCALC): a merge stopped half-way leaves its days to the next
// closing. The operator is told the merge's progress, record by record.
#pragma once

#include <string>

#include "accounts/status_booking.h"
#include "storage/run_record.h"
#include "xbase/date.h"

namespace transfer {

struct MergeResult {
  enum class Outcome {
    Merged,      // every record of the spool is in the tables
    Incomplete,  // the spool lacks "<< COMPLETED >>": nothing merged
    Unreadable,  // the spool is missing or damaged: nothing merged
    Cancelled,   // a wait was given up: records merged before stay merged
    Failed       // a table, lock or write failed: records merged before stay merged
  };
  Outcome outcome = Outcome::Failed;
  int records = 0;   // records written
  int appended = 0;  // of them, new ones
  xbase::JulianDay earliest = xbase::kEmptyDate;
  std::string fault;  // code page 874, naming the file: what stopped the merge
};

// Merges the spool at spoolPath into the tables of the transaction folder CDRV2, whose host path
// is folder. waitMerge is told while another merge runs (false gives up).
MergeResult mergeSpool(accounts::BookingContext& c, const std::string& folder, const std::string& spoolPath,
                       const storage::RunRecord::Wait& waitMerge);

}  // namespace transfer
