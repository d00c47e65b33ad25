// The small yard of the maintenance tests, all in one folder with the backups in bak/ beside
// the tables: the ten tables of a record set, each with records of 5 and 20 January and a marked
// one of 1 February, the five code tables, every index built; a station that backs up, deletes
// and restores there; and the soundness faults of tables as `check` finds them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/workstation.h"
#include "platform/file.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/closing_lock.h"
#include "storage/record_backup.h"
#include "storage/record_deletion.h"
#include "storage/record_restore.h"
#include "storage/record_set.h"
#include "storage/table_check.h"
#include "support/scripted_operator.h"
#include "xbase/runtime.h"

namespace testsupport {

inline std::string tableFile(const std::string& folder, const std::string& name) {
  return folder + "/" + platform::asciiLower(name) + ".dbf";
}
inline std::string indexFile(const std::string& folder, const std::string& name) {
  return folder + "/" + platform::asciiLower(name) + ".ntx";
}

inline const xbase::JulianDay kJan1 = xbase::julianFromYmd(2024, 1, 1), kJan31 = xbase::julianFromYmd(2024, 1, 31);

inline void buildIndexes(xbase::WorkArea& a, const std::string& folder, const storage::TableDef& t) {
  for (const storage::IndexDef& ix : t.indexes) a.createIndex(indexFile(folder, ix.name), ix.expression);
}

// The ten tables of a set, each with records of 5 and 20 January and 1 February (that one
// marked), with their indexes.
inline void makeYard(const std::string& folder) {
  using xbase::Value;
  xbase::Workspace ws;
  platform::SystemClock clock;
  xbase::Runtime rt(ws, clock);
  for (const storage::SetTable& s : storage::recordSetTables()) {
    const storage::TableDef* t = storage::findTable(s.table);
    xbase::DbfTable::create(tableFile(folder, t->name), t->fields);
    xbase::WorkArea& a = ws.area(1);
    a.use(tableFile(folder, t->name), xbase::OpenMode::Exclusive);
    const int days[] = {5, 20, 32};
    for (int i = 0; i < 3; ++i) {
      a.append();
      a.put(s.dateField, Value::date(kJan1 + days[i] - 1));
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
    buildIndexes(a, folder, *t);
    a.close();
  }
}

// The five code tables with `count` records each (codes C01 ...), their indexes built.
inline void makeCodeTables(const std::string& folder, int count) {
  xbase::Workspace ws;
  platform::SystemClock clock;
  xbase::Runtime rt(ws, clock);
  for (const storage::CodeFile& c : storage::codeSetFiles()) {
    const storage::TableDef* t = storage::findTable(c.table);
    xbase::DbfTable::create(tableFile(folder, t->name), t->fields);
    xbase::WorkArea& a = ws.area(1);
    a.use(tableFile(folder, t->name), xbase::OpenMode::Exclusive);
    for (int i = 1; i <= count; ++i) {
      a.append();
      if (a.fieldIndex("CODE") >= 0) a.put("CODE", xbase::Value::text("C0" + std::to_string(i)));
    }
    buildIndexes(a, folder, *t);
    a.close();
  }
}

// A station over the folder (CDRV1 = CDRV2 = ".\", CDRV3 = "bak\") answering every question Yes.
struct MaintenanceStation {
  static platform::PathMap folderOf(const std::string& folder) {
    platform::PathMap p;
    p.workDir = folder;
    return p;
  }
  explicit MaintenanceStation(const std::string& folder) : folder(folder), station(clock, ui, sound, folderOf(folder)) {
    station.declareDefaults({"CDRV1", "CDRV2", "CDRV3", "CUSER"});
    station.rt.vars().assign("CDRV3", xbase::Value::text("bak\\"));
    std::filesystem::create_directories(folder + "/bak");
  }
  storage::SetRun backup(xbase::JulianDay first, xbase::JulianDay last, const std::string& set = "JAN24") {
    storage::ClosingLock lock(folder);
    ui.answers.assign(10, true);
    storage::RecordBackup run(station.rt, station.access(), ui);
    return run.records(first, last, set, lock, wait, holder);
  }
  storage::SetRun backupCodes() {
    ui.answers.assign(5, true);
    return storage::RecordBackup(station.rt, station.access(), ui).codes();
  }
  storage::SetRun remove(xbase::JulianDay first, xbase::JulianDay last) {
    ui.answers.assign(10, true);
    return storage::RecordDeletion(station.rt, station.access(), ui).FGDELETE(first, last);
  }
  storage::SetRun restore(const std::string& set = "JAN24") {
    return storage::RecordRestore(station.rt, station.access(), ui, [this](xbase::JulianDay d) { lowered.push_back(d); })
        .records(set);
  }
  storage::SetRun restoreCodes() {
    ui.answers.assign(5, true);
    return storage::RecordRestore(station.rt, station.access(), ui).codes();
  }
  std::string folder;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  ScriptedOperator ui;
  RecordingSound sound;
  app::Workstation station;
  std::vector<xbase::JulianDay> lowered;
  storage::ClosingWait wait = [](const std::string&) { return false; };  // a backup gives up at once
  storage::BackupHolder holder{"ADMIN", "host", "now"};
};

// What `check` finds wrong with the table file at path and the index files given: the table
// refused or unreadable, a record fault, an index fault.
inline std::vector<std::string> fileFaults(const std::string& path, const std::vector<std::string>& indexes) {
  std::vector<std::string> faults;
  xbase::Workspace ws;
  platform::SystemClock clock;
  xbase::Runtime rt(ws, clock);
  xbase::WorkArea& a = ws.area(1);
  try {
    if (a.use(path, xbase::OpenMode::Shared, "T", true) != xbase::OpenResult::Opened) return {path + " refused"};
    const storage::TableVerdict v = storage::verifyTable(a, indexes);
    for (const auto& f : v.recordFaults) faults.push_back(path + ": " + storage::describe(f));
    for (const auto& ix : v.indexes)
      for (const auto& f : ix.faults) faults.push_back(ix.path + ": " + f);
  } catch (const std::exception& e) {
    faults.push_back(path + ": " + e.what());
  }
  a.close();
  return faults;
}

// The same for a table of the catalogue in the folder with those of its index files there.
inline std::vector<std::string> tableFaults(const std::string& folder, const storage::TableDef& t) {
  std::vector<std::string> present;
  for (const storage::IndexDef& ix : t.indexes)
    if (platform::isFile(indexFile(folder, ix.name))) present.push_back(indexFile(folder, ix.name));
  return fileFaults(tableFile(folder, t.name), present);
}

}  // namespace testsupport
