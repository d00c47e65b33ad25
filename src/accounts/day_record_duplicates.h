// Day records that share one key (merchant and day), as tables of older installations can hold:
// the first of them in index order (the lowest record number, as the index orders equal keys) is
// the day's record for bookings, the balance shown and the closing; the closing clears the totals
// of the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/dbf_table.h"

namespace accounts {

struct DuplicateDay {
  std::string date;  // YYYYMMDD as stored
  std::string code;  // as stored
  std::vector<uint32_t> records;  // ascending: the first is the day's record
};

// Every key of the STATUS table held by more than one record (blank dates aside), read in natural
// order, by key.
std::vector<DuplicateDay> duplicateDays(xbase::DbfTable& status);

}  // namespace accounts
