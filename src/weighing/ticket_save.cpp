/*
 * Finds a truck's waiting ticket and saves a weighing. Step 1 appends a new ticket with a fresh
 * number and STAT "1", step 2 rewrites a waiting ticket as complete (STAT "2"), and step 3
 * corrects a ticket keeping its STAT. Before any write, the entry is checked in order: required
 * globals, code lengths, dates, weight order (a warning only), negative weights and, for priced
 * families, the merchant's credit. Writes go through the accounts append and rewrite calls with
 * the booking context.
 */
#include "weighing/ticket_save.h"
#include "platform/host_path.h"

#include <vector>

#include "common/globals.h"
#include "common/thai_text.h"
#include "weighing/calculation.h"
#include "weighing/family.h"
#include "weighing/record_display.h"
#include "accounts/transaction_write.h"

namespace weighing {

using common::thai;
using xbase::Value;

namespace {

// Nil or all-blank text; a value of any other type is never blank.
bool blank(const Value& v) {
  return v.isNil() || (v.type() == Value::Type::Text && v.asText().find_first_not_of(' ') == std::string::npos);
}

// A non-date value counts as no date, like the empty date.
bool noDate(const Value& v) { return v.type() != Value::Type::Date || v.asDate() == xbase::kEmptyDate; }

}  // namespace

std::optional<uint32_t> findWaiting(xbase::Runtime& rt, const std::string& plate) {
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return std::nullopt;
  const int order = w->order();
  w->setOrder(1);
  std::string truck = platform::asciiUpper(plate);
  truck.resize(20, ' ');
  // Example: "ab1" becomes the key "1AB1" followed by 17 blanks, matched against the leading
  // characters of each order-1 key.
  const std::string key = "1" + truck;
  std::optional<uint32_t> found;
  for (bool hit = w->seek(key); hit && !w->eof() && w->currentKey(1).compare(0, key.size(), key) == 0; w->skip(1)) {
    if (!w->deleted()) {
      found = w->recNo();
      break;
    }
  }
  // The order is restored. When nothing is found, WDATA stays where the search ended.
  w->setOrder(order);
  if (found) w->goTo(*found);
  return found;
}

SaveResult saveTicket(SaveContext& c, int kind, int step, uint32_t ticket) {
  const Family* f = weighingFamily(kind);
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  // An unknown kind, a missing WDATA or a step outside 1..3 is refused without a message.
  if (!f || !w || step < 1 || step > 3) return SaveResult::Refused;
  const std::string box = thai("  ส่วนบันทึกข้อมูล");
  // The farmer is required only for families with a farmer or a seller.
  if (blank(common::globalValue(c.rt, "CTRUCK")) || blank(common::globalValue(c.rt, "CCOMPANY")) ||
      ((f->farmer() || f->seller()) && blank(common::globalValue(c.rt, "CFARMER")))) {
    c.ui.message(thai("การระบุข้อมูลยังไม่ครบถ้วน"), box);
    return SaveResult::Refused;
  }
  if (const std::string cut = codeTooLong(c.rt, *w, *f); !cut.empty()) {
    c.ui.message(cut, box);
    return SaveResult::Refused;
  }
  // Steps 2 and 3 work on the given ticket; step 1 creates one.
  if (step != 1) w->goTo(ticket);
  // A correction of an already completed ticket is checked like a second weighing.
  const bool completedNow = step == 3 && !w->eof() && w->get("STAT").asText() == "2";
  // The day in, and the day out of a weighing that is or becomes complete, decide its business day:
  // an emptied date field would book it to no day.
  if (noDate(common::globalValue(c.rt, "CDAYIN")) ||
      ((step == 2 || completedNow) && noDate(common::globalValue(c.rt, "CDAYOUT")))) {
    c.ui.message(thai("การระบุข้อมูลยังไม่ครบถ้วน"), box);
    return SaveResult::Refused;
  }
  const double win = common::globalValue(c.rt, "CWIN").asNumber(), wout = common::globalValue(c.rt, "CWOUT").asNumber();
  // Wrong weight order only warns; the save goes on.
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
  // A priced weighing is paid by its merchant: his credit is checked.
  if (f->price() && !CRCHECK(c.rt, c.ui, completedNow)) return SaveResult::Refused;

  if (step == 1) {
    // The number comes from counter 'W' at the family's counter record; a failed number stops the
    // save.
    const std::optional<std::string> number = c.numbers.next('W', f->descriptor().counterRecord);
    if (!number) return SaveResult::Refused;  // told by the counter; no ticket without a number
    c.rt.vars().assign("CTICKET", Value::text(*number));
    const auto written = accounts::appendTransaction(
        c.booking, kind, [&](xbase::WorkArea& a) { storeRecord(c.rt, a, *f, "1"); }, false);
    return written == accounts::WriteResult::Written ? SaveResult::Saved : SaveResult::Refused;
  }
  accounts::Rewrite how;
  // Returns the reason to refuse, or empty to proceed: a deleted record, or a second weighing of a
  // ticket no longer waiting, weighed out at another station.
  how.refuse = [step](xbase::WorkArea& a) {
    if (a.deleted()) return thai("ข้อมูลนี้ถูกสั่งลบ");
    if (step == 2 && a.get("STAT").asText() != "1") return thai("ใบชั่งนี้ชั่งออกจากเครื่องอื่นแล้ว");
    return std::string();
  };
  how.booked = [](xbase::WorkArea& a) { return !a.deleted() && a.get("STAT").asText() == "2"; };
  // A second weighing sets STAT "2"; a correction keeps the record's current STAT.
  how.write = [&](xbase::WorkArea& a) { storeRecord(c.rt, a, *f, step == 2 ? "2" : a.get("STAT").asText()); };
  return accounts::rewriteTransaction(c.booking, kind, ticket, how) == accounts::WriteResult::Written
             ? SaveResult::Saved
             : SaveResult::Refused;
}

}  // namespace weighing
