/*
 * Copies the working-record tables of a date range, or the code tables whole, into the backup
 * folder. records() validates the set name, takes the closing lock's run and bookings ranges and
 * names itself in the lock file, then calls BACKLOOP for each table. codes() calls BACKLOOP for
 * each code file with no date field and takes no lock. BACKLOOP holds the source, removes leftover
 * temporaries, then either filters records by day into writeTable or copies bytes with copyBytes.
 * Both end in putInPlace, which reopens and checks the temporary through copyFault before renaming
 * it over the target.
 */
#include "storage/record_backup.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/table_check.h"
#include "xbase/dbf_table.h"

namespace storage {

using common::thai;
using State = TableRun::State;

namespace {

constexpr const char* kTitle = "  ส่วนการทำสำเนาข้อมูล";

// The error code is discarded: removal here is cleanup, and its failure changes no result.
void removeQuietly(const std::string& path) {
  int error = 0;
  platform::removeFile(path, error);
}

// Removes the temporary files an interrupted copy to target left beside it (its name, a dot, ...,
// ".tmp"). The caller holds the source under its file lock, so no copy to target is under way.
void removeLeftovers(const std::string& target) {
  namespace fs = std::filesystem;
  // For a target "X.DBF" the prefix is "X.DBF." (6 characters), so a name must exceed 10
  // characters: "X.DBF.a.tmp" is removed, while "X.DBF.tmp" and "X.DBF..tmp" are not.
  const std::string prefix = fs::path(target).filename().string() + ".";
  // Passing an error code keeps a missing or unreadable folder from throwing; the iterator is then
  // empty and nothing is removed.
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp"))
      found.push_back(entry.path().string());
  }
  // Paths are collected during the scan and removed only afterwards, so the folder is not changed
  // while it is being iterated.
  for (const std::string& path : found) removeQuietly(path);
}

// What is wrong with the table file at path against what was meant to be in it; empty when it
// holds exactly those records.
std::string copyFault(const std::string& path, uint32_t count, std::string_view records) {
  xbase::DbfTable copy;
  copy.open(path, xbase::OpenMode::Exclusive, true);
  // The count is checked before any record is compared, so the per-record loop never reads past
  // the end of the copy.
  if (copy.recCount() != count)
    return path + ": holds " + std::to_string(copy.recCount()) + " records, not " + std::to_string(count);
  const size_t length = copy.recordLength();
  // Record r is compared with bytes (r-1)*length onward of records; with length 120, record 3 is
  // bytes 240..359. Byte copies pass no records, so only the count and the record checks apply to
  // them.
  for (uint32_t r = 1; r <= count && !records.empty(); ++r) {
    copy.goTo(r);
    if (std::string_view(copy.recordData(), length) != records.substr((r - 1) * length, length))
      return path + ": record " + std::to_string(r) + " differs from its source";
  }
  // Only the first fault found is reported.
  if (const std::vector<RecordFault> faults = recordFaults(copy, 1); !faults.empty())
    return path + ": " + describe(faults.front());
  return {};
}

// Puts the file at temporary (complete, synced, closed) over target after checking it; the fault
// naming the file otherwise, the temporary file removed and the target as it was.
std::string putInPlace(const std::string& temporary, const std::string& target, uint32_t count,
                       std::string_view records) {
  std::string fault;
  // An exception while reopening or checking becomes a fault naming the temporary file, so it goes
  // through the same cleanup as a failed check.
  try {
    fault = copyFault(temporary, count, records);
  } catch (const std::exception& e) {
    fault = temporary + ": " + e.what();
  }
  int error = 0;
  // The rename is tried only after a clean check; until then the target keeps its earlier content.
  if (fault.empty() && !platform::renameFile(temporary, target, error))
    fault = target + ": cannot be put in place: " + std::strerror(error);
  // Any fault, from the check or from the rename, removes the temporary, so no half-checked file
  // is left beside the target.
  if (!fault.empty()) removeQuietly(temporary);
  return fault;
}

// A new table at target with the source's structure and the records given, through a temporary
// name.
std::string writeTable(const xbase::DbfTable& source, const std::string& target, uint32_t count,
                       std::string_view records) {
  // The temporary is made in the target's folder; removeLeftovers looks for these names there.
  const std::string temporary = platform::temporaryNameBeside(target);
  try {
    std::vector<xbase::FieldDef> fields;
    // Only name, type, length and decimals are carried over, which gives the new table the
    // source's record layout, so the source's raw records can be appended unchanged.
    for (const xbase::Field& f : source.fields()) fields.push_back({f.name, f.type, f.len, f.dec});
    xbase::DbfTable::create(temporary, fields);
    xbase::DbfTable copy;
    copy.open(temporary, xbase::OpenMode::Exclusive);
    copy.appendRecords(records);
    // The durable commit comes before close, so the later check and the rename act on data already
    // on disk.
    copy.commit(xbase::Durability::Durable);
    copy.close();
  } catch (const std::exception& e) {
    // A failure anywhere in create, open, append or commit removes the partial temporary and names
    // it in the fault.
    removeQuietly(temporary);
    return temporary + ": " + e.what();
  }
  return putInPlace(temporary, target, count, records);
}

// A byte copy of the held source at target, through a temporary name; checked as a table of the
// source's record count.
std::string copyBytes(const std::string& source, uint32_t count, const std::string& target) {
  std::string bytes;
  int error = 0;
  // The whole source is read into memory while the caller still holds its locks.
  if (!platform::readWholeFile(source, bytes, error)) return source + ": " + std::strerror(error);
  const std::string temporary = platform::temporaryNameBeside(target);
  try {
    platform::File file;
    if (!file.create(temporary)) return temporary + ": cannot be created";
    file.writeAt(0, bytes.data(), bytes.size());
    // Synced before close and before putInPlace renames it, as writeTable does.
    file.sync();
    file.close();
  } catch (const std::exception& e) {
    removeQuietly(temporary);
    return temporary + ": " + e.what();
  }
  // No records are passed, so the check compares the record count read under the lock and runs the
  // record checks.
  return putInPlace(temporary, target, count, {});
}

}  // namespace

