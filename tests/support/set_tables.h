// The ten tables of the working records in a folder, each with records of 5 and 20 January 2024
// and 1 February 2024 (that one marked as deleted), with their indexes: the ground of the tests
// of backup, deletion and restore.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/record_set.h"
#include "xbase/dbf_table.h"
#include "xbase/runtime.h"

namespace testsupport {

inline void writeSetTables(const std::string& folder) {
  using xbase::Value;
  const xbase::JulianDay jan1 = xbase::julianFromYmd(2024, 1, 1);
  xbase::Workspace ws;
  platform::SystemClock clock;
  xbase::Runtime rt(ws, clock);
  for (const storage::SetTable& s : storage::recordSetTables()) {
    const storage::TableDef* t = storage::findTable(s.table);
    const std::string file = folder + "/" + platform::asciiLower(t->name) + ".dbf";
    xbase::DbfTable::create(file, t->fields);
    xbase::WorkArea& a = ws.area(1);
    a.use(file, xbase::OpenMode::Exclusive);
    const int days[] = {5, 20, 32};
    for (int i = 0; i < 3; ++i) {
      a.append();
      a.put(s.dateField, Value::date(jan1 + days[i] - 1));
      if (s.mode == storage::SetMode::DayRecord) {
        a.put("CODE", Value::text("M0" + std::to_string(i)));
        a.put("M_BEG", Value::number(1000 + i, 14, 2));
      } else {
        a.put("TICKET", Value::text("00000" + std::to_string(i + 1)));
        a.put(s.mode == storage::SetMode::Weighing ? "TMIN" : "TIME", Value::text("08:0" + std::to_string(i)));
        a.put(s.mode == storage::SetMode::Weighing ? "WIN" : "AMOUNT", Value::number(100 * (i + 1)));
      }
      if (days[i] == 32) a.setDeleted(true);
    }
    for (const storage::IndexDef& ix : t->indexes)
      a.createIndex(folder + "/" + platform::asciiLower(ix.name) + ".ntx", ix.expression);
    a.close();
  }
}

}  // namespace testsupport
