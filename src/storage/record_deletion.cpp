/*
 * Deletes the working records of a date range, one table at a time. FGDELETE calls DELLOOP for
 * each table of the record set. DELLOOP asks the operator, holds the table exclusively, counts the
 * records in the range, and only when there are some rewrites it through replaceTable, keeping
 * every record outside the range byte for byte. A table that reports Cancelled, or a Cancel
 * between tables, marks every later table Cancelled.
 */
#include "storage/record_deletion.h"

#include <exception>
#include <utility>

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/table_replacement.h"

namespace storage {

using common::thai;
using State = TableRun::State;

SetRun RecordDeletion::FGDELETE(xbase::JulianDay first, xbase::JulianDay last) {
  SetRun run;
  const auto& tables = recordSetTables();
  bool stop = false;
  for (size_t i = 0; i < tables.size(); ++i) {
    if (stop) {
      run.tables.push_back({tables[i].table, State::Cancelled, 0, {}});
      continue;
    }
    run.tables.push_back(DELLOOP(tables[i], first, last));
    ui_.progress(static_cast<long>(i + 1), static_cast<long>(tables.size()));
    // The loop stops when the table itself was cancelled at its own prompt, or when Cancel is
    // pressed while tables remain.
    stop = run.tables.back().state == State::Cancelled || (i + 1 < tables.size() && ui_.cancelRequested());
  }
  return run;
}

TableRun RecordDeletion::DELLOOP(const SetTable& table, xbase::JulianDay first, xbase::JulianDay last) {
  TableRun run{table.table, State::Done, 0, {}};
  // The question comes before any table is opened; the default is No, and a No records the table
  // as Kept.
  if (!ui_.askYesNo(thai("ลบข้อมูล") + table.progress, thai("  คุณยืนยันการสั่งลบข้อมูล !"), false)) {
    run.state = State::Kept;
    return run;
  }
  xbase::Workspace& ws = rt_.workspace();
  ws.closeAll();
  const std::string title = thai("  ส่วนการลบข้อมูล");
  const std::string folder = common::globalText(rt_, "CDRV2");
  const std::string path = access_.hostFile(folder, table.table, ".DBF");
  ui_.waitText(table.progress);
  // A Cancel taken now leaves this table as it was.
  if (ui_.cancelRequested()) {
    ui_.waitText({});
    run.state = State::Cancelled;
    return run;
  }
  ws.select(ws.freeArea());
  // The true argument opens the table exclusively, as the rewrite needs.
  if (path.empty() || !platform::isFile(path) || !access_.NET_USE(folder + table.table, true, kOpenSeconds)) {
    ws.closeAll();
    ui_.waitText({});
    ui_.message(thai("ไม่สามารถเปิดแฟ้ม ") + (path.empty() ? table.table : path) + thai(" ได้"), title);
    // A file that exists but cannot be opened counts as InUse, and one that does not exist counts
    // as Missing.
    run.state = platform::isFile(path) ? State::InUse : State::Missing;
    return run;
  }
  xbase::WorkArea& area = ws.current();
  xbase::DbfTable& held = area.table();
  const int field = held.fieldIndex(table.dateField);
  auto inRange = [&] {
    const xbase::JulianDay day = xbase::julianFromDtos(held.raw(field));
    return day != xbase::kEmptyDate && day >= first && day <= last;
  };
  try {
    // A missing date field is caught before inRange reads field -1; it turns into a fault, so
    // nothing is rewritten.
    if (field < 0) throw std::runtime_error(path + ": has no field " + table.dateField);
    // A first pass only counts; with no record in the range, records stays 0 and the table is not
    // rewritten.
    for (uint32_t r = 1; r <= held.recCount(); ++r) {
      held.goTo(r);
      run.records += inRange() ? 1 : 0;
    }
  } catch (const std::exception& e) {
    run.fault = e.what();
  }
  if (run.fault.empty() && run.records > 0) {
    std::vector<ReplacedIndex> indexes;
    for (const IndexDef& ix : findTable(table.table)->indexes)
      indexes.push_back({access_.hostFile(folder, ix.name, ".NTX"), ix.expression});
    const Replacement done = replaceTable(
        area,
        [&](xbase::DbfTable& old, const RecordSink& write) {
          const uint32_t n = old.recCount();
          for (uint32_t r = 1; r <= n; ++r) {
            old.goTo(r);
            // Whole raw records are written, deletion marks included, so records outside the range
            // keep their state.
            if (!inRange()) write(std::string_view(old.recordData(), old.recordLength()));
          }
        },
        indexes);
    if (!done.done) run.fault = done.fault;
  }
  ws.closeAll();
  ui_.waitText({});
  return finishedRun(std::move(run), ui_, title);
}

}  // namespace storage
