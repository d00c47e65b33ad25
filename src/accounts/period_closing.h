// The period closing: for the business days first..last it clears the day totals of the
// merchants' day records, replays every transaction of the period into them (the postings of
// the booking), and walks each merchant concerned day by day, charging the service fee and the
// interest on a debit balance and carrying the closing balances forward to the next day's
// opening, up to the day after the period (accounts/day_walk.h). The run stores results, never
// adds to them, and never changes the first day's openings, so running it again over the same
// period gives the same tables; a run interrupted half-way is completed by the next one.
// Bookings are kept out while it changes day records (the closing lock).
#pragma once

#include <functional>
#include <string>

#include "accounts/business_day.h"
#include "storage/closing_lock.h"
#include "accounts/closing_terms.h"
#include "accounts/day_walk.h"
#include "common/operator_interface.h"
#include "storage/table_access.h"

namespace accounts {

struct ClosingContext {
  xbase::Runtime& rt;
  storage::TableAccess& access;
  common::OperatorInterface& ui;
  storage::ClosingLock& lock;
  // Writes "Date"/"Active" of the configuration durably; false when it could not.
  std::function<bool(xbase::JulianDay)> writeActive;
  // Progress texts ("ยกเลิกค่าการคำนวณเดิม", "ขั้นตอนการคำนวณที่ 3", "คำนวณรหัสพ่อค้า C001").
  std::function<void(const std::string&)> progress;
  // Waits for another closing or for bookings under way; false gives up.
  storage::ClosingWait wait;
  std::string user, host;
  // Asked when this station's terms differ from those the last run recorded (the run named, each
  // setting with both values); false ends the run before it changes anything. None: the run goes
  // on with this station's terms.
  std::function<bool(const storage::ClosingRecord& recorded, const std::vector<TermChange>& changes)> acceptTerms = {};
};

struct ClosingResult {
  bool done = false;
  xbase::JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;  // the period run
  bool widened = false;    // an interrupted run's period was taken in
  std::string problem;     // why it failed (UTF-8 free text for logs; the operator was told)
  bool termsRefused = false;  // not run: the terms differ from the last run's and were not accepted
  size_t merchants = 0;    // walked
  size_t records = 0;      // day records written
  double service = 0;      // the service charges of the period, all merchants together
  double interest = 0;     // the interest of the period, all merchants together
};

// What a completed closing tells the operator (code page 874, lines ended by "\n"): the period
// and its days, the merchants walked, the service and interest charged, and the day the next
// closing starts from ("Date"/"Active").
std::string closingSummary(const ClosingResult& r);

// What is wrong with a period of a closing (code page 874, with the operator not yet told), empty
// when nothing. start: where the next closing starts (closingStart; empty when not known). The
// first day may always be start itself, however far back and whatever the lock date CLOCKAC;
// another must lie less than 90 days back, not before the lock date and not after start (the
// days between would lose their carry). The last day not before the first, less than 60 days
// after it, and not before the lock date.
std::string firstDayFault(xbase::Runtime& rt, xbase::JulianDay first, xbase::JulianDay start);
std::string lastDayFault(xbase::Runtime& rt, xbase::JulianDay first, xbase::JulianDay last);

// CALCLOOP: the run over first..last. Every table is opened (and all nine transaction tables
// with them) before anything changes; every table is closed afterwards. On success CNEEDCALC is
// cleared, "Date"/"Active" written, the installation's recalculation start moved past the period
// (recordClosedPeriod) and CLASTAC set to the last day, in that order.
ClosingResult CALCLOOP(ClosingContext& c, xbase::JulianDay first, xbase::JulianDay last);

}  // namespace accounts
