// The one way a maintenance run (rebuild, deletion, purge, restores) replaces a table and its
// indexes while other stations may be waiting for them:
//   1. the new records go into a new file beside the table under a temporary name; it is synced,
//      opened again, checked (structure, record count, every record as written, the record
//      checks of table_check.h) and held exclusively;
//   2. each index is built from it under a temporary name and verified;
//   3. the old index files are removed, the new table is renamed over the old one, then each
//      index into place; both tables are released.
// The old table is held exclusively throughout and never written. Whatever stops the run, the
// folder holds the old table with all, some or none of its indexes, or the new table with some of
// its indexes absent (opening builds a missing index); never an index of the other table. Files of
// an interrupted run are removed by the next replacement of the same table. A station whose open of
// the table was granted only after the rename finds the path names another file and opens again
// (dbf_table.h), so none keeps working on the replaced file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/work_area.h"

namespace storage {

struct ReplacedIndex {
  std::string path;        // host path of the index file
  std::string expression;  // its key
};

// Takes one whole record of the held table's layout (deletion flag first).
using RecordSink = std::function<void(std::string_view record)>;
// Writes the new table's records, in their order, reading what it needs from the held table.
using RecordSource = std::function<void(xbase::DbfTable& held, const RecordSink& write)>;

struct Replacement {
  bool done = false;
  bool rewritten = false;  // the table file was replaced, not only its indexes
  uint32_t records = 0;    // the table's records afterwards
  std::string fault;       // when not done: the file and what went wrong
};

// held: the table open exclusively in its work area (its orders are dropped). source: the new
// records; empty when the table keeps its own and only its indexes are built anew (each renamed
// over the old one). Takes a free work area of the same workspace for the new table. Never
// throws for a failure of the files: a failed, full or refused write, sync or rename gives the
// fault, the old table as it was when nothing had been renamed yet, and the new files removed.
// The held area is closed on return.
Replacement replaceTable(xbase::WorkArea& held, const RecordSource& source, const std::vector<ReplacedIndex>& indexes);

// Removes the files an interrupted replacement (or index build) of the table left beside it and
// its indexes. The caller holds the table exclusively, so no run of another station is under way.
void removeReplacementLeftovers(const std::string& tablePath, const std::vector<ReplacedIndex>& indexes);

}  // namespace storage
