// The record of a run that writes shared tables and must leave them whole even when it is
// stopped: before its first write into a table it records, synced, that it runs and how many
// records the table held; when it ends it records that it completed. A run that finds the record
// of an earlier one still "running" knows that one was stopped, and which records it may have
// appended: those after the recorded counts, whose keys an index may lack (the table was written
// and the process stopped before the index was). restoreAppendedKeys puts them back; mendOrders
// checks a table's indexes whole, for a run that also rewrites records or builds indexes.
//
// The file <name>.run lies in the transaction folder; an exclusive lock of one byte far past its
// text keeps a second run of the same name waiting, on any station. The lock, not the text, says
// that a run is under way: a run that crashed blocks nobody.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/file.h"
#include "storage/table_access.h"
#include "xbase/work_area.h"

namespace storage {

class RunRecord {
 public:
  // Records by table name (upper case) when the run started writing it.
  using Counts = std::map<std::string, uint32_t>;
  // Waits while another run holds the lock: told the file's path about every 100 ms; false gives up.
  using Wait = std::function<bool(const std::string& path)>;

  // folder: the host path of the transaction folder; name: the kind of run ("merge").
  RunRecord(std::string folder, const std::string& name);
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // Takes the run's lock, waiting while another run holds it. False when the wait gave up or
  // the file cannot be had (unavailable()).
  bool acquire(const Wait& wait);
  void release();
  bool unavailable() const { return unavailable_; }

  // The counts of a run recorded as running (one that was stopped); nothing when the last run
  // completed or none is recorded. A text that is not a record (a damaged file) gives nothing,
  // with fault saying what is wrong (code page 874).
  std::optional<Counts> stopped(std::string& fault);
  // Records the run as running with these counts, synced. False when it cannot be written.
  bool running(const Counts& counts);
  // Records the run as completed, synced.
  bool completed();

  const std::string& path() const { return path_; }

 private:
  bool openFile();
  bool writeText(const std::string& text);

  std::string path_;
  platform::File file_;
  bool held_ = false, unavailable_ = false;
};

// Replaces the whole text of an open record file and syncs it; false when it cannot.
bool rewriteSynced(platform::File& file, const std::string& text);

// The records a stopped run appended to the area's table, from record from + 1 on, get their
// keys back in every open order of the area (the runtime's current area), under the table's
// lock; one the run stopped before filling (unfilled) is marked, so it is never taken for a
// record. Failures go to the runtime's error handler as the routine's. False when the lock could not be had or a write failed.
bool restoreAppendedKeys(TableAccess& access, xbase::Runtime& rt, const char* routine, xbase::WorkArea& area,
                         uint32_t from, const std::function<bool(xbase::WorkArea&)>& unfilled);

// Every open order of the area (the runtime's current area) checked against the table under the
// table's lock, and mended where they differ: an entry whose record does not hold its key (a
// record rewritten, and the process stopped before its index was), or that names no record (a
// power cut kept an index's writes and lost the table's), is removed; a record without its key
// gets it. For the tables a stopped run wrote, before anything is looked up by their indexes.
// Failures go to the runtime's error handler as the routine's. False when the lock could not be
// had, an index could not be read or a write failed.
bool mendOrders(TableAccess& access, xbase::Runtime& rt, const char* routine, xbase::WorkArea& area);

}  // namespace storage
