// Writing a transaction of the work area "WDATA" (a weighing ticket or a money or stock
// document) so that it and the merchants' day records never disagree: a new record is written
// whole while its append holds the lock; a change is made under the record's lock, held from the
// re-read to the booking, so the values taken out are the stored ones and two workstations never
// take one transaction out twice. A write or a booking that fails on the way puts back the record
// and the booking as they were, and the operator is told. A record that is booked moves Active
// back to its date before it is written, so the next closing replays a save that stopped between
// the write and its booking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "accounts/status_booking.h"

namespace accounts {

enum class WriteResult { Written, Refused };

// Appends a record that write() fills (under the append's lock) and, when book, books it. A new
// record whose booking cannot be made is marked for deletion, so it never counts. The new record
// is current afterwards.
WriteResult appendTransaction(BookingContext& c, int kind, const std::function<void(xbase::WorkArea&)>& write,
                              bool book);

struct Rewrite {
  // Under the lock, on the record as stored now: a message (code page 874) when it may not be
  // changed any more (marked, completed elsewhere ...), empty when it may.
  std::function<std::string(xbase::WorkArea&)> refuse;
  // Whether the record as it stands is booked (a completed weighing; a document always).
  std::function<bool(xbase::WorkArea&)> booked;
  std::function<void(xbase::WorkArea&)> write;
};

// Changes the record at `record`: takes it out of the day records when it is booked as stored
// (UPSTATUS -1, which also audits the changes), writes, and books it when it is booked as
// written. The record is current afterwards.
WriteResult rewriteTransaction(BookingContext& c, int kind, uint32_t record, const Rewrite& how);

}  // namespace accounts
