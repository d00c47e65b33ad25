/*
 * Copies between a frame record and a table's current record, field by field in the order of the
 * kind's layout columns; no other field is read or written.
 */
#include "transfer/table_record.h"

namespace transfer {

FrameRecord frameFromArea(int kind, const xbase::WorkArea& area) {
  FrameRecord record = blankRecord(kind);
  for (const FrameColumn& c : frameLayout(kind)->columns) record.set(c.field, area.get(c.field));
  return record;
}

void putFrameFields(const FrameRecord& record, xbase::WorkArea& area) {
  const FrameLayout* layout = frameLayout(record.kind);
  for (size_t i = 0; i < layout->columns.size() && i < record.values.size(); ++i)
    area.put(layout->columns[i].field, record.values[i]);
}

}  // namespace transfer
