/*
 * Restores from the backup folder. records() first holds every live record table exclusively, then
 * checks each backup table of the set and plans its merge (live records to recall, backup records
 * to add) without writing anything. It then lowers the recalculation start to the earliest day
 * restored, and only after that replaces each table that gains something. codes() handles one code
 * file at a time: it asks, holds the live table, requires the backup to have the same structure
 * and pass the record checks, then replaces every record with the backup's.
 */
#include "storage/record_restore.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <unordered_map>

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/table_check.h"
#include "storage/table_replacement.h"
#include "xbase/number_text.h"

namespace storage {

using common::thai;
using State = TableRun::State;
using xbase::JulianDay;

namespace {

constexpr const char* kReadTitle = "  ส่วนการอ่านข้อมูล";
constexpr const char* kMissingTitle = "  ส่วนการอ่านแฟ้นสำเนาข้อมูล";

// A table absent from the catalogue gets no index list, so none is rebuilt for it.
std::vector<ReplacedIndex> indexesOf(TableAccess& access, const std::string& folder, const std::string& table) {
  std::vector<ReplacedIndex> indexes;
  if (const TableDef* def = findTable(table))
    for (const IndexDef& ix : def->indexes) indexes.push_back({access.hostFile(folder, ix.name, ".NTX"), ix.expression});
  return indexes;
}

// The backup's field value in the live field's slot of a record: same type only, text cut or
// padded, a number of another width or scale written anew (stars when it does not fit).
void putField(const xbase::Field& to, char* record, const xbase::Field& from, std::string_view raw) {
  char* slot = record + to.offset;
  // On a type mismatch the slot is left as the caller filled it, which plan() makes blanks.
  if (from.type != to.type) return;
  if (to.type == 'N' && (from.len != to.len || from.dec != to.dec)) {
    // A number whose width or decimals differ is parsed and written anew at the live width and
    // scale; when formatFixed fails, the slot is filled with stars.
    if (!xbase::formatFixed(xbase::parseNumber(raw), to.len, to.dec, slot)) std::memset(slot, '*', to.len);
    return;
  }
  // Other values are cut or blank-padded: "ABCDEF" from a 6-wide field into a 10-wide one becomes
  // "ABCDEF" plus 4 blanks, and a 12-wide value keeps only its first 10 bytes.
  const size_t n = std::min<size_t>(raw.size(), to.len);
  std::memcpy(slot, raw.data(), n);
  std::memset(slot + n, ' ', to.len - n);
}

// The fault that keeps a backup table out of the merge; empty when it can be read.
std::string backupFault(xbase::DbfTable& backup, const std::string& path, const std::vector<std::string>& need) {
  // The needed fields are checked before the record checks; only the first fault is reported.
  for (const std::string& f : need)
    if (backup.fieldIndex(f) < 0) return path + thai(" ไม่มีเขตข้อมูล ") + f;
  if (const std::vector<RecordFault> faults = recordFaults(backup, 1); !faults.empty())
    return path + ": " + describe(faults.front());
  return {};
}

// One table's merge, worked out before anything is written.
struct Merge {
  const SetTable* table = nullptr;
  int area = 0;  // the live table, held
  TableRun run;
  // Record numbers of marked live records that this merge recalls.
  std::set<uint32_t> recalls;
  std::string added;  // whole records in the live layout
  // kEmptyDate means no day has been noted yet.
  JulianDay earliest = xbase::kEmptyDate;
};

void note(JulianDay& earliest, JulianDay day) {
  // Empty days are ignored, so a record without a date never sets the earliest day.
  if (day != xbase::kEmptyDate && (earliest == xbase::kEmptyDate || day < earliest)) earliest = day;
}

// Plans the merge of the backup into the live table.
void plan(Merge& m, xbase::DbfTable& live, xbase::DbfTable& backup) {
  const SetTable& t = *m.table;
  std::vector<const xbase::Field*> keyFields;
  for (const std::string& name : t.keyFields) keyFields.push_back(&live.fields()[static_cast<size_t>(live.fieldIndex(name))]);
  const xbase::Field& dayField = live.fields()[static_cast<size_t>(live.fieldIndex(t.dateField))];
  auto keyOf = [&](const char* record) {
    std::string key;
    // A key is the raw bytes of the key fields concatenated in the set's order, so it compares as
    // stored and is not trimmed.
    for (const xbase::Field* f : keyFields) key.append(record + f->offset, f->len);
    return key;
  };
  auto dayOf = [&](const char* record) {
    return xbase::julianFromDtos(std::string_view(record + dayField.offset, dayField.len));
  };
  struct Held {
    uint32_t recno;  // 0: added by this merge
    bool marked;
  };
  std::unordered_map<std::string, Held> keys;
  for (uint32_t r = 1; r <= live.recCount(); ++r) {
    live.goTo(r);
    // try_emplace keeps the first live record for a key; later duplicates are not tracked.
    keys.try_emplace(keyOf(live.recordData()), Held{r, live.deleted()});
  }
  // Where each live field finds its value in a backup record.
  std::vector<std::pair<const xbase::Field*, const xbase::Field*>> shared;
  for (const xbase::Field& f : live.fields())
    if (const int b = backup.fieldIndex(f.name); b >= 0) shared.emplace_back(&f, &backup.fields()[static_cast<size_t>(b)]);
  // The record is built in the live table's layout, so added records can be appended to the live
  // table unchanged.
  std::string record(live.recordLength(), ' ');
  for (uint32_t r = 1; r <= backup.recCount(); ++r) {
    backup.goTo(r);
    if (backup.deleted()) continue;
    // Reset to blanks for each backup record: fields the backup lacks and byte 0, the deletion
    // flag, stay blank.
    std::fill(record.begin(), record.end(), ' ');
    for (const auto& [to, from] : shared) putField(*to, record.data(), *from, backup.raw(backup.fieldIndex(from->name)));
    // A new key goes in with recno 0, so a second backup record with the same key is neither added
    // again nor used to recall.
    const auto [it, fresh] = keys.try_emplace(keyOf(record.data()), Held{0, false});
    if (fresh) {
      m.added += record;
      ++m.run.records;
      note(m.earliest, dayOf(record.data()));
    } else if (t.mode == SetMode::Weighing && it->second.marked && it->second.recno) {
      // insert's second result keeps a record from being counted twice when several backup records
      // share its key.
      if (m.recalls.insert(it->second.recno).second) {
        ++m.run.records;
        note(m.earliest, dayOf(record.data()));
      }
    }
  }
}

}  // namespace

SetRun RecordRestore::records(const std::string& setName) {
  SetRun run;
  xbase::Workspace& ws = rt_.workspace();
  ws.closeAll();
  run.refused = setNameRefusal(setName);
  if (!run.refused.empty()) return run;
  const std::string folder = common::globalText(rt_, "CDRV2");
  const std::string backupFolder = common::globalText(rt_, "CDRV3");
  std::vector<Merge> merges;
  // Every live table first: none changes unless all can be had.
  for (const SetTable& t : recordSetTables()) {
    Merge m;
    m.table = &t;
    m.run = {setTableName(setName, t), State::Done, 0, {}};
    const std::string path = access_.hostFile(folder, t.table, ".DBF");
    if (!path.empty() && platform::isFile(path)) {
      ws.select(ws.freeArea());
      if (!access_.NET_USE(folder + t.table, true, kOpenSeconds)) {
        ws.closeAll();
        run.refused = thai("ไม่สามารถเปิดแฟ้ม ") + path + thai(" ได้ จึงยังไม่อ่านข้อมูล");
        ui_.message(run.refused, thai(kReadTitle));
        return run;
      }
      // A missing live file leaves area at 0, which the next loop reports as Missing.
      m.area = ws.current().number();
    }
    merges.push_back(std::move(m));
  }
  // Each backup table checked and its merge worked out.
  JulianDay earliest = xbase::kEmptyDate;
  for (Merge& m : merges) {
    const std::string backupPath = access_.hostFile(backupFolder, m.run.table, ".DBF");
    if (!m.area || backupPath.empty() || !platform::isFile(backupPath)) {
      ui_.message(thai("ไม่พบแฟ้ม ") + m.run.table, thai(kMissingTitle));
      m.run.state = State::Missing;
      continue;
    }
    xbase::DbfTable backup;
    try {
      // Any open result other than Opened counts as InUse.
      if (backup.open(backupPath, xbase::OpenMode::Shared, true) != xbase::OpenResult::Opened) {
        ui_.message(thai("ไม่สามารถเปิดแฟ้ม ") + m.run.table + thai(" ได้"), thai(kReadTitle));
        m.run.state = State::InUse;
        continue;
      }
      // The backup must have the key fields and the date field, since plan() reads them from
      // backup records by name.
      std::vector<std::string> need = m.table->keyFields;
      need.push_back(m.table->dateField);
      m.run.fault = backupFault(backup, backupPath, need);
      if (m.run.fault.empty()) plan(m, ws.area(m.area).table(), backup);
    } catch (const std::exception& e) {
      m.run.fault = backupPath + ": " + e.what();
    }
    // A damaged backup drops its whole plan, so the live table is closed later and left unchanged.
    if (!m.run.fault.empty()) {
      m.run.state = State::Damaged;
      m.run.records = 0;
      m.recalls.clear();
      m.added.clear();
      ui_.message(m.run.fault, thai(kReadTitle));
      continue;
    }
    note(earliest, m.earliest);
  }
  // The next closing recalculates from the first day brought back, whatever stops this run.
  if (earliest != xbase::kEmptyDate && lowerStart_) {
    try {
      lowerStart_(earliest);
    } catch (const std::exception& e) {
      ws.closeAll();
      run.refused = e.what();
      ui_.message(run.refused, thai(kReadTitle));
      return run;
    }
  }
  size_t done = 0;
  bool stop = false;
  for (Merge& m : merges) {
    ui_.progress(static_cast<long>(done++), static_cast<long>(merges.size()));
    // Tables that will not be written are closed here, so they are released before any rewrite
    // begins.
    if (m.run.state != State::Done || !m.run.records) {
      if (m.area) ws.area(m.area).close();
      run.tables.push_back(m.run);
      continue;
    }
    // A Cancel leaves the table it meets as it was and starts no further one.
    if (!stop) {
      ui_.waitText(m.table->progress);
      stop = ui_.cancelRequested();
    }
    if (stop) {
      ws.area(m.area).close();
      m.run.state = State::Cancelled;
      m.run.records = 0;
      run.tables.push_back(m.run);
      continue;
    }
    const std::set<uint32_t>& recalls = m.recalls;
    const std::string& added = m.added;
    const Replacement r = replaceTable(
        ws.area(m.area),
        [&](xbase::DbfTable& old, const RecordSink& write) {
          const uint32_t n = old.recCount();
          std::string record;
          for (uint32_t i = 1; i <= n; ++i) {
            old.goTo(i);
            record.assign(old.recordData(), old.recordLength());
            // A recall blanks the deletion flag in byte 0 and keeps the rest of the old record.
            if (recalls.count(i)) record[0] = ' ';
            write(record);
          }
          // Added records follow all the old ones. Each chunk is one live record length, matching
          // how plan() built them.
          for (size_t at = 0; at < added.size(); at += old.recordLength())
            write(std::string_view(added).substr(at, old.recordLength()));
        },
        indexesOf(access_, folder, m.table->table));
    // A failed replacement reports the table as Failed with 0 records and shows the fault.
    if (!r.done) {
      m.run.state = State::Failed;
      m.run.records = 0;
      m.run.fault = r.fault;
      ui_.message(r.fault, thai(kReadTitle));
    }
    run.tables.push_back(m.run);
  }
  ui_.progress(static_cast<long>(merges.size()), static_cast<long>(merges.size()));
  ui_.waitText({});
  ws.closeAll();
  return run;
}

SetRun RecordRestore::codes() {
  SetRun run;
  xbase::Workspace& ws = rt_.workspace();
  const std::string folder = common::globalText(rt_, "CDRV1");
  const std::string backupFolder = common::globalText(rt_, "CDRV3");
  const std::string title = thai("  ส่วนการทำสำเนาข้อมูล");
  bool stop = false;
  for (const CodeFile& file : codeSetFiles()) {
    // Areas are closed at the start of each file, so every file is held on its own.
    ws.closeAll();
    TableRun t{file.table, State::Done, 0, {}};
    if (stop) {
      t.state = State::Cancelled;
      run.tables.push_back(t);
      continue;
    }
    const std::string backupPath = access_.hostFile(backupFolder, file.table, ".DBF");
    const std::string livePath = access_.hostFile(folder, file.table, ".DBF");
    if (backupPath.empty() || !platform::isFile(backupPath) || livePath.empty() || !platform::isFile(livePath)) {
      // The message names the backup path when the backup is missing, otherwise the live path.
      ui_.message(thai("ไม่พบแฟ้ม ") + (backupPath.empty() || !platform::isFile(backupPath) ? backupPath : livePath),
                  title);
      t.state = State::Missing;
      run.tables.push_back(t);
      continue;
    }
    if (rt_.findFunction("TSOUND")) rt_.evaluate("TSOUND(8)");
    // The default is No; a No leaves the live file as Kept.
    if (!ui_.askYesNo(thai("เขียนทับแฟ้ม ") + livePath + " ?", title, false)) {
      t.state = State::Kept;
      run.tables.push_back(t);
      continue;
    }
    ws.select(ws.freeArea());
    if (!access_.NET_USE(folder + file.table, true, kOpenSeconds)) {
      ws.closeAll();
      ui_.message(thai("ไม่สามารถเปิดแฟ้ม ") + livePath + thai(" ได้"), title);
      t.state = State::InUse;
      run.tables.push_back(t);
      continue;
    }
    ui_.waitText(file.progress);
    // A Cancel leaves the file it meets as it was and starts no further one.
    if (ui_.cancelRequested()) {
      stop = true;
      ui_.waitText({});
      ws.closeAll();
      t.state = State::Cancelled;
      run.tables.push_back(t);
      continue;
    }
    xbase::WorkArea& area = ws.current();
    auto backup = std::make_unique<xbase::DbfTable>();
    try {
      backup->open(backupPath, xbase::OpenMode::Shared, true);
      const auto& a = area.table().fields();
      const auto& b = backup->fields();
      // Fields must match one for one in name, type, length and decimals, so backup records can be
      // written raw.
      const bool same = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                          return x.name == y.name && x.type == y.type && x.len == y.len && x.dec == y.dec;
                        });
      if (!same) t.fault = backupPath + thai(" มีโครงสร้างไม่ตรงกับ ") + livePath;
      else t.fault = backupFault(*backup, backupPath, {});
    } catch (const std::exception& e) {
      t.fault = backupPath + ": " + e.what();
    }
    if (!t.fault.empty()) {
      t.state = State::Damaged;
    } else {
      const Replacement r = replaceTable(
          area,
          [&](xbase::DbfTable&, const RecordSink& write) {
            const uint32_t n = backup->recCount();
            for (uint32_t i = 1; i <= n; ++i) {
              backup->goTo(i);
              write(std::string_view(backup->recordData(), backup->recordLength()));
            }
          },
          indexesOf(access_, folder, file.table));
      t.records = r.records;
      if (!r.done) {
        t.state = State::Failed;
        t.fault = r.fault;
        t.records = 0;
      }
    }
    if (!t.fault.empty()) ui_.message(t.fault, title);
    ui_.waitText({});
    ws.closeAll();
    run.tables.push_back(t);
    // A Cancel pressed during this file stops every later one.
    stop = ui_.cancelRequested();
  }
  return run;
}

}  // namespace storage
