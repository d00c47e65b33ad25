/*
 * Turns a typed day that read as the empty date into the refusing message.
 */
#include "common/day_entry.h"

#include "common/thai_text.h"

namespace common {

std::string dayEntryFault(xbase::JulianDay day) {
  return day == xbase::kEmptyDate ? thai("กรุณาระบุวันที่ให้ถูกต้อง") : std::string();
}

}  // namespace common
