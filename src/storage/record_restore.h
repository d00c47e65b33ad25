// Restore from the backup folder (CDRV3).
//
// Working records: all ten live tables are held exclusively (5 seconds each) before anything
// changes; when one cannot be had it is named and nothing is restored (restored day records
// would race bookings of those days). Each backup table of the set is checked first: a missing,
// damaged one, or one without the fields of its key, is named and skipped. The merge keeps every
// live record and adds each backup record (not marked) whose key the live table does not hold;
// for weighings a backup record whose key is held by a marked live record recalls it. An added
// record gets every field the backup and the live table share. The result replaces the live
// table through the table replacement; a table that gains nothing is not rewritten. Before any
// table is replaced, the earliest day restored is handed to lowerStart (the installation's
// recalculation start), so that the next closing covers the days brought back.
//
// Code tables: per file its question (default No), then the live table held exclusively and
// replaced by the backup's records, its indexes built anew.
#pragma once

#include <functional>
#include <string>

#include "common/operator_interface.h"
#include "storage/record_set.h"
#include "storage/set_run.h"
#include "storage/table_access.h"
#include "xbase/date.h"

namespace storage {

// Lowers the recalculation start to the day; throws with a text naming the file when it cannot.
using LowerStart = std::function<void(xbase::JulianDay day)>;

class RecordRestore {
 public:
  RecordRestore(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui, LowerStart lowerStart = {})
      : rt_(rt), access_(access), ui_(ui), lowerStart_(std::move(lowerStart)) {}

  // FGRESTORE(1): the set (validSetName) into the ten tables of CDRV2.
  SetRun records(const std::string& setName);
  // FGRESTORE(2): the five code tables of CDRV1 from their copies.
  SetRun codes();

  static constexpr int kOpenSeconds = 5;

 private:
  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
  LowerStart lowerStart_;
};

}  // namespace storage
