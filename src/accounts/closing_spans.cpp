/*
 * Runs a period closing span by span and decides whether a report must close first;
 * closeBeforeReport chains closingPending, closingStart and closeInSpans.
 */
#include "accounts/closing_spans.h"

#include <algorithm>

#include "accounts/business_day.h"
#include "accounts/recalculation_start.h"
#include "common/thai_text.h"

namespace accounts {

using xbase::JulianDay;
using xbase::Value;

ClosingResult closeInSpans(ClosingContext& c, JulianDay first, JulianDay last,
                           const std::function<void(const ClosingResult&)>& closed) {
  while (true) {
    // first+59 keeps each span at 60 days counted inclusively. With first D and last D+100, the
    // spans are D..D+59, then D+59..D+100.
    const ClosingResult r = CALCLOOP(c, first, std::min(last, first + (kClosingSpanDays - 1)));
    if (!r.done) return r;
    if (closed) closed(r);
    if (r.last >= last) return r;
    first = r.last;
  }
}

bool closingPending(xbase::Runtime& rt, const storage::ClosingLock& lock) {
  const Value* needed = rt.vars().find("CNEEDCALC");
  const bool booked = needed && needed->type() == Value::Type::Logical && needed->asLogical();
  const JulianDay start = closingStart(rt, lock).day;  // empty: not known
  return booked || start == xbase::kEmptyDate || start < todaysBusinessDay(rt);
}

bool closeBeforeReport(ClosingContext& c, const std::function<void(const ClosingResult&)>& closed) {
  if (!closingPending(c.rt, c.lock)) return true;
  const ClosingStart start = closingStart(c.rt, c.lock);
  if (!start.fault.empty()) {
    c.ui.message(start.fault, common::thai("  ส่วนทำการคำนวณ"));
    return false;
  }
  // A start later than today's business day still closes that start day itself.
  return closeInSpans(c, start.day, std::max(start.day, todaysBusinessDay(c.rt)), closed).done;
}

}  // namespace accounts
