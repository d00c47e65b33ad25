// The soundness checks of a table and of its indexes, as `yardscale-tool check` and `table verify`
// make them, as a routine that is about to write results from a table makes them first, and as the
// replacement of a table makes them on the new file before it takes the old one's place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "xbase/work_area.h"

namespace storage {

// A record whose deletion flag is neither blank nor "*" (field empty), or a field that holds what
// its type cannot: a numeric field other than digits, blanks, sign, point and overflow stars, a
// date field neither blank nor a date.
struct RecordFault {
  uint32_t record = 0;
  std::string field;
  std::string value;  // as stored (code page 874)
};

// The faults of the table's records, at most `most` of them.
std::vector<RecordFault> recordFaults(xbase::DbfTable& table, size_t most = std::numeric_limits<size_t>::max());

// "record 7 has an invalid deletion flag", "record 7 field DATE holds "2024x301"".
std::string describe(const RecordFault& fault);

// The faults of an index against the table open in the area: a sound tree, keys in order, exactly
// one key per record, each the key gives for its record. The area's position is lost.
std::vector<std::string> indexFaults(xbase::NtxIndex& index, xbase::WorkArea& area, const xbase::KeyFunction& key);
// The same for one of the area's open orders (from 1).
std::vector<std::string> orderFaults(xbase::WorkArea& area, int order);

// What checking a table and index files against it found.
struct TableVerdict {
  struct Index {
    std::string path;
    std::string expression;           // the key the file holds
    std::vector<std::string> faults;  // empty when sound
  };
  uint32_t records = 0;
  std::vector<RecordFault> recordFaults;
  std::vector<Index> indexes;
  bool sound() const;
  size_t faultCount() const;
};

// Checks every record of the table open in the area and each index file against it (opened
// read-only beside the area's own orders, its key compiled for the area). Throws Error when an
// index file is missing or is no index; the area's position is lost.
TableVerdict verifyTable(xbase::WorkArea& area, const std::vector<std::string>& indexPaths);

}  // namespace storage
