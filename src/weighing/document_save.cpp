#include "weighing/document_save.h"

#include <cctype>

#include "accounts/business_day.h"
#include "accounts/transaction_write.h"
#include "common/thai_text.h"
#include "weighing/family.h"
#include "weighing/record_display.h"
#include "xbase/value_text.h"

namespace weighing {

using common::thai;
using xbase::Value;

namespace {

Value var(xbase::Runtime& rt, const char* name) {
  const Value* v = rt.vars().find(name);
  return v ? *v : Value();
}

std::string trimmed(const Value& v) {
  if (v.type() != Value::Type::Text) return {};
  std::string t = v.asText();
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// Whether code is in the code table of that alias (open on its code order).
bool known(xbase::Runtime& rt, const char* alias, const std::string& code) {
  xbase::WorkArea* t = rt.workspace().find(alias);
  if (!t || !t->isOpen() || t->orderCount() == 0) return true;  // nothing to check against
  const bool found = t->seek(code) && trimmed(t->get("CODE")) == code;
  return found;
}

std::string lockText(xbase::Runtime& rt) {
  const Value* lock = rt.vars().find("CLOCKAC");
  return thai("ห้ามแก้ไขข้อมูลก่อนหน้า ") + (lock && lock->type() == Value::Type::Date ? xbase::dateToText(lock->asDate()) : "");
}

bool beforeLock(xbase::Runtime& rt, xbase::JulianDay day) {
  const Value* lock = rt.vars().find("CLOCKAC");
  return lock && lock->type() == Value::Type::Date && lock->asDate() != xbase::kEmptyDate && day != xbase::kEmptyDate &&
         day < lock->asDate();
}

}  // namespace

bool realTime(const std::string& t) {
  if (t.size() < 5 || t[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (!std::isdigit(static_cast<unsigned char>(t[static_cast<size_t>(i)]))) return false;
  const int hours = (t[0] - '0') * 10 + (t[1] - '0'), minutes = (t[3] - '0') * 10 + (t[4] - '0');
  return hours < 24 && minutes < 60 && t.find_first_not_of(' ', 5) == std::string::npos;
}

bool numberAvailable(xbase::Runtime& rt, common::OperatorInterface& ui, const std::string& number, uint32_t record) {
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  if (number.size() != 6 || number.find_first_not_of("0123456789") != std::string::npos) {
    ui.message(thai("เลขที่เอกสารต้องเป็นตัวเลข 6 หลัก"), box);
    return false;
  }
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return true;
  const uint32_t at = w->eof() ? 0 : w->recNo();
  bool used = false;
  for (uint32_t r = 1; r <= w->recCount() && !used; ++r) {
    if (r == record) continue;
    w->goTo(r);
    used = w->get("TICKET").asText() == number;
  }
  w->goTo(at);
  if (used) ui.message(thai("เลขที่เอกสารนี้มีอยู่แล้ว"), box);
  return !used;
}

SaveResult saveDocument(SaveContext& c, int kind, bool append, uint32_t record) {
  const Family* f = family(kind);
  xbase::WorkArea* w = c.rt.workspace().find("WDATA");
  if (!f || !f->document || !w) return SaveResult::Refused;
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  if (!append) {
    w->goTo(record);
    if (!w->eof() && beforeLock(c.rt, w->get("DATE").asDate())) {
      c.ui.message(lockText(c.rt), thai("  ส่วนควบคุมการคำนวณ"));
      return SaveResult::Refused;
    }
  }
  const std::string number = trimmed(var(c.rt, "CTICKET")), company = trimmed(var(c.rt, "CCOMPANY"));
  const double amount = var(c.rt, "CAMOUNT").asNumber();
  const Value date = var(c.rt, "CDATE");
  if (number.empty() || amount == 0 || company.empty() || date.type() != Value::Type::Date ||
      date.asDate() == xbase::kEmptyDate) {
    c.ui.message(thai("การระบุข้อมูลยังไม่ครบถ้วน"), box);
    return SaveResult::Refused;
  }
  if (f->amount == AmountRule::Positive && amount < 0) {
    c.ui.message(thai("จำนวนเงินต้องมากกว่าศูนย์"), box);
    return SaveResult::Refused;
  }
  if (!known(c.rt, "COMPANY", company)) {
    c.ui.message(thai("ไม่พบรหัสพ่อค้า ") + company, box);
    return SaveResult::Refused;
  }
  if (f->product) {
    const std::string product = trimmed(var(c.rt, "CPRODUCT"));
    if (!product.empty() && !known(c.rt, "PRODUCT", product)) {
      c.ui.message(thai("ไม่พบรหัสสินค้า ") + product, box);
      return SaveResult::Refused;
    }
  }
  if (!accounts::DAYLOCK(c.rt, c.ui, date.asDate())) return SaveResult::Refused;
  if (!realTime(var(c.rt, "CTIME").asText())) {
    c.ui.message(thai("เวลาไม่ถูกต้อง ต้องเป็นชั่วโมง:นาที"), box);
    return SaveResult::Refused;
  }
  c.rt.workspace().select(w->number());
  // A closing under way is waited for before a number is taken: a cancelled wait leaves no gap.
  accounts::BookingHold hold(c.booking.closing, c.booking.closingWait);
  if (!hold.held()) return SaveResult::Refused;
  c.rt.workspace().select(w->number());
  if (append) {
    const std::optional<std::string> taken = c.numbers.next('W', kind);
    if (!taken) return SaveResult::Refused;  // told by the counter; no document without a number
    c.rt.vars().assign("CTICKET", Value::text(*taken));
    return accounts::appendTransaction(c.booking, kind, [&](xbase::WorkArea& a) { storeRecord(c.rt, a, *f, ""); },
                                       true) == accounts::WriteResult::Written
               ? SaveResult::Saved
               : SaveResult::Refused;
  }
  w->goTo(record);
  if (!w->eof() && w->get("TICKET").asText() != number && !numberAvailable(c.rt, c.ui, number, record))
    return SaveResult::Refused;
  accounts::Rewrite how;
  how.refuse = [&c](xbase::WorkArea& a) {
    if (a.deleted()) return thai("ข้อมูลนี้ถูกสั่งลบ");
    if (beforeLock(c.rt, a.get("DATE").asDate())) return lockText(c.rt);
    return std::string();
  };
  how.booked = [](xbase::WorkArea& a) { return !a.deleted(); };
  how.write = [&](xbase::WorkArea& a) { storeRecord(c.rt, a, *f, ""); };
  return accounts::rewriteTransaction(c.booking, kind, record, how) == accounts::WriteResult::Written
             ? SaveResult::Saved
             : SaveResult::Refused;
}

}  // namespace weighing
