/*
 * Checks what a period closing reads before it writes anything. The day records give the span of
 * days, and recordFault judges an interrupted run's recorded days and record count against that
 * span and the asked days. inputFault runs the table and index checks over each open area. Each
 * check returns an empty text when it finds nothing.
 */
#include "accounts/closing_input.h"

#include <algorithm>

#include "common/thai_text.h"
#include "storage/table_check.h"
#include "xbase/value_text.h"

namespace accounts {

using common::thai;
using xbase::JulianDay;

DayRange dayRange(xbase::WorkArea& status) {
  DayRange days;
  xbase::DbfTable& table = status.table();
  const int field = table.fieldIndex("DATE");
  // A table without a DATE field gives an empty range. Every record is visited with goTo, so the
  // area is left on the last record.
  for (uint32_t r = 1; field >= 0 && r <= table.recCount(); ++r) {
    table.goTo(r);
    const JulianDay day = xbase::julianFromDtos(table.raw(field));
    if (day == xbase::kEmptyDate) continue;
    if (days.earliest == xbase::kEmptyDate || day < days.earliest) days.earliest = day;
    if (days.latest == xbase::kEmptyDate || day > days.latest) days.latest = day;
  }
  return days;
}

std::string recordFault(const storage::ClosingRecord& r, const DayRange& days, uint32_t statusRecords, JulianDay first,
                        JulianDay last) {
  // A completed run's days are only named; a run left running is closed again with these.
  if (r.state != "running") return {};
  // The allowed span is the union of the asked days and the table's days. Asked 10..20 with table
  // days 1..15 gives 1..20, so a recorded run over 5..25 is refused.
  const JulianDay from = days.earliest == xbase::kEmptyDate ? first : std::min(first, days.earliest);
  const JulianDay to = days.latest == xbase::kEmptyDate ? last : std::max(last, days.latest);
  if (r.first < from || r.last > to)
    return thai("ช่วงวันที่ ") + xbase::dateToText(r.first) + " - " + xbase::dateToText(r.last) +
           thai(" อยู่นอกช่วงวันที่ของข้อมูลสถานะ ") + xbase::dateToText(from) + " - " + xbase::dateToText(to);
  if (r.statusRecords > statusRecords)
    return thai("จำนวนระเบียน ") + std::to_string(r.statusRecords) + thai(" เกินจำนวนในแฟ้มสถานะ (") +
           std::to_string(statusRecords) + ")";
  return {};
}

std::string inputFault(const std::vector<xbase::WorkArea*>& areas) {
  auto damaged = [](const std::string& file, const std::string& fault) {
    return thai("แฟ้ม ") + file + thai(" เสียหาย: ") + fault + "\n" +
           thai("จึงยังไม่คำนวณ กรุณาตรวจสอบแฟ้มและจัดทำดัชนีใหม่");
  };
  for (xbase::WorkArea* area : areas) {
    if (!area || !area->isOpen()) continue;
    // Each table is checked before its indexes, and the first fault found ends the search.
    const std::vector<storage::RecordFault> records = storage::recordFaults(area->table(), 1);
    if (!records.empty()) return damaged(area->table().path(), storage::describe(records.front()));
    for (int order = 1; order <= area->orderCount(); ++order) {
      const std::vector<std::string> faults = storage::orderFaults(*area, order);
      if (!faults.empty()) return damaged(area->index(order).path(), faults.front());
    }
  }
  return {};
}

}  // namespace accounts
