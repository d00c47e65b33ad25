// The weighing steps behind the screens' buttons, without a window: the plate lookup of a waiting
// ticket, and the save of a first weighing (step 1), a second weighing (2) or a correction (3)
// from the screen variables (CTICKET, CTRUCK, CCOMPANY ... as the screens hold them) into the
// work area "WDATA", with the booking into the merchants' day records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "accounts/status_booking.h"
#include "storage/running_numbers.h"

namespace weighing {

// The first waiting ticket (STAT "1") of the plate in the key order of STAT+TRUCK, passing over
// tickets marked for deletion (they are never completed). The record number, or nothing.
std::optional<uint32_t> findWaiting(xbase::Runtime& rt, const std::string& plate);

struct SaveContext {
  xbase::Runtime& rt;
  storage::TableAccess& access;
  common::OperatorInterface& ui;
  storage::RunningNumbers& numbers;
  accounts::BookingContext& booking;
};

enum class SaveResult {
  Saved,    // CPOS-like: the saved record is current
  Refused,  // the step stays open; the operator has been told why
};

// Checks and saves the step of kind 1..6 on the ticket at `ticket` (steps 2 and 3; ignored for a
// first weighing, which appends). A first weighing takes its number now (no number, no
// save) and is written whole while its append holds the lock. A second weighing
// re-reads the ticket under its lock and refuses one that another workstation completed or
// marked meanwhile. A correction of a completed ticket takes out what is stored now and books the
// new values.
SaveResult saveTicket(SaveContext& c, int kind, int step, uint32_t ticket = 0);

}  // namespace weighing
