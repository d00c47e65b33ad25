#include "weighing/navigation.h"

#include "accounts/transaction_write.h"
#include "common/thai_text.h"
#include "xbase/value_text.h"

namespace weighing {

using common::thai;
using xbase::Value;

void PROCMOVE(xbase::Runtime& rt, int mode) {
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return;
  rt.workspace().select(w->number());
  switch (mode) {
    case 1:
      w->skip(1);
      if (w->eof()) w->skip(-1);
      break;
    case 2:
      if (!w->bof()) w->skip(-1);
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
  if (!w || !w->isOpen() || w->eof() || kind < 1 || kind > 9) return false;
  ws.select(w->number());
  const bool weighing = kind <= 6;
  const bool completed = !weighing || w->get("STAT").asText() == "2";
  const Value* lock = c.rt.vars().find("CLOCKAC");
  const xbase::JulianDay day = w->get(weighing ? "DAYOUT" : "DATE").asDate();
  if (completed && lock && lock->type() == Value::Type::Date && day != xbase::kEmptyDate && day < lock->asDate()) {
    c.ui.message(thai("ห้ามแก้ไขข้อมูลก่อนหน้า ") + xbase::dateToText(lock->asDate()), thai("  ส่วนควบคุมการคำนวณ"));
    return false;
  }
  const bool marked = w->deleted();
  if (!c.ui.askYesNo(thai(marked ? "ยกเลิกการสั่งลบข้อมูลนี้" : "สั่งทำเครื่องหมายลบข้อมูลนี้"), thai("  กรุณายืนยันการทำงาน"),
                     false))
    return false;
  accounts::Rewrite how;
  how.refuse = [marked](xbase::WorkArea& a) {
    return a.deleted() != marked ? thai("ข้อมูลนี้ถูกเปลี่ยนจากเครื่องอื่นแล้ว กรุณาตรวจสอบอีกครั้ง") : std::string();
  };
  // The booking follows the state stored now, not the one shown when the question was asked.
  how.booked = [weighing](xbase::WorkArea& a) { return !a.deleted() && (!weighing || a.get("STAT").asText() == "2"); };
  how.write = [marked](xbase::WorkArea& a) { a.setDeleted(!marked); };
  return accounts::rewriteTransaction(c, kind, w->recNo(), how) == accounts::WriteResult::Written;
}

}  // namespace weighing
