// A table copied into a new table file (COPY TO ... FOR ... WHILE): the records of an area, from a
// key of its controlling order, written with the source's fields into a file of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "xbase/work_area.h"

namespace xbase {

// The records of a copy in index order: from the first key at or after fromKey while `within`
// holds for the record; of those, the ones `wanted` takes (every one when it is empty).
struct TableCopyRange {
  std::string fromKey;
  std::function<bool()> within;
  std::function<bool()> wanted;
};

// Writes the records of the range, unmarked, into a new table at tablePath with the area's fields
// and no index. The table is made under a temporary name beside tablePath, synced, and renamed
// over it: a copy that fails leaves no new file and an older one as it was. Returns the number
// of records copied. A failure of the new file (refused creation, full or write-protected medium)
// throws Error naming tablePath and the reason; a failure reading the source throws as the area
// does. The area's record stays where it stood; the header's date is the clock's day.
uint32_t copyToTable(WorkArea& area, const std::string& tablePath, const TableCopyRange& range,
                     const platform::Clock* clock = nullptr);

}  // namespace xbase
