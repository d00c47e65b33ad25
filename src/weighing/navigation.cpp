/*
 * Moves through WDATA and toggles the deletion mark. PROCMOVE keeps the pointer on a record at
 * both ends. PDELETE checks the lock date, asks the operator, and then flips the mark through
 * rewriteTransaction, whose refuse, booked and write callbacks run on the record as re-read under
 * its lock.
 */
#include "weighing/navigation.h"

#include "accounts/business_day.h"
#include "accounts/transaction_write.h"
#include "common/thai_text.h"
#include "storage/transaction_kind.h"

namespace weighing {

using common::thai;

void PROCMOVE(xbase::Runtime& rt, int mode) {
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return;
  rt.workspace().select(w->number());
  switch (mode) {
    case 1:
      w->skip(1);
      // Skipping past the last record reaches end of file, so it steps back and the last record
      // stays current.
      if (w->eof()) w->skip(-1);
      break;
    case 2:
      if (!w->bof()) w->skip(-1);
      // Previous on the first record sets bof, which goTop answers.
      if (w->bof()) w->goTop();
      break;
    case 3: w->goBottom(); break;
    case 4: w->goTop(); break;
    default: break;
  }
}

bool PDELETE(accounts::BookingContext& c, int kind) {
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  const storage::TransactionKind* k = storage::transactionKind(kind);
  if (!w || !w->isOpen() || w->eof() || !k) return false;
  ws.select(w->number());
  const bool weighing = k->weighing;
  // A document counts as completed. A waiting weighing is not tested against the lock date, so it
  // can be marked whatever its date.
  const bool completed = !weighing || w->get("STAT").asText() == "2";
  if (completed && accounts::lockedRefusal(c.rt, c.ui, w->get(k->dateField).asDate())) return false;
  const bool marked = w->deleted();
  if (!c.ui.askYesNo(thai(marked ? "ยกเลิกการสั่งลบข้อมูลนี้" : "สั่งทำเครื่องหมายลบข้อมูลนี้"), thai("  กรุณายืนยันการทำงาน"),
                     false))
    return false;
  accounts::Rewrite how;
  how.refuse = [marked](xbase::WorkArea& a) {
    // The write is refused when the stored mark no longer matches the one the question was about.
    return a.deleted() != marked ? thai("ข้อมูลนี้ถูกเปลี่ยนจากเครื่องอื่นแล้ว กรุณาตรวจสอบอีกครั้ง") : std::string();
  };
  // The booking follows the state stored now, not the one shown when the question was asked.
  how.booked = [weighing](xbase::WorkArea& a) { return !a.deleted() && (!weighing || a.get("STAT").asText() == "2"); };
  how.write = [marked](xbase::WorkArea& a) { a.setDeleted(!marked); };
  return accounts::rewriteTransaction(c, kind, w->recNo(), how) == accounts::WriteResult::Written;
}

}  // namespace weighing
