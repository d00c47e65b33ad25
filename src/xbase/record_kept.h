// Work that moves an area's record pointer, the record put back where it stood afterwards,
// whether the work ends or throws.
#pragma once

#include "xbase/work_area.h"

namespace xbase {

template <typename Work>
auto withRecordKept(WorkArea& area, const Work& work) {
  area.flushRecord();
  const uint32_t saved = area.recNo();
  try {
    auto result = work();
    area.goTo(saved);
    return result;
  } catch (...) {
    area.goTo(saved);
    throw;
  }
}

}  // namespace xbase