bool RecordBackup::cancelled(size_t done, size_t total) {
  ui_.progress(static_cast<long>(done), static_cast<long>(total));
  // Progress is shown first. With done == total, for example 10 of 10, the result is false even if
  // Cancel was pressed, since no table remains.
  return done < total && ui_.cancelRequested();
}

SetRun RecordBackup::records(xbase::JulianDay first, xbase::JulianDay last, const std::string& setName,
                             ClosingLock& lock, const ClosingWait& wait, const BackupHolder& who) {
  SetRun run;
  // Every work area is closed before the lock is taken, so no table is held from an earlier step.
  rt_.workspace().closeAll();
  run.refused = setNameRefusal(setName);
  if (!run.refused.empty()) return run;
  // The name is validated before any lock is taken, so a bad name needs no release.
  if (!lock.acquireRun(wait)) {
    run.refused = thai("มีการคำนวณหรือการทำสำเนาอื่นอยู่ จึงยังไม่ทำสำเนา");
    return run;
  }
  std::string damage;
  // Refusals are tried in order: a damaged lock file, a closing recorded as running, bookings that
  // cannot be had, then a lock file that cannot be written. The first one that applies wins.
  const std::optional<ClosingRecord> recorded = lock.read(&damage);
  if (!damage.empty())
    run.refused = thai("แฟ้มควบคุมการคำนวณ ") + lock.path() + thai(" เสียหาย: ") + damage;
  else if (recorded && recorded->state == "running")
    run.refused = thai("การคำนวณ ") + ClosingLock::describe(*recorded) +
                  thai(" ค้างอยู่ กรุณาคำนวณให้เสร็จก่อนทำสำเนา");
  else if (!lock.acquireBookings(wait))
    run.refused = thai("การบันทึกที่ค้างอยู่ยังไม่เสร็จ จึงยังไม่ทำสำเนา");
  else if (!lock.writeBackup(who))
    run.refused = thai("เขียนแฟ้ม ") + lock.path() + thai(" ไม่ได้ จึงยังไม่ทำสำเนา");
  // Every refusal releases whatever ranges were taken and shows its reason under the module title.
  if (!run.refused.empty()) {
    lock.releaseAll();
    ui_.message(run.refused, thai(kTitle));
    return run;
  }
  const auto& tables = recordSetTables();
  bool stop = false;
  for (size_t i = 0; i < tables.size(); ++i) {
    const SetTable& t = tables[i];
    // After a stop each remaining table still gets a Cancelled entry with 0 records, so run.tables
    // has one entry per table of the set.
    if (stop) {
      run.tables.push_back({setTableName(setName, t), State::Cancelled, 0, {}});
      continue;
    }
    ui_.waitText(t.progress);
    // A Cancel taken now leaves this table's backup file as it was.
    if (ui_.cancelRequested()) {
      stop = true;
      run.tables.push_back({setTableName(setName, t), State::Cancelled, 0, {}});
      continue;
    }
    // CDRV2 is the source folder; the target carries the set's name for this table.
    run.tables.push_back(BACKLOOP("CDRV2", t.table, setTableName(setName, t), t.dateField, first, last));
    stop = cancelled(i + 1, tables.size());
  }
  ui_.waitText({});
  // The backup's name is cleared from the lock file before the ranges are released; the result of
  // this write is not checked.
  lock.writeBackup(std::nullopt);
  lock.releaseAll();
  return run;
}

