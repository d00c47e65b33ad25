/*
 * Adds, changes and marks the merchants' STATUS day records by hand. Each change first passes the
 * lock-date checks and then waits out a running period closing through storage::BookingHold. It
 * then takes a table or record lock, checks again under that lock what the operator was shown,
 * writes, commits with commitAll and unlocks.
 */
#include "accounts/opening_balance.h"

#include "accounts/business_day.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "xbase/date.h"
#include "xbase/value_text.h"

namespace accounts {

using common::thai;
using common::trimmed;
using xbase::Value;

namespace {

// What N 12,2 holds.
constexpr double kLowest = -99999999.99, kHighest = 999999999.99;

xbase::WorkArea* statusArea(BookingContext& c) {
  xbase::WorkArea* s = c.rt.workspace().find("STATUS");
  return s && s->isOpen() ? s : nullptr;
}

// Builds the STATUS index key: the date as YYYYMMDD followed by the code, blank-padded or cut to
// the CODE field's width. For example, code "A1" with width 4 becomes "A1  ".
std::string keyOf(xbase::JulianDay date, const std::string& code, int width) {
  std::string padded = code;
  padded.resize(static_cast<size_t>(width), ' ');
  return xbase::dtos(date) + padded;
}

}  // namespace

bool hasMovements(xbase::WorkArea& s) {
  if (s.eof()) return false;
  for (const xbase::Field& f : s.table().fields()) {
    const std::string name = f.name;
    // Only numeric fields count, and M_BEG and P_BEG are excluded, so a record carrying only
    // opening balances may still change day or be marked.
    if (f.type != 'N' || name == "M_BEG" || name == "P_BEG") continue;
    if (s.get(name).asNumber() != 0) return true;
  }
  return false;
}

bool statusChangeable(BookingContext& c, xbase::WorkArea& s) {
  // At end of file there is no stored date to check; otherwise lockedRefusal decides and tells the
  // operator.
  return s.eof() || !lockedRefusal(c.rt, c.ui, s.get("DATE").asDate());
}

bool statusKeyFree(BookingContext& c, const std::string& openedKey, const std::string& newKey) {
  xbase::WorkArea* s = statusArea(c);
  // Keeping the opened key, or having no open STATUS area, counts as free.
  if (!s || trimmed(openedKey) == trimmed(newKey)) return true;
  const uint32_t at = s->eof() ? 0 : s->recNo();
  const bool taken = s->seek(newKey);
  // The seek moves the record pointer, so the record the operator was on is put back, or 0 when it
  // was at end of file.
  s->goTo(at);
  if (taken) c.ui.alert(thai("รหัสนี้มีในตารางข้อมูลแล้ว !"), thai("คำเตือน"));
  return !taken;
}

bool saveOpeningBalance(BookingContext& c, uint32_t record, const OpeningBalance& b) {
  xbase::WorkArea* s = statusArea(c);
  if (!s) return false;
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  if (b.date == xbase::kEmptyDate || trimmed(b.code).empty()) {
    c.ui.message(thai("การระบุข้อมูลยังไม่ครบถ้วน"), box);
    return false;
  }
  // An absent value is not checked, since it is not written.
  for (const std::optional<double>& v : {b.quantity, b.money})
    if (v && (*v < kLowest || *v > kHighest)) {
      c.ui.message(thai("จำนวนเกินกว่าที่บันทึกได้ (-99,999,999.99 ถึง 999,999,999.99)"), box);
      return false;
    }
  if (!DAYLOCK(c.rt, c.ui, b.date)) return false;
  xbase::Workspace& ws = c.rt.workspace();
  ws.select(s->number());
  const int width = s->table().fields()[static_cast<size_t>(s->fieldIndex("CODE"))].len;
  const std::string key = keyOf(b.date, b.code, width);
  storage::BookingHold hold(c.closing, c.closingWait, c.ui);  // waits while a period closing runs
  if (!hold.held()) return false;
  // FIL_LOCK and ADD_REC act on the selected area, so STATUS is selected again after the hold.
  ws.select(s->number());
  // The key is tested and the record written under the table's lock: two workstations never
  // store one merchant and day twice.
  if (!c.access.FIL_LOCK(0)) return false;
  // Every refusal after FIL_LOCK unlocks the table and returns to the record being changed. An
  // empty message means the operator was already told, as statusChangeable does.
  auto refuse = [&](const std::string& message, const std::string& title) {
    s->unlock();
    if (!message.empty()) c.ui.message(message, title);
    if (record) s->goTo(record);
    return false;
  };
  // A seek hit on the record being changed is no conflict. A new record passes 0, which matches no
  // record number, since records start at 1.
  if (s->seek(key) && s->recNo() != record) {
    s->unlock();
    c.ui.alert(thai("รหัสนี้มีในตารางข้อมูลแล้ว !"), thai("คำเตือน"));
    if (record) s->goTo(record);
    return false;
  }
  if (record) {
    s->goTo(record);  // as stored now
    if (!statusChangeable(c, *s)) return refuse("", "");
    // The day and merchant are compared as stored under the lock, so a booking made since the form
    // opened is seen.
    const bool moved = s->get("DATE").asDate() != b.date || trimmed(s->get("CODE").asText()) != trimmed(b.code);
    if (moved && hasMovements(*s))
      return refuse(thai("ยอดนี้มีรายการเคลื่อนไหวแล้ว เปลี่ยนวันที่หรือรหัสพ่อค้าไม่ได้"), box);
  } else if (!c.access.ADD_REC(0)) {
    return refuse("", "");
  }
  s->put("DATE", Value::date(b.date));
  s->put("CODE", Value::text(b.code));
  // An absent value leaves the stored field exactly as it was; present values are written as N
  // 12,2.
  if (b.quantity) s->put("P_BEG", Value::number(*b.quantity, 12, 2));
  if (b.money) s->put("M_BEG", Value::number(*b.money, 12, 2));
  // The record number is kept before the commit and unlock, so the saved record stays current
  // afterwards.
  const uint32_t saved = s->recNo();
  const bool ok = c.access.commitAll();
  s->unlock();
  s->goTo(saved);
  return ok;
}

bool toggleStatusMark(BookingContext& c) {
  xbase::WorkArea* s = statusArea(c);
  if (!s || s->eof() || !statusChangeable(c, *s)) return false;
  const bool marked = s->deleted();
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  // Only setting a mark is refused on movements; taking a mark away is not.
  if (!marked && hasMovements(*s)) {
    c.ui.message(thai("ยอดนี้มีรายการเคลื่อนไหวแล้ว ทำเครื่องหมายลบไม่ได้"), box);
    return false;
  }
  if (!c.ui.askYesNo(thai(marked ? "ยกเลิกเครื่องหมายลบ" : "สั่งทำเครื่องหมายลบ"), thai("กรุณายืนยันการทำงาน"), false))
    return false;
  storage::BookingHold hold(c.closing, c.closingWait, c.ui);
  if (!hold.held()) return false;
  c.rt.workspace().select(s->number());
  if (!c.access.REC_LOCK(0)) return false;
  // Booked or marked from elsewhere since the question: nothing changes.
  if (s->deleted() != marked || (!marked && hasMovements(*s))) {
    s->unlock();
    c.ui.message(thai("ข้อมูลนี้ถูกเปลี่ยนจากเครื่องอื่นแล้ว กรุณาตรวจสอบอีกครั้ง"), box);
    return false;
  }
  // The mark is flipped from the state the operator confirmed, which was checked again under the
  // record lock just above.
  s->setDeleted(!marked);
  const bool ok = c.access.commitAll();
  s->unlock();
  return ok;
}

}  // namespace accounts
