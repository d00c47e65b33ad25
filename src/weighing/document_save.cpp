/*
 * Checks the screen variables of a money or stock document and writes the document to WDATA with
 * its booking. saveDocument runs its checks in a fixed order: the lock date of the stored record,
 * completeness, code widths, the amount rule, known codes, the day lock and the time. Only then
 * does it wait on the booking hold. It takes a number for a new document and passes the write to
 * appendTransaction or rewriteTransaction, with storeRecord filling the fields. numberAvailable is
 * used only for an edited record whose number changed.
 */
#include "weighing/document_save.h"

#include <cctype>

#include "accounts/business_day.h"
#include "accounts/transaction_write.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "weighing/family.h"
#include "weighing/record_display.h"
#include "xbase/value_text.h"

namespace weighing {

using common::thai;
using xbase::Value;

namespace {

// The value is trimmed, so an all-blank variable reads as empty in the completeness test.
std::string textOf(xbase::Runtime& rt, const char* name) { return common::trimmed(common::globalText(rt, name)); }

// Whether code is in the code table of that alias (open on its code order).
bool known(xbase::Runtime& rt, const char* alias, const std::string& code) {
  xbase::WorkArea* t = rt.workspace().find(alias);
  // A missing, closed or unindexed table accepts every code.
  if (!t || !t->isOpen() || t->orderCount() == 0) return true;  // nothing to check against
  // The trimmed CODE of the record the seek reached must equal code.
  return t->seek(code) && common::trimmed(t->get("CODE").asText()) == code;
}

}  // namespace

bool realTime(const std::string& t) {
  // Needs a colon at index 2 and digits at 0, 1, 3 and 4; anything after the fifth character must
  // be blank. 23:59 passes, while 24:00 and 9:30 fail.
  if (t.size() < 5 || t[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (!std::isdigit(static_cast<unsigned char>(t[static_cast<size_t>(i)]))) return false;
  const int hours = (t[0] - '0') * 10 + (t[1] - '0'), minutes = (t[3] - '0') * 10 + (t[4] - '0');
  return hours < 24 && minutes < 60 && t.find_first_not_of(' ', 5) == std::string::npos;
}

bool numberAvailable(xbase::Runtime& rt, common::OperatorInterface& ui, const std::string& number, uint32_t record) {
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  // Length and digits are checked before any scan, so 12345 and 12A456 are refused without
  // touching WDATA.
  if (number.size() != 6 || number.find_first_not_of("0123456789") != std::string::npos) {
    ui.message(thai("เลขที่เอกสารต้องเป็นตัวเลข 6 หลัก"), box);
    return false;
  }
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return true;
  // The record pointer is saved (0 at end of file) and restored after the scan, because goTo moves
  // it.
  const uint32_t at = w->eof() ? 0 : w->recNo();
  bool used = false;
  // Scans every record number, marked ones included, skips the edited record and stops at the
  // first match.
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
  // Only document kinds with a WDATA area are saved here; a weighing kind is refused at once.
  if (!f || !f->document() || !w) return SaveResult::Refused;
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  if (!append) {
    w->goTo(record);
    // An edited record dated before the lock date is refused before any input check.
    if (!w->eof() && accounts::lockedRefusal(c.rt, c.ui, w->get("DATE").asDate())) return SaveResult::Refused;
  }
  const std::string number = textOf(c.rt, "CTICKET"), company = textOf(c.rt, "CCOMPANY");
  const double amount = common::globalNumber(c.rt, "CAMOUNT");
  const Value date = common::globalValue(c.rt, "CDATE");
  // An empty number or company, a zero amount, or a date that is not set all give the same
  // message.
  if (number.empty() || amount == 0 || company.empty() || date.type() != Value::Type::Date ||
      date.asDate() == xbase::kEmptyDate) {
    c.ui.message(thai("การระบุข้อมูลยังไม่ครบถ้วน"), box);
    return SaveResult::Refused;
  }
  if (const std::string cut = codeTooLong(c.rt, *w, *f); !cut.empty()) {
    c.ui.message(cut, box);
    return SaveResult::Refused;
  }
  // Zero was already refused above, so a NotZero kind needs no check of its own here.
  if (f->amount == AmountRule::Positive && amount < 0) {
    c.ui.message(thai("จำนวนเงินต้องมากกว่าศูนย์"), box);
    return SaveResult::Refused;
  }
  if (!known(c.rt, "COMPANY", company)) {
    c.ui.message(thai("ไม่พบรหัสพ่อค้า ") + company, box);
    return SaveResult::Refused;
  }
  if (f->product()) {
    const std::string product = textOf(c.rt, "CPRODUCT");
    if (!product.empty() && !known(c.rt, "PRODUCT", product)) {
      c.ui.message(thai("ไม่พบรหัสสินค้า ") + product, box);
      return SaveResult::Refused;
    }
  }
  if (!accounts::DAYLOCK(c.rt, c.ui, date.asDate())) return SaveResult::Refused;
  if (!realTime(common::globalText(c.rt, "CTIME"))) {
    c.ui.message(thai("เวลาไม่ถูกต้อง ต้องเป็นชั่วโมง:นาที"), box);
    return SaveResult::Refused;
  }
  c.rt.workspace().select(w->number());
  // A closing under way is waited for before a number is taken: a cancelled wait leaves no gap.
  storage::BookingHold hold(c.booking.closing, c.booking.closingWait, c.ui);
  if (!hold.held()) return SaveResult::Refused;
  // WDATA is selected again once the hold is taken, so it is current for the write that follows.
  c.rt.workspace().select(w->number());
  if (append) {
    // The number is taken only after every check and the hold, so a refused save uses no number.
    // It goes into CTICKET before storeRecord copies the variables.
    const std::optional<std::string> taken = c.numbers.next('W', f->descriptor().counterRecord);
    if (!taken) return SaveResult::Refused;  // told by the counter; no document without a number
    c.rt.vars().assign("CTICKET", Value::text(*taken));
    // The empty state is written nowhere, because the document field lists have no STAT.
    return accounts::appendTransaction(c.booking, kind, [&](xbase::WorkArea& a) { storeRecord(c.rt, a, *f, ""); },
                                       true) == accounts::WriteResult::Written
               ? SaveResult::Saved
               : SaveResult::Refused;
  }
  w->goTo(record);
  // The uniqueness scan runs only when the operator changed the stored number.
  if (!w->eof() && w->get("TICKET").asText() != number && !numberAvailable(c.rt, c.ui, number, record))
    return SaveResult::Refused;
  accounts::Rewrite how;
  // Runs on the record as read under the lock; a deletion mark or an earlier date set meanwhile
  // refuses the write, with that text as the reason.
  how.refuse = [&c](xbase::WorkArea& a) {
    if (a.deleted()) return thai("ข้อมูลนี้ถูกสั่งลบ");
    if (accounts::beforeLockDate(c.rt, a.get("DATE").asDate())) return accounts::lockedText(c.rt);
    return std::string();
  };
  how.booked = [](xbase::WorkArea& a) { return !a.deleted(); };
  how.write = [&](xbase::WorkArea& a) { storeRecord(c.rt, a, *f, ""); };
  return accounts::rewriteTransaction(c.booking, kind, record, how) == accounts::WriteResult::Written
             ? SaveResult::Saved
             : SaveResult::Refused;
}

}  // namespace weighing
