#include "accounts/status_booking.h"
#include "common/globals.h"

#include <algorithm>
#include <cstdlib>

#include "accounts/business_day.h"
#include "accounts/recalculation_start.h"
#include "common/thai_text.h"
#include "storage/audit_trail.h"
#include "storage/find_or_append.h"
#include "storage/transaction_kind.h"
#include "xbase/date.h"

namespace accounts {

using xbase::Value;

namespace {

double number(xbase::WorkArea& a, const char* field) {
  return a.fieldIndex(field) >= 0 ? a.get(field).asNumber() : 0;
}
std::string text(xbase::WorkArea& a, const char* field) {
  return a.fieldIndex(field) >= 0 ? a.get(field).asText() : std::string();
}

// Finds the merchant's day record, creating it when it is missing; the record is current.
bool dayRecord(BookingContext& c, xbase::WorkArea& status, xbase::JulianDay day, const std::string& code) {
  std::string padded = code;
  const int width = status.table().fields()[static_cast<size_t>(status.fieldIndex("CODE"))].len;
  padded.resize(static_cast<size_t>(width), ' ');
  const std::string key = xbase::dtos(day) + padded;
  return storage::findOrAppend(c.access, status, key, [&] {
    status.put("DATE", Value::date(day));
    status.put("CODE", Value::text(padded));
  }, [&] { return c.access.commitAll(); }) != storage::FoundOrAppended::Failed;
}

}  // namespace

Transaction transactionOf(xbase::WorkArea& w, int kind) {
  Transaction t;
  t.kind = kind;
  t.company = text(w, "COMPANY");
  const storage::TransactionKind* k = storage::transactionKind(kind);
  if (!k) return t;
  t.date = w.get(k->dateField).asDate();
  t.time = text(w, k->timeField);
  if (k->weighing) {
    t.farmer = text(w, "FARMER");
    t.win = number(w, "WIN");
    t.wout = number(w, "WOUT");
    t.adjW = number(w, "ADJ_W");
    t.price = number(w, "PRICE");
    t.move = number(w, "MOVE");
    t.scale = number(w, "SCALE");
    t.adjM = number(w, "ADJ_M");
  } else {
    t.amount = number(w, "AMOUNT");
  }
  return t;
}

const std::vector<AuditedField>& auditedFields() {
  static const std::vector<AuditedField> rows = {
      {"wdata->TICKET", "cTICKET", "เลขที่ใบชั่ง", "123456789"},
      {"wdata->COMPANY", "cCOMPANY", "รหัสพ่อค้า", "123456789"},
      {"wdata->REMARK1", "cREMARK1", "หมายเหตุ 1", "123456789"},
      {"wdata->STAFF", "cUser", "พนักงานชั่ง", "123456789"},
      {"wdata->TRUCK", "cTRUCK", "ทะเบียนรถ", "123456   "},
      {"dtoc(wdata->DAYIN)", "dtoc(cDAYIN)", "วันที่ชั่งเข้า", "123456   "},
      {"wdata->TMIN", "cTMIN", "เวลาชั่งเข้า", "123456   "},
      {"dtoc(wdata->DAYOUT)", "dtoc(cDAYOUT)", "วันที่ชั่งออก", "123456   "},
      {"wdata->TMOUT", "cTMOUT", "เวลาชั่งออก", "123456   "},
      {"str(wdata->WIn,5)", "str(cWIn,5)", "น้ำหนักชั่งเข้า", "123456   "},
      {"str(wdata->WOut,5)", "str(cWOut,5)", "น้ำหนักชั่งออก", "123456   "},
      {"str(wdata->SCALE,10,2)", "str(cSCALE,10,2)", "ค่าชั่ง", "123456   "},
      {"str(wdata->ADJ_W,5)", "str(cADJ_W,5)", "ปรับน้ำหนัก", "12345    "},
      {"str(wdata->ADJ_M,10,2)", "str(cADJ_M,10,2)", "หักเงินอื่นๆ", "12345    "},
      {"str(wdata->MOVE,10,2)", "str(cMOVE,10,2)", "ค่าลง", "12345    "},
      {"wdata->REMARK2", "cREMARK2", "หมายเหตุ 2", "12345 789"},
      {"dtoc(wdata->date)", "dtoc(cdate)", "วันที่บันทึก", "      789"},
      {"wdata->time", "ctime", "เวลาที่บันทึก", "      789"},
      {"str(wdata->amount,10,2)", "str(cAmount,10,2)", "จำนวน", "      789"},
      {"wdata->FARMER", "cFARMER", "รหัสผู้ขาย", "1 3      "},
      {"wdata->FMName", "cFMName", "ชื่อผู้ขาย", "1 3      "},
      {"wdata->REMARK3", "cREMARK3", "หมายเหตุ 3", "1 3      "},
      {"str(wdata->PRICE,10,2)", "str(cPRICE,10,2)", "ราคา", "1 3      "},
  };
  return rows;
}

// A booking of either sign changes the day's totals, and so every balance carried from that day
// on: the station's CLASTAC ("Date"/"Active") and the installation's start beside the closing
// lock move back to the calendar day. A write that fails goes to the error handler.
void moveActiveBack(BookingContext& c, xbase::JulianDay day) {
  if (day == xbase::kEmptyDate) return;
  Value* active = c.rt.vars().find("CLASTAC");
  if (active && active->type() == Value::Type::Date && day < active->asDate()) {
    *active = Value::date(day);
    if (c.writeActive) c.rt.guard("UPSTATUS", [&] {
      c.writeActive(day);
      return true;
    }, false);
  }
  if (c.closing) {
    const RecalculationStart shared = recalculationStartBeside(*c.closing);
    c.rt.guard("UPSTATUS", [&] {
      shared.lower(day);
      return true;
    }, false);
  }
}

bool UPSTATUS(BookingContext& c, int kind, int sign, bool playSound) {
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* wdata = ws.find("WDATA");
  xbase::WorkArea* status = ws.find("STATUS");
  if (!wdata || !status || !storage::transactionKind(kind)) return false;
  const Transaction t = transactionOf(*wdata, kind);
  const Booking booking = bookingOf(t, sign, cutOffTime(c.rt),
                                    static_cast<int>(common::globalNumber(c.rt, "CAMTFIX", 2)),
                                    common::globalYes(c.rt, "CDECCOR"));
  // Active and the installation's start move back before anything is posted, whatever the sign:
  // a station stopped between two postings (the seller's and the buyer's of a transfer sale)
  // leaves the day to the next closing, which replays it from the stored transaction.
  moveActiveBack(c, t.date);
  bool ok = true;
  ws.select(status->number());
  // The postings of one merchant go together under one lock of its day record (the seller of a
  // transfer sale first). When a later merchant's record cannot be written, the postings already
  // made are taken back, so a transaction is booked for all its merchants or for none.
  std::vector<std::string> codes;
  for (const Posting& p : booking.postings)
    if (std::find(codes.begin(), codes.end(), p.code) == codes.end()) codes.push_back(p.code);
  auto post = [&](const std::string& code, double direction) {
    if (!dayRecord(c, *status, booking.day, code) || !c.access.REC_LOCK(0)) return false;
    for (const Posting& p : booking.postings)
      if (p.code == code)
        status->put(p.field, Value::number(status->get(p.field).asNumber() + direction * p.delta));
    const bool written = c.access.commitAll();
    status->unlock();
    return written;
  };
  for (size_t i = 0; i < codes.size() && ok; ++i) {
    if (post(codes[i], 1)) continue;
    ok = false;
    for (size_t j = 0; j < i; ++j) post(codes[j], -1);
  }
  ws.select(wdata->number());
  if (sign > 0 && playSound && c.rt.findFunction("TSOUND")) c.rt.evaluate("TSOUND(10)");
  if (sign < 0 && storage::auditSwitchOn(c.rt)) {
    std::string ticket = text(*wdata, "TICKET");
    const std::string key = std::to_string(kind) + "-" + ticket;
    for (const AuditedField& f : auditedFields())
      storage::AUDITADD(c.rt, c.access, key, f.stored, f.edited, common::thai(f.caption), f.kinds);
  }
  c.rt.vars().declarePublic("CNEEDCALC") = Value::logical(true);
  ws.select(wdata->number());
  c.ui.refresh();
  return ok;
}

}  // namespace accounts
