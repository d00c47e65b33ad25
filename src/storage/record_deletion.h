// Deletion of the working records of a date range: for each of the ten tables in turn, its
// question (default No; No leaves that table alone), the table held exclusively (5 seconds), and
// the table written anew without the records of the range through the table replacement
// (table_replacement.h), its indexes built from it. Records are selected by their date alone,
// whatever their state; records outside the range stay as they are, marks included, so a
// cancelled record outside the range can still be recalled. A table without records in the range
// is not rewritten. A Cancel between tables starts no further one.
#pragma once

#include "common/operator_interface.h"
#include "storage/record_set.h"
#include "storage/set_run.h"
#include "storage/table_access.h"
#include "xbase/date.h"

namespace storage {

class RecordDeletion {
 public:
  RecordDeletion(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui)
      : rt_(rt), access_(access), ui_(ui) {}

  // The ten tables of the transaction folder (CDRV2), digits 1 to 9 then 0.
  SetRun FGDELETE(xbase::JulianDay first, xbase::JulianDay last);
  // One table; records counts those removed.
  TableRun DELLOOP(const SetTable& table, xbase::JulianDay first, xbase::JulianDay last);

  static constexpr int kOpenSeconds = 5;

 private:
  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
};

}  // namespace storage
