/*
 * Moves a WDATA record to and from the screen variables named C plus the field name. showRecord
 * copies the fields the table has, looks up names, sets the status text and reruns WEIGHCALC and
 * SHOWSTAT. storeRecord writes back a family's field list, and codeTooLong checks the code
 * variables against the field widths before a save.
 */
#include "weighing/record_display.h"

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/host_path.h"
#include "storage/transaction_kind.h"
#include "weighing/calculation.h"

namespace weighing {

using xbase::Value;

namespace {

// The NAME of code in the code table of that alias (blank when it is not there).
Value nameOf(xbase::Runtime& rt, const char* alias, const Value& code) {
  xbase::WorkArea* t = rt.workspace().find(alias);
  // The code must be text and the table indexed; otherwise the name is blank.
  if (!t || !t->isOpen() || t->orderCount() == 0 || code.type() != Value::Type::Text) return Value::text("");
  if (!t->seek(code.asText())) return Value::text("");
  return t->get("NAME");
}

}  // namespace

std::string statusText(xbase::WorkArea& w, int kind) {
  // The deletion mark comes before kind and STAT. At end of file a weighing reads as waiting.
  if (!w.eof() && w.deleted()) return common::thai("สั่งลบ");
  const storage::TransactionKind* k = storage::transactionKind(kind);
  if (k && !k->weighing) return common::thai("ปกติ");
  if (!w.eof() && w.get("STAT").asText() == "2") return common::thai("ชั่งเสร็จแล้ว");
  return common::thai("รอชั่งออก");
}

Balance showRecord(xbase::Runtime& rt, int kind) {
  xbase::WorkArea* w = rt.workspace().find("WDATA");
  if (!w || !w->isOpen()) return {};
  rt.workspace().select(w->number());
  static const char* const kFields[] = {"TICKET",  "TRUCK", "COMPANY", "FARMER", "FMNAME", "PRODUCT",
                                        "REMARK1", "REMARK2", "REMARK3", "DAYIN",  "TMIN",   "WIN",
                                        "DAYOUT",  "TMOUT", "WOUT",    "ADJ_W",  "PRICE",  "ADJ_M",
                                        "MOVE",    "SCALE", "DATE",    "TIME",   "AMOUNT"};
  // Only fields the table has are copied; the other variables keep their earlier values.
  for (const char* field : kFields)
    if (w->fieldIndex(field) >= 0) rt.vars().assign(std::string("C") + field, w->get(field));
  // A field the table lacks reads as blank text, so its name lookup gives blank.
  auto field = [w](const char* name) { return w->fieldIndex(name) >= 0 ? w->get(name) : Value::text(""); };
  const storage::TransactionKind* k = storage::transactionKind(kind);
  // The seller of a transfer sale is a merchant too.
  if (k && k->posting.sellerFirst) rt.vars().assign("CFMNAME", nameOf(rt, "COMPANY", field("FARMER")));
  rt.vars().assign("CCOMNAME", nameOf(rt, "COMPANY", field("COMPANY")));
  rt.vars().assign("CPRONAME", nameOf(rt, "PRODUCT", field("PRODUCT")));
  if (k && k->opens("FARMER")) nameOf(rt, "FARMER", field("FARMER"));
  rt.vars().assign("CSTAT", Value::text(statusText(*w, kind)));
  rt.workspace().select(w->number());
  // Only weighing kinds are recalculated; SHOWSTAT runs for every kind, and its Balance is
  // returned.
  if (k && k->weighing) WEIGHCALC(rt, kind);
  return SHOWSTAT(rt);
}

void storeRecord(xbase::Runtime& rt, xbase::WorkArea& w, const Family& f, const std::string& state) {
  auto var = [&rt](const std::string& name) { return common::globalValue(rt, name); };
  for (const char* field : f.written) {
    const std::string name = field;
    // STAT comes from the state argument, STAFF from CUSER and TRUCK from CTRUCK in ASCII upper
    // case. Any other field takes C plus its name, and a nil variable leaves the stored value in
    // place.
    if (name == "STAT") w.put(field, Value::text(state));
    else if (name == "STAFF") w.put(field, var("CUSER"));
    else if (name == "TRUCK") w.put(field, Value::text(platform::asciiUpper(var("CTRUCK").asText())));
    else if (const Value v = var("C" + name); !v.isNil()) w.put(field, v);
  }
}

std::string codeTooLong(xbase::Runtime& rt, xbase::WorkArea& w, const Family& f) {
  for (const char* field : f.written) {
    const std::string name = field;
    // Only the code fields in the list are tested. The first one that does not fit returns its
    // name and width; an empty result means all fit.
    if (name != "COMPANY" && name != "FARMER" && name != "PRODUCT" && name != "TRUCK") continue;
    const int index = w.fieldIndex(name);
    const Value v = common::globalValue(rt, "C" + name);
    if (index < 0 || v.isNil() || w.table().fits(index, v)) continue;
    return name + ": " + common::thai("รหัสยาวเกิน ") +
           std::to_string(w.table().fields()[static_cast<size_t>(index)].len) + common::thai(" ตัวอักษร !");
  }
  return {};
}

}  // namespace weighing
