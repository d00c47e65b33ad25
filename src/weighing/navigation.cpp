#include "weighing/navigation.h"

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
  const uint32_t record = w->recNo();
  if (!c.access.REC_LOCK(0)) return false;
  if (w->deleted() != marked) {
    ws.unlockAll();
    c.ui.message(thai("ข้อมูลนี้ถูกเปลี่ยนจากเครื่องอื่นแล้ว กรุณาตรวจสอบอีกครั้ง"), thai("  กรุณายืนยันการทำงาน"));
    return false;
  }
  // The booking follows the state stored now, not the one shown when the question was asked.
  const bool completedNow = !weighing || w->get("STAT").asText() == "2";
  w->setDeleted(!marked);
  const bool ok = c.access.commitAll();
  ws.unlockAll();
  if (!ok) return false;
  if (completedNow && !accounts::UPSTATUS(c, kind, marked ? +1 : -1)) {
    // The day record could not follow: the mark goes back to what it was.
    w->goTo(record);
    if (c.access.REC_LOCK(0)) {
      w->setDeleted(marked);
      c.access.commitAll();
      ws.unlockAll();
    }
    w->goTo(record);
    c.ui.message(thai("บันทึกข้อมูลไม่สำเร็จ ใบชั่งและยอดบัญชีคงเดิม"), thai("  กรุณายืนยันการทำงาน"));
    return false;
  }
  w->goTo(record);
  return true;
}

}  // namespace weighing
