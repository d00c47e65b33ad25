// UPSTATUS: books the transaction of the work area "WDATA" into the merchants' day records of the
// work area "STATUS", or takes it out (sign -1). Each addition is made under the record's lock
// to the value read after the lock was taken, so workstations booking at once add up; a day
// record that does not exist yet is created under the table's lock, so two workstations never
// create two records of one merchant and day. Only the locks it takes are released: the caller may
// hold the transaction's record lock across the booking.
#pragma once

#include <functional>

#include "storage/closing_lock.h"
#include "accounts/status_posting.h"
#include "common/operator_interface.h"
#include "storage/table_access.h"

namespace accounts {

struct BookingContext {
  xbase::Runtime& rt;
  storage::TableAccess& access;
  common::OperatorInterface& ui;
  // Writes "Date"/"Active" of the configuration (CLASTAC moved back); throws (an I/O failure
  // naming the file) when it cannot.
  std::function<void(xbase::JulianDay)> writeActive;
  // The closing lock a booking holds around its writes (none: no closing can run meanwhile), and
  // how the operator waits while a closing runs (false cancels: nothing is written).
  storage::ClosingLock* closing = nullptr;
  storage::ClosingWait closingWait = {};
};

// The transaction of kind 1..9 on the area's current record.
Transaction transactionOf(xbase::WorkArea& wdata, int kind);

// Books (sign +1) or takes out (-1). Plays cue 10 on a booking when playSound; moves CLASTAC and
// the installation's recalculation start back to the transaction's day, whatever the sign,
// before the first posting (a booking stopped half-way is then replayed by the next closing);
// writes the audit rows of a take-out when CAUDITR is "Y" (the screen's edit values under their
// names); sets CNEEDCALC. "WDATA" is current after. False when a lock or an append could not be
// had (the operator let a failure pass).
bool UPSTATUS(BookingContext& c, int kind, int sign, bool playSound = true);

// Moves CLASTAC ("Date"/"Active", written) and the installation's recalculation start beside the
// closing lock back to date when date is earlier; a write that fails goes to the error handler.
// Called under the booking's hold of the closing lock. A save does it
// before it writes a transaction that it books, and UPSTATUS before its first posting: a station
// stopped anywhere between the write and the last posting leaves the day to the next closing,
// which replays it from the stored transaction.
void moveActiveBack(BookingContext& c, xbase::JulianDay date);

// The audited fields of a transaction as AUDITADD takes them: stored and edit expression,
// caption (UTF-8) and the nine-character kind mask.
struct AuditedField {
  const char* stored;
  const char* edited;
  const char* caption;
  const char* kinds;
};
const std::vector<AuditedField>& auditedFields();

}  // namespace accounts