// No closing lock is taken here; the loop otherwise matches records().
SetRun RecordBackup::codes() {
  SetRun run;
  const auto& files = codeSetFiles();
  bool stop = false;
  for (size_t i = 0; i < files.size(); ++i) {
    if (stop) {
      run.tables.push_back({files[i].table, State::Cancelled, 0, {}});
      continue;
    }
    ui_.waitText(files[i].progress);
    if (ui_.cancelRequested()) {
      stop = true;
      run.tables.push_back({files[i].table, State::Cancelled, 0, {}});
      continue;
    }
    // An empty date field selects a byte copy, so first and last are passed as 0 and never read;
    // the target name equals the table name.
    run.tables.push_back(BACKLOOP("CDRV1", files[i].table, files[i].table, {}, 0, 0));
    stop = cancelled(i + 1, files.size());
  }
  ui_.waitText({});
  return run;
}

TableRun RecordBackup::BACKLOOP(const std::string& folderGlobal, const std::string& table,
                                const std::string& targetName, const std::string& dateField,
                                xbase::JulianDay first, xbase::JulianDay last) {
  xbase::Workspace& ws = rt_.workspace();
  // Each table starts with every work area closed, so locks from the previous table are not
  // carried over.
  ws.closeAll();
  const std::string title = thai(kTitle);
  const std::string folder = common::globalText(rt_, folderGlobal);
  const std::string source = access_.hostFile(folder, table, ".DBF");
  const std::string target = access_.hostFile(common::globalText(rt_, "CDRV3"), targetName, ".DBF");
  TableRun run{targetName, State::Done, 0, {}};
  // An empty host path means the name cannot be placed in the folder; the message then names the
  // table instead.
  if (source.empty() || !platform::isFile(source)) {
    ui_.message(thai("ไม่พบแฟ้ม ") + (source.empty() ? table : source), title);
    run.state = State::Missing;
    return run;
  }
  if (target.empty()) {
    run.state = State::Failed;
    run.fault = targetName + ": not a file of the backup folder";
    ui_.message(run.fault, title);
    return run;
  }
  // Overwriting an existing target needs an explicit Yes; the default answer is No, and a No
  // leaves the target as Kept.
  if (platform::isFile(target)) {
    if (rt_.findFunction("TSOUND")) rt_.evaluate("TSOUND(8)");
    if (!ui_.askYesNo(thai("เขียนทับแฟ้ม ") + target + " ?", title, false)) {
      run.state = State::Kept;
      return run;
    }
  }
  // A free area is selected first because NET_USE opens into the current area, which is then read
  // through ws.current().
  ws.select(ws.freeArea());
  // The false argument opens the source shared, and snapshotLock adds the append lock, so bookings
  // wait while weighings can still read; either failure gives InUse.
  if (!access_.NET_USE(folder + table, false, kOpenSeconds) || !access_.snapshotLock(kOpenSeconds)) {
    ws.closeAll();
    ui_.message(thai("ไม่สามารถเปิดแฟ้ม ") + source + thai(" ได้"), title);
    run.state = State::InUse;
    return run;
  }
  xbase::DbfTable& held = ws.current().table();
  // Leftovers are removed only now, once the source is held, so no other copy to this target can
  // be running.
  removeLeftovers(target);
  try {
    // The count is read once under the lock, so records appended later are neither copied nor
    // expected by the check.
    const uint32_t count = held.recCount();
    if (dateField.empty()) {
      run.fault = copyBytes(source, count, target);
      run.records = count;
    } else {
      const int field = held.fieldIndex(dateField);
      // A missing date field is thrown here and caught below, becoming the run's fault.
      if (field < 0) throw std::runtime_error(source + ": has no field " + dateField);
      std::string records;
      for (uint32_t r = 1; r <= count; ++r) {
        held.goTo(r);
        if (held.deleted()) continue;
        const xbase::JulianDay day = xbase::julianFromDtos(held.raw(field));
        // Deleted records, records with an empty date and days outside first..last are skipped;
        // with first == last only that day's records are copied.
        if (day == xbase::kEmptyDate || day < first || day > last) continue;
        records.append(held.recordData(), held.recordLength());
        ++run.records;
      }
      run.fault = writeTable(held, target, run.records, records);
    }
  } catch (const std::exception& e) {
    run.fault = source + ": " + e.what();
  }
  // Closing the areas releases the source's locks before the result is shown.
  ws.closeAll();
  return finishedRun(std::move(run), ui_, title);
}

}  // namespace storage
