// What a period closing reads, checked before its first write: the record of the last run in
// closing.lck against the day records (a damaged record would widen the period to days the yard
// never had), and every table the run reads with each of its open indexes (results computed from
// a damaged table or a faulty index would be stored as if sound).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/closing_lock.h"
#include "xbase/work_area.h"

namespace accounts {

// The first and last day of the day records (blank dates aside), read in natural order; both
// empty when there is none.
struct DayRange {
  xbase::JulianDay earliest = xbase::kEmptyDate, latest = xbase::kEmptyDate;
};
DayRange dayRange(xbase::WorkArea& status);

// What is wrong with a run recorded as running (interrupted) for a closing asked for first..last
// (code page 874), empty when nothing: its days, which the closing takes in, must lie within the
// days asked and the days of the table together, and it cannot have met more day records than the
// table holds. A completed run's days are only named, never closed again: nothing is asked of them.
std::string recordFault(const storage::ClosingRecord& recorded, const DayRange& days, uint32_t statusRecords,
                        xbase::JulianDay first, xbase::JulianDay last);

// The first fault of the areas' tables or of their open indexes, as `yardscale-tool check` finds
// them, naming the file (code page 874); empty when all are sound. The areas' positions are lost.
std::string inputFault(const std::vector<xbase::WorkArea*>& areas);

}  // namespace accounts
