// The routines through which every screen opens tables, locks records and appends: OPEN,
// NET_USE, REC_LOCK, FIL_LOCK, ADD_REC and E_SEEK. A refused open, lock or append is retried:
// with a limit of 0 until it succeeds, otherwise until that many seconds have passed since the
// first failed attempt. Between attempts the loop pauses briefly and lets the screen repaint;
// a wait without limit shows, after a few seconds, which table it is waiting for.
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "platform/clock.h"
#include "platform/host_path.h"
#include "xbase/runtime.h"

namespace storage {

class TableAccess {
 public:
  TableAccess(xbase::Runtime& rt, common::OperatorInterface& ui, const platform::Clock& clock,
              platform::PathMap paths)
      : rt_(rt), ui_(ui), clock_(clock), paths_(std::move(paths)) {}

  // Opens folder + table + ".DBF" with its single index (built when missing, and always when
  // opened exclusive) under alias (the table name when empty) and leaves it current. Shows
  // "ไม่พบแฟ้ม <title>" or "ไม่สามารถเปิดแฟ้ม <title>" and returns false on failure. The index
  // file lies in indexFolder when one is given (a run's private index), else beside the table.
  bool OPEN(const std::string& folder, const std::string& table, const std::string& keyExpression,
            bool exclusive, const std::string& title, const std::string& indexName,
            const std::string& alias = {}, const std::string& indexFolder = {});
  // Opens path + ".DBF" into the current work area, retrying for limitSeconds (0: no limit).
  bool NET_USE(const std::string& pathWithoutExtension, bool exclusive, int limitSeconds,
               const std::string& alias = {});
  bool REC_LOCK(int limitSeconds);
  bool FIL_LOCK(int limitSeconds);
  // The file lock and the append lock of the current table together, retried as FIL_LOCK: while
  // both are held no other station changes or appends a record, so what is read is one moment of
  // the table. Released by the area's unlock or close.
  bool snapshotLock(int limitSeconds);
  bool ADD_REC(int limitSeconds);
  // Positions after every key that begins with prefix; at end of file for an empty prefix.
  bool E_SEEK(const std::string& prefix);
  // Writes every changed record and its keys to disk (durably). False when the operator let
  // a failure continue with the default result.
  bool commitAll();
  // Every routine here hands a failure of the table engine (damaged file, I/O error) to the
  // runtime's error handler: Retry runs the routine again, Default gives its false result.

  // The host path of a table or index file named by a Windows-style folder and a name, matched
  // without regard to case (a new file is named in lower case). Names that would leave their
  // folder are refused with an empty result.
  std::string hostFile(const std::string& folder, const std::string& name, const std::string& extension) const;

  // How long a wait without limit goes on before it tells the operator which table it waits for.
  static constexpr int kWaitNoticeMs = 3000;
  static constexpr int kPauseMs = 20;

 private:
  template <typename Attempt>
  bool retry(int limitSeconds, const std::string& what, Attempt attempt);
  template <typename Attempt>
  bool guardedRetry(const char* routine, int limitSeconds, Attempt attempt);
  bool seekAfter(const std::string& prefix);

  xbase::Runtime& rt_;
  common::OperatorInterface& ui_;
  const platform::Clock& clock_;
  platform::PathMap paths_;
};

}  // namespace storage
