// Backup copies in the backup folder (CDRV3): the working records of a date range into a named
// set, and the code tables byte for byte.
//
// A record backup holds the closing lock's run and bookings ranges for its whole run, as a
// closing does, and names itself in the lock file, so that bookings and closings of other stations
// wait, told whose backup runs; it is refused while a closing is recorded as interrupted (its day
// records are not whole). Weighings without a booking go on: each source is read under its file
// and append locks, shared, and its records are counted then, so every table of the set shows
// one moment of its own.
//
// Each backup file is written under a temporary name beside the target, synced, opened again and
// checked (record count, every record as written, the record checks), and only then renamed over
// the target: a refused, failed or cancelled copy leaves the earlier file whole. An existing
// target is replaced only when the operator says Yes (default No). A Cancel between tables starts
// no further one.
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "storage/closing_lock.h"
#include "storage/record_set.h"
#include "storage/set_run.h"
#include "storage/table_access.h"
#include "xbase/date.h"

namespace storage {

class RecordBackup {
 public:
  // Folders are the globals CDRV1 (code tables), CDRV2 (working records) and CDRV3 (backups).
  RecordBackup(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui)
      : rt_(rt), access_(access), ui_(ui) {}

  // FGBACKUP(1): the ten tables' records of first..last not marked as deleted into the set
  // (validSetName). lock: the installation's closing lock; wait: told who holds it; who: this
  // run as the lock file names it.
  SetRun records(xbase::JulianDay first, xbase::JulianDay last, const std::string& setName, ClosingLock& lock,
                 const ClosingWait& wait, const BackupHolder& who);
  // FGBACKUP(2): the five code tables, each copied byte for byte under its file and append locks.
  SetRun codes();

  static constexpr int kOpenSeconds = 5;

 private:
  // BACKLOOP for one table: records of the range (dateField given) or the whole file (empty).
  TableRun BACKLOOP(const std::string& folderGlobal, const std::string& table, const std::string& targetName,
                    const std::string& dateField, xbase::JulianDay first, xbase::JulianDay last);
  // Progress after a table; true when the operator cancelled and tables remain.
  bool cancelled(size_t done, size_t total);

  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
};

}  // namespace storage
