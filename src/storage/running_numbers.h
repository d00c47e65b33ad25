// The running numbers of the nine transaction kinds (table CONSEC in CDRV1, record n for kind
// n, field CODE holding the next number as six digits). The table is opened exclusively for
// each call, so two workstations saving at once never get the same number.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "storage/table_access.h"

namespace storage {

class RunningNumbers {
 public:
  RunningNumbers(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui)
      : rt_(rt), access_(access), ui_(ui) {}

  // Mode 'R' reads the next number of counter n; 'W' takes it and advances the counter (after
  // 999999 comes 000000, a number like any other). Nothing when the table cannot be opened within
  // 10 seconds or has no record n; the operator has been told.
  std::optional<std::string> next(char mode, int n);

  // The nine counters as numbers, for the settings (a missing record reads as 0). Nothing when
  // the table cannot be opened within 10 seconds; the operator has not been told.
  std::optional<std::array<double, 9>> counters();
  // Writes the counters that differ between before and after as six digits (1000000 is 000000),
  // so that a counter another station advanced meanwhile, and the operator left alone, is not put
  // back. False when the table cannot be opened within 10 seconds; the operator has not been told.
  bool changeCounters(const std::array<double, 9>& before, const std::array<double, 9>& after);

 private:
  // Opens the table exclusively in a free work area, runs work on it, closes it and selects the
  // work area that was current again. False when it could not be opened within 10 seconds.
  bool withTable(const std::function<void(xbase::WorkArea&)>& work);

  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
};

}  // namespace storage
