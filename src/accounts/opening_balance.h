// Opening balances set by hand on the merchants' day records (the work area "STATUS"): a record
// added or changed keeps the one-record-per-merchant-and-day rule under the table's lock, only
// DATE, CODE, P_BEG and M_BEG are written (totals booked meanwhile stay), and a record that
// carries booked movements keeps its day and merchant, so no booked transaction is detached
// from its day. Records before the lock date CLOCKAC are neither changed nor marked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "accounts/status_booking.h"

namespace accounts {

struct OpeningBalance {
  xbase::JulianDay date = xbase::kEmptyDate;
  std::string code;
  // Nothing: the value as stored stays, to the last decimal (an untouched field).
  std::optional<double> quantity;
  std::optional<double> money;
};

// Whether the current record has any total, count, charge or interest that is not zero.
bool hasMovements(xbase::WorkArea& status);

// Whether the current record may be changed or marked; tells the operator why not (the lock date).
bool statusChangeable(BookingContext& c, xbase::WorkArea& status);

// Whether no record other than the one with the opened key has the new key ("YYYYMMDD" + code);
// the alert "รหัสนี้มีในตารางข้อมูลแล้ว !" when one has.
bool statusKeyFree(BookingContext& c, const std::string& openedKey, const std::string& newKey);

// Adds (record 0) or changes the record. False, with the operator told, when the date lies before
// the lock date, the key is taken, a value does not fit the field, the record carrying movements
// would change its day or merchant, or a lock could not be had. The saved record is current.
bool saveOpeningBalance(BookingContext& c, uint32_t record, const OpeningBalance& balance);

// Sets or takes away the deletion mark of the current record after the operator confirmed; a
// record carrying movements is not marked. True when the mark changed.
bool toggleStatusMark(BookingContext& c);

}  // namespace accounts
