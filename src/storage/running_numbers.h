// The running numbers of the nine transaction kinds (table CONSEC in CDRV1, record n for kind
// n, field CODE holding the next number as six digits). The table is opened exclusively for
// each call, so two workstations saving at once never get the same number.
#pragma once

#include <optional>
#include <string>

#include "storage/table_access.h"

namespace storage {

class RunningNumbers {
 public:
  RunningNumbers(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui)
      : rt_(rt), access_(access), ui_(ui) {}

  // Mode 'R' reads the next number of counter n; 'W' takes it and advances the counter (after
  // 999999 comes 000000). Nothing when the table cannot be opened within 10 seconds or has no
  // record n; the operator has been told.
  std::optional<std::string> next(char mode, int n);

  // CONSEC(mode, n) as stored expressions call it: "000000" when no number could be had.
  std::string CONSEC(const std::string& mode, int n);

 private:
  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
};

}  // namespace storage
