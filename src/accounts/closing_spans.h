// The period closing as commands run it by themselves (the close command, and a report that needs
// the figures of today): from where the next closing starts up to a day, in spans of at most 60
// days, since one closing takes no more; and the decision whether a report must close first.
#pragma once

#include <functional>

#include "storage/closing_lock.h"
#include "accounts/period_closing.h"

namespace accounts {

// The longest period one closing takes (days, first and last counted).
constexpr int kClosingSpanDays = 60;

// CALCLOOP over first..last as successive closings of at most kClosingSpanDays days, each
// starting on the last day of the one before (that day's openings are the carry of the closing
// before it). closed is told each completed closing. The result is the last closing run's: done
// only when every span closed; a failed or refused span ends the run.
ClosingResult closeInSpans(ClosingContext& c, xbase::JulianDay first, xbase::JulianDay last,
                           const std::function<void(const ClosingResult&)>& closed = {});

// Whether a report's figures wait for a closing: something was booked since the last one
// (CNEEDCALC), or where the next closing starts (closingStart) is not known or lies before today's
// business day.
bool closingPending(xbase::Runtime& rt, const storage::ClosingLock& lock);

// Before a report run without a window: the pending closing, from where the next closing starts
// up to today's business day, in spans (closeInSpans). Whether the report may go on: nothing was
// pending, or every span closed. False means no report: its figures would be stale; the operator
// was told why (the start not known: its fault; a closing that failed: the closing's message).
bool closeBeforeReport(ClosingContext& c, const std::function<void(const ClosingResult&)>& closed = {});

}  // namespace accounts
