// Generated weighings shaped like a real yard's: day after day from a start date, a few hundred
// trucks a day in time order, tickets counting up, most completed and the last days' trucks
// still waiting for their second weighing. Used by the demo, the benchmarks and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/dbf_table.h"

namespace storage {

struct SampleYard {
  uint32_t records = 1000;
  uint32_t seed = 1;
  int startYear = 2018;
  int trucksPerDay = 300;
};

// Creates the table at path (replacing it) and fills it. Returns the number of records.
uint32_t writeSampleWeighings(const std::string& path, const SampleYard& yard);

// Builds the three indexes of a weighing table beside it: <name>.ntx on STAT+TRUCK,
// <name>2.ntx on DTOS(DAYIN)+TMIN+TICKET and <name>3.ntx on STAT+DTOS(DAYOUT)+TMOUT.
// Returns their paths.
std::vector<std::string> buildWeighingIndexes(const std::string& tablePath);

}  // namespace storage
