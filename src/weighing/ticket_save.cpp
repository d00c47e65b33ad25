#include "weighing/ticket_save.h"
#include "platform/host_path.h"

#include <vector>

#include "common/thai_text.h"
#include "weighing/calculation.h"
#include "weighing/family.h"

namespace weighing {

using common::thai;
using xbase::Value;

namespace {

const Value& var(xbase::Runtime& rt, const std::string& name) {
  static const Value none;
  const Value* v = rt.vars().find(name);
  return v ? *v : none;
}

bool blank(const Value& v) {
  return v.isNil() || (v.type() == Value::Type::Text && v.asText().find_first_not_of(' ') == std::string::npos);
}

// Writes the kind's fields from the screen variables (C + field name), STAT and STAFF.
void writeFields(xbase::Runtime& rt, xbase::WorkArea& w, const Family& f, const std::string& state) {
  for (const char* field : f.written) {
    const std::string name = field;
    if (name == "STAT") w.put(field, Value::text(state));
    else if (name == "STAFF") w.put(field, var(rt, "CUSER"));
    else if (name == "TRUCK") w.put(field, Value::text(platform::asciiUpper(var(rt, "CTRUCK").asText())));
    else {
      const Value& v = var(rt, "C" + name);
      if (!v.isNil()) w.put(field, v);
    }
  }
}

// A save that could not be completed (a write refused, a lock not had): the ticket gets back the
// values it had, the booking taken out is booked again, and the operator is told. The ticket
// and the day record never disagree because of a failed save (short of the same failure
// hitting the repair too, which the error handler has then reported).
SaveResult refusedWhole(SaveContext& c, xbase::WorkArea& w, uint32_t ticket, const std::vector<Value>& before,
                        bool bookAgain, int kind) {
  xbase::Workspace& ws = c.rt.workspace();
  ws.select(w.number());
  w.discardChanges();
  w.goTo(ticket);
  if (c.access.REC_LOCK(0)) {
    for (size_t i = 0; i < before.size(); ++i) w.put(static_cast<int>(i), before[i]);
    c.access.commitAll();
    ws.unlockAll();
  }
  if (bookAgain) accounts::UPSTATUS(c.booking, kind, +1);
  w.goTo(ticket);
  c.ui.message(thai("บันทึกข้อมูลไม่สำเร็จ ใบชั่งและยอดบัญชีคงเดิม"), thai("  ส่วนบันทึกข้อมูล"));
  return SaveResult::Refused;
}

}  // namespace

std::optional<uint32_t> findWaiting(xbase::Runtime& rt, const std::string& plate) {
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return std::nullopt;
  const int order = w->order();
  w->setOrder(1);
  std::string truck = platform::asciiUpper(plate);
  truck.resize(20, ' ');
  const std::string key = "1" + truck;
  std::optional<uint32_t> found;
  for (bool hit = w->seek(key); hit && !w->eof() && w->currentKey(1).compare(0, key.size(), key) == 0; w->skip(1)) {
    if (!w->deleted()) {
      found = w->recNo();
      break;
    }
  }
  w->setOrder(order);
  if (found) w->goTo(*found);
  return found;
}

SaveResult saveTicket(SaveContext& c, int kind, int step, uint32_t ticket) {
  const Family* f = family(kind);
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  if (!f || !w || step < 1 || step > 3) return SaveResult::Refused;
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  if (blank(var(c.rt, "CTRUCK")) || blank(var(c.rt, "CCOMPANY")) ||
      ((f->farmer || f->seller) && blank(var(c.rt, "CFARMER")))) {
    c.ui.message(thai("การระบุข้อมูลยังไม่ครบถ้วน"), box);
    return SaveResult::Refused;
  }
  if (step != 1) w->goTo(ticket);
  const bool completedNow = step == 3 && !w->eof() && w->get("STAT").asText() == "2";
  const double win = var(c.rt, "CWIN").asNumber(), wout = var(c.rt, "CWOUT").asNumber();
  if (step == 2 || completedNow) {
    if (f->order == WeightOrder::FirstHeavier && win < wout)
      c.ui.message(thai("น้ำหนักชั่งเข้าต้องมากกว่าน้ำหนักชั่งออก"), box);
    if (f->order == WeightOrder::FirstLighter && win > wout)
      c.ui.message(thai("น้ำหนักชั่งเข้าต้องน้อยกว่าน้ำหนักชั่งออก"), box);
  }
  if (win < 0 || wout < 0) {
    c.ui.message(thai("ไม่รับน้ำหนักชั่งที่ติดลบ"), box);
    return SaveResult::Refused;
  }
  if (f->creditTest && !CRCHECK(c.rt, c.ui, completedNow)) return SaveResult::Refused;

  ws.select(w->number());
  if (step == 1) {
    const std::optional<std::string> number = c.numbers.next('W', kind);
    if (!number) return SaveResult::Refused;  // told by the counter; no ticket without a number
    c.rt.vars().assign("CTICKET", Value::text(*number));
    if (!c.access.ADD_REC(0)) return SaveResult::Refused;
    writeFields(c.rt, *w, *f, "1");
    const bool ok = c.access.commitAll();
    ws.unlockAll();
    return ok ? SaveResult::Saved : SaveResult::Refused;
  }

  w->goTo(ticket);
  if (!c.access.REC_LOCK(0)) return SaveResult::Refused;  // re-reads the ticket as stored now
  const std::string stored = w->get("STAT").asText();
  if (w->deleted() || (step == 2 && stored != "1")) {
    ws.unlockAll();
    c.ui.message(thai(w->deleted() ? "ข้อมูลนี้ถูกสั่งลบ" : "ใบชั่งนี้ชั่งออกจากเครื่องอื่นแล้ว"), box);
    return SaveResult::Refused;
  }
  // The ticket as stored now: what the save puts back when the day record cannot follow.
  std::vector<Value> before;
  for (size_t i = 0; i < w->table().fields().size(); ++i) before.push_back(w->get(static_cast<int>(i)));
  const bool tookOut = step == 3 && stored == "2";
  if (tookOut) {
    // The stored values come out first (and the changes go to the audit trail).
    ws.unlockAll();
    if (!accounts::UPSTATUS(c.booking, kind, -1)) return refusedWhole(c, *w, ticket, before, false, kind);
    w->goTo(ticket);
    if (!c.access.REC_LOCK(0)) return refusedWhole(c, *w, ticket, before, true, kind);
  }
  writeFields(c.rt, *w, *f, step == 2 ? "2" : stored);
  const bool ok = c.access.commitAll();
  ws.unlockAll();
  if (!ok) return refusedWhole(c, *w, ticket, before, tookOut, kind);
  if (w->get("STAT").asText() == "2" && !accounts::UPSTATUS(c.booking, kind, +1))
    return refusedWhole(c, *w, ticket, before, tookOut, kind);
  w->goTo(ticket);
  return SaveResult::Saved;
}

}  // namespace weighing
