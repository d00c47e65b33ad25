#include "accounts/transaction_write.h"

#include <vector>

#include "common/thai_text.h"
#include "storage/transaction_kind.h"

namespace accounts {

using common::thai;
using xbase::Value;

namespace {

void tellRefused(BookingContext& c, int kind) {
  const storage::TransactionKind* k = storage::transactionKind(kind);
  c.ui.message(thai(k && !k->weighing ? "บันทึกข้อมูลไม่สำเร็จ เอกสารและยอดบัญชีคงเดิม" : "บันทึกข้อมูลไม่สำเร็จ ใบชั่งและยอดบัญชีคงเดิม"),
               thai("  ส่วนบันทึกข้อมูล"));
}

}  // namespace

WriteResult appendTransaction(BookingContext& c, int kind, const std::function<void(xbase::WorkArea&)>& write,
                              bool book) {
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  if (!w || !w->isOpen()) return WriteResult::Refused;
  ws.select(w->number());
  // A booked append waits while a period closing runs (a first weighing books nothing: it never
  // waits); cancelling that wait writes nothing.
  storage::BookingHold hold(book ? c.closing : nullptr, c.closingWait, c.ui);
  if (!hold.held()) return WriteResult::Refused;
  ws.select(w->number());
  if (!c.access.ADD_REC(0)) return WriteResult::Refused;
  const uint32_t record = w->recNo();
  write(*w);
  if (book) moveActiveBack(c, transactionOf(*w, kind).date);
  bool ok = c.access.commitAll();
  if (ok && book) {
    ok = UPSTATUS(c, kind, +1);
    if (!ok) {
      // The new record holds its append lock still: it is marked, so it never counts.
      ws.select(w->number());
      w->goTo(record);
      w->setDeleted(true);
      c.access.commitAll();
    }
  }
  ws.select(w->number());
  w->unlock();
  w->goTo(record);
  if (!ok) tellRefused(c, kind);
  return ok ? WriteResult::Written : WriteResult::Refused;
}

WriteResult rewriteTransaction(BookingContext& c, int kind, uint32_t record, const Rewrite& how) {
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  if (!w || !w->isOpen()) return WriteResult::Refused;
  storage::BookingHold hold(c.closing, c.closingWait, c.ui);  // waits while a period closing runs
  if (!hold.held()) return WriteResult::Refused;
  ws.select(w->number());
  w->goTo(record);
  if (!c.access.REC_LOCK(0)) return WriteResult::Refused;  // the record as stored now
  if (const std::string why = how.refuse ? how.refuse(*w) : std::string(); !why.empty()) {
    w->unlock();
    c.ui.message(why, thai("  ส่วนบันทึกข้อมูล"));
    return WriteResult::Refused;
  }
  std::vector<Value> before;
  for (size_t i = 0; i < w->table().fields().size(); ++i) before.push_back(w->get(static_cast<int>(i)));
  const bool markedBefore = w->deleted();
  const bool wasBooked = how.booked(*w);
  // The lock stays held from here to the end: no other workstation changes the record between
  // the take-out and the booking.
  bool ok = !wasBooked || UPSTATUS(c, kind, -1);
  if (ok) {
    ws.select(w->number());
    how.write(*w);
    if (how.booked(*w)) moveActiveBack(c, transactionOf(*w, kind).date);
    ok = c.access.commitAll();
    if (ok && how.booked(*w)) ok = UPSTATUS(c, kind, +1);
    if (!ok) {
      // Back to the stored values, and their booking back in.
      ws.select(w->number());
      w->goTo(record);
      for (size_t i = 0; i < before.size(); ++i) w->put(static_cast<int>(i), before[i]);
      w->setDeleted(markedBefore);
      c.access.commitAll();
      if (wasBooked) UPSTATUS(c, kind, +1, false);
    }
  }
  ws.select(w->number());
  w->unlock();
  w->goTo(record);
  if (!ok) tellRefused(c, kind);
  return ok ? WriteResult::Written : WriteResult::Refused;
}

}  // namespace accounts
