// CLOSECALC: the period closing as the operator starts it (the menu, the toolbar: the period
// dialog first) or as the program starts it by itself (at start-up and before reports: at once
// for the default period unless it spans more than 60 days).
#pragma once

#include <functional>
#include <string>

#include "storage/closing_lock.h"
#include "ui/screen_context.h"

namespace accounts::screens {

struct ClosingScreenContext {
  ui::ScreenContext& screen;
  storage::ClosingLock& lock;
  std::function<bool(xbase::JulianDay)> writeActive;  // "Date"/"Active", durably
  std::string host;
};

// ask: show the period dialog. The period runs from where the next closing starts (closingStart:
// the installation's recalculation start or the station's CLASTAC, the earlier) to today's
// business day; when that start is not known the operator is told why and the dialog asks. A
// closing that ran to its end tells its summary (the period,
// merchants, service and interest charged, the next first day). Returns whether it did.
bool CLOSECALC(ClosingScreenContext& c, bool ask);

// What a save that meets a closing under way shows: a wait naming who closes what, which the
// operator may cancel (the entry stays).
storage::ClosingWait bookingWait(QWidget* parent);

// Before a report: a closing when something was booked since the last one (CNEEDCALC) or where
// the next one starts lies before today's business day (or is not known), for an operator whose permission digit 10 is
// above 1. Whether the report may go on (nothing needed, or the closing ran).
bool closeBeforeReport(ClosingScreenContext& c);

}  // namespace accounts::screens
