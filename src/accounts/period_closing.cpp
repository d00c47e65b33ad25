#include "accounts/period_closing.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "accounts/business_day.h"
#include "accounts/closing_input.h"
#include "accounts/day_walk.h"
#include "accounts/recalculation_start.h"
#include "accounts/status_booking.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/clock.h"
#include "storage/run_record.h"
#include "storage/transaction_kind.h"
#include "xbase/picture.h"
#include "xbase/value_text.h"

namespace accounts {

using common::thai;
using common::trimmed;
using xbase::JulianDay;
using xbase::Value;

namespace {

// The day totals a closing clears and the replay fills.
const char* const kTotals[] = {"M_IN",  "M_OUT", "M_BUY", "M_TRN", "M_MOV", "M_SCL", "M_OTH", "M_SER",
                               "M_INT", "P_IN",  "P_OUT", "P_MOV", "P_TRN", "P_INC", "P_ADJ", "Q_W1",
                               "Q_W2",  "Q_W3",  "Q_W4",  "Q_W5",  "Q_W6",  "Q_R1",  "Q_R2",  "Q_SK"};
// What N 12,2 holds.
constexpr double kLowest = -99999999.99, kHighest = 999999999.99;

// A merchant's terms: its own, or the general ones when its LEVELC is "-"; a code that is not
// in the merchant table has blank terms (no interest) and the general service rate.
MerchantTerms merchantTerms(xbase::WorkArea& company, const std::string& code, const ClosingSettings& s) {
  MerchantTerms t{{}, s.service};
  if (!company.seek(code)) return t;
  const std::string levelc = company.get("LEVELC").asText();
  if (trimmed(levelc) == "-") {
    t.interest = s.general;
  } else {
    t.interest.method = trimmed(levelc);
    for (int i = 0; i < 4; ++i) t.interest.levels[i] = company.get("LEVEL" + std::to_string(i + 1)).asNumber();
    for (int i = 0; i < 5; ++i) t.interest.rates[i] = company.get("INT_R" + std::to_string(i + 1)).asNumber();
  }
  if (trimmed(company.get("SERVAR").asText()) == "Y") t.service = company.get("SERVICE").asNumber();
  return t;
}

using DayKey = std::pair<JulianDay, std::string>;  // day, padded code
using Fields = std::map<std::string, double>;

struct Tables {
  xbase::WorkArea* company = nullptr;
  xbase::WorkArea* status = nullptr;
  xbase::WorkArea* transactions[10] = {};  // by kind number, 1..9
};

// Opens the merchants, the day records and the nine transaction tables in their date orders.
bool openTables(ClosingContext& c, Tables& t) {
  xbase::Workspace& ws = c.rt.workspace();
  ws.closeAll();
  const std::string cdrv1 = common::globalText(c.rt, "CDRV1", ".\\"), cdrv2 = common::globalText(c.rt, "CDRV2", ".\\");
  if (!c.access.OPEN(cdrv1, "COMPANY", "code", false, "COMPANY", "COMPANY")) return false;
  t.company = ws.find("COMPANY");
  if (!c.access.OPEN(cdrv2, "STATUS", "dtos(date)+code", false, "STATUS", "STATUS")) return false;
  t.status = ws.find("STATUS");
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    const int kind = k.number;
    const std::string alias = "CLOSE" + std::to_string(kind);
    const storage::TableDef& def = k.tableDef();
    if (!k.weighing) {
      if (!c.access.OPEN(cdrv2, k.table, def.indexes[0].expression, false, k.title, def.indexes[0].name, alias))
        return false;
      t.transactions[kind] = ws.find(alias);
      continue;
    }
    // The weighings by state and weigh-out moment; the key is computed here, since the index's
    // stored expression may name the screens' alias.
    const std::string table = k.title;
    ws.select(ws.freeArea());
    if (!c.access.NET_USE(cdrv2 + table, false, 10, alias)) {
      c.ui.message(thai("ไม่สามารถเปิดแฟ้ม ") + table, thai("ส่วนการเปิดแฟ้ม"));
      return false;
    }
    xbase::WorkArea& w = ws.current();
    const storage::IndexDef& byWeighOut = def.indexes[2];
    const std::string index = c.access.hostFile(cdrv2, byWeighOut.name, ".NTX");
    xbase::KeyFunction key = [](xbase::WorkArea& a, std::string& out) {
      out = a.get("STAT").asText() + xbase::dtos(a.get("DAYOUT").asDate()) + a.get("TMOUT").asText();
    };
    const bool indexed = !index.empty() && c.rt.guard("OPEN", [&] {
      if (!platform::isFile(index)) w.createIndex(index, byWeighOut.expression, key, true);
      else w.openIndex(index, key);
      return true;
    }, false);
    if (!indexed) {
      c.ui.message(thai("ไม่สามารถเปิดแฟ้ม ") + table, thai("ส่วนการเปิดแฟ้ม"));
      return false;
    }
    t.transactions[kind] = &w;
  }
  return true;
}

std::string money(double v) { return xbase::numberToText(Value::number(v, 15, 2)); }

void tell(ClosingContext& c, const std::string& text) {
  if (c.progress) c.progress(text);
}

// A code as the day records hold it: blank-padded to the width of their CODE field.
struct CodeWidth {
  size_t width;
  std::string operator()(std::string code) const {
    code.resize(width, ' ');
    return code;
  }
};

// The day records of the period and of the day after it, as the run found them.
struct DayRecords {
  std::map<DayKey, uint32_t> records;
  std::map<DayKey, Balances> openings;
  // The merchants walked: those with an opening balance in the period (the replay adds those
  // with transactions).
  std::set<std::string> codes;
  // A key held by more than one record (older tables can hold them): the first in index order is
  // the day's record, as for a booking; the others get their totals cleared and nothing carried.
  std::vector<uint32_t> duplicates;
};

DayRecords readDayRecords(ClosingContext& c, xbase::WorkArea& status, JulianDay first, JulianDay last,
                          const CodeWidth& padded) {
  tell(c, thai("ยกเลิกค่าการคำนวณเดิม"));
  DayRecords found;
  c.rt.workspace().select(status.number());
  for (status.seek(xbase::dtos(first), true); !status.eof(); status.skip(1)) {
    const JulianDay day = status.get("DATE").asDate();
    if (day > last + 1) break;
    const std::string code = padded(status.get("CODE").asText());
    if (!found.records.emplace(DayKey{day, code}, status.recNo()).second) {
      if (day <= last) found.duplicates.push_back(status.recNo());
      continue;
    }
    const double m = status.get("M_BEG").asNumber(), p = status.get("P_BEG").asNumber();
    found.openings[{day, code}] = {m, p};
    if (day <= last && !status.deleted() && std::fabs(m) + std::fabs(p) != 0) found.codes.insert(code);
  }
  return found;
}

using Totals = std::map<DayKey, DayTotals>;

// The replay: the postings of every unmarked transaction whose business day lies in the period,
// added up by day and merchant; every merchant posted to joins `codes`.
Totals replay(ClosingContext& c, Tables& t, const ClosingSettings& s, JulianDay first, JulianDay last,
              const CodeWidth& padded, std::set<std::string>& codes) {
  xbase::Workspace& ws = c.rt.workspace();
  Totals totals;
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    tell(c, thai("ขั้นตอนการคำนวณที่ ") + std::to_string(k.number));
    xbase::WorkArea& w = *t.transactions[k.number];
    ws.select(w.number());
    // From a day early: a cut-off moves the evening of the day before into the first day.
    const std::string from = (k.weighing ? "2" : "") + xbase::dtos(first - 1);
    for (w.seek(from, true); !w.eof(); w.skip(1)) {
      if (k.weighing && w.get("STAT").asText() != "2") break;
      const Transaction tr = transactionOf(w, k.number);
      if (tr.date > last + 1) break;
      if (w.deleted() || tr.date == xbase::kEmptyDate) continue;
      const Booking b = bookingOf(tr, +1, s.cutOff, s.decimals, s.generous);
      if (b.day < first || b.day > last) continue;
      for (const Posting& p : b.postings) {
        const std::string code = padded(p.code);
        totals[{b.day, code}][p.field] += p.delta;
        codes.insert(code);  // the seller of a transfer sale too
      }
    }
  }
  return totals;
}

// What each record of the period and the day after will hold.
struct Planned {
  Fields fields;        // the values to store
  bool walked = false;  // a record of a merchant walked (created when missing)
};
using Plan = std::map<DayKey, Planned>;

// The day walk of every merchant of the list, in memory; the period's records of other merchants
// get their totals cleared.
Plan walkDays(ClosingContext& c, xbase::WorkArea& company, const ClosingSettings& s, const DayRecords& found,
              const Totals& totals, JulianDay first, JulianDay last, ClosingResult& result) {
  Plan plan;
  for (const auto& record : found.records) {
    if (record.first.first > last) continue;
    Planned& p = plan[record.first];
    for (const char* f : kTotals) p.fields[f] = 0;
  }
  for (const std::string& code : found.codes) {
    tell(c, thai("คำนวณรหัสพ่อค้า ") + trimmed(code));
    const MerchantTerms terms = merchantTerms(company, trimmed(code), s);
    const auto opening = found.openings.find({first, code});
    Balances balance = opening == found.openings.end() ? Balances{} : opening->second;
    for (JulianDay day = first; day <= last; ++day) {
      Planned& p = plan[{day, code}];
      p.walked = true;
      for (const char* f : kTotals) p.fields[f] = 0;
      if (auto it = totals.find({day, code}); it != totals.end())
        for (const auto& [f, v] : it->second) p.fields[f] = v;
      if (day > first) {
        p.fields["M_BEG"] = balance.money;
        p.fields["P_BEG"] = balance.quantity;
      }
      const DayFigures figures = walkDay(balance, p.fields, terms, s);
      p.fields["M_SER"] = figures.service;
      p.fields["M_INT"] = figures.interest;
      result.service += figures.service;
      result.interest += figures.interest;
      balance = figures.closing;
    }
    Planned& next = plan[{last + 1, code}];
    next.walked = true;
    next.fields["M_BEG"] = balance.money;
    next.fields["P_BEG"] = balance.quantity;
  }
  return plan;
}

// The first value of the plan that its field cannot hold (record, field, value).
std::optional<std::tuple<DayKey, std::string, double>> valueThatDoesNotFit(const Plan& plan) {
  for (const auto& [key, p] : plan)
    for (const auto& [f, v] : p.fields)
      if (v < kLowest || v > kHighest) return std::tuple{key, f, v};
  return std::nullopt;
}

// Stores the plan into the day records (appending the walked ones that are missing) and clears
// the totals of the duplicates, under the table's lock the caller took; then commits durably and
// lets the lock go. False when a record could not be added or the commit failed.
bool writeDays(ClosingContext& c, xbase::WorkArea& status, const Plan& plan, const DayRecords& found, JulianDay last,
               ClosingResult& result) {
  bool ok = true;
  for (const auto& [key, p] : plan) {
    auto existing = found.records.find(key);
    if (existing != found.records.end()) {
      status.goTo(existing->second);
    } else {
      if (!p.walked) continue;
      if (!c.access.ADD_REC(0)) {
        ok = false;
        break;
      }
      status.put("DATE", Value::date(key.first));
      status.put("CODE", Value::text(key.second));
    }
    for (const auto& [f, v] : p.fields) {
      const bool count = f[0] == 'Q';
      status.put(f, Value::number(v, count ? 6 : 12, count ? 0 : 2));
    }
    if (key.first <= last) status.put("TIME", Value::text("     "));
    ++result.records;
  }
  for (size_t i = 0; ok && i < found.duplicates.size(); ++i) {
    status.goTo(found.duplicates[i]);
    for (const char* f : kTotals) status.put(f, Value::number(0, f[0] == 'Q' ? 6 : 12, f[0] == 'Q' ? 0 : 2));
    status.put("TIME", Value::text("     "));
    ++result.records;
  }
  ok = c.access.commitAll() && ok;  // durable: table and index synced
  status.unlock();
  return ok;
}

}  // namespace

std::string firstDayFault(xbase::Runtime& rt, JulianDay first, JulianDay start) {
  const JulianDay today = calendarToday(rt);
  if (first == xbase::kEmptyDate) return thai("กรุณาระบุวันที่เริ่มคำนวณ");
  // The first day not closed yet is always accepted, however far back it lies and whatever the
  // lock date: the days from it on wait for their carry.
  if (first == start) return {};
  if (first <= today - 90) return thai("วันที่เริ่มคำนวณต้องไม่ย้อนหลังเกิน 90 วัน");
  if (beforeLockDate(rt, first)) return thai("ห้ามใช้วันที่ก่อนหน้าวันที่ Lock ข้อมูล");
  if (start != xbase::kEmptyDate && first > start)
    return thai("วันที่เริ่มคำนวณต้องไม่เกินวันที่ ") + xbase::dateToText(start) + thai(" ที่ยังไม่ได้คำนวณ");
  return {};
}

std::string lastDayFault(xbase::Runtime& rt, JulianDay first, JulianDay last) {
  if (last == xbase::kEmptyDate || last < first) return thai("วันที่สิ้นสุดต้องไม่ก่อนวันที่เริ่มคำนวณ");
  if (last - first >= 60) return thai("ช่วงการคำนวณต้องน้อยกว่า 60 วัน");
  if (beforeLockDate(rt, last)) return thai("ห้ามใช้วันที่ก่อนหน้าวันที่ Lock ข้อมูล");
  return {};
}

std::string closingSummary(const ClosingResult& r) {
  const auto amount = [](double v) {
    std::string out;
    xbase::transformValue(Value::number(v, 15, 2), "999,999,999,999.99", out);
    return trimmed(out);
  };
  std::string text = thai("คำนวณวันที่ ") + xbase::dateToText(r.first) + " - " + xbase::dateToText(r.last) + " (" +
                     std::to_string(r.last - r.first + 1) + thai(" วัน) เรียบร้อย");
  if (r.widened) text += thai(" รวมการคำนวณที่ค้างอยู่");
  text += "\n" + thai("พ่อค้า ") + std::to_string(r.merchants) + thai(" ราย ค่าบริการ ") + amount(r.service) +
          thai(" บาท ดอกเบี้ย ") + amount(r.interest) + thai(" บาท");
  text += "\n" + thai("วันที่เริ่มคำนวณครั้งต่อไป ") + xbase::dateToText(r.last);
  return text;
}

ClosingResult CALCLOOP(ClosingContext& c, JulianDay first, JulianDay last) {
  ClosingResult result;
  xbase::Workspace& ws = c.rt.workspace();
  const std::string box = thai("  ส่วนทำการคำนวณข้อมูล");
  auto fail = [&](const std::string& problem) {
    ws.closeAll();
    c.lock.releaseAll();
    result.problem = problem;
    return result;
  };
  if (first == xbase::kEmptyDate || last == xbase::kEmptyDate || last < first) return fail("no period");
  if (!c.lock.acquireRun(c.wait)) return fail("another closing runs");
  std::string damage;
  const std::optional<storage::ClosingRecord> before = c.lock.read(&damage);
  auto refuseRecord = [&](const std::string& fault) {
    c.ui.message(thai("แฟ้มควบคุมการคำนวณ ") + c.lock.path() + thai(" เสียหาย: ") + fault + "\n" +
                     thai("จึงยังไม่คำนวณ"),
                 box);
    return fail("closing.lck is damaged: " + c.lock.path());
  };
  if (!damage.empty()) return refuseRecord(damage);
  const ClosingSettings s = closingSettings(c.rt);
  const storage::ClosingTerms terms = termsOf(s);
  if (before && c.acceptTerms) {
    const std::vector<TermChange> changes = termChanges(before->terms, terms);
    if (!changes.empty() && !c.acceptTerms(*before, changes)) {
      result.termsRefused = true;
      return fail("the terms differ from the last closing's");
    }
  }
  result.first = first;
  result.last = last;

  Tables t;
  if (!openTables(c, t)) return fail("a table cannot be opened");
  // Bookings under way finish first; none starts until the run ends.
  if (!c.lock.acquireBookings(c.wait)) return fail("bookings did not end");
  // The recorded run is believed only within the days the table holds.
  if (before) {
    if (const std::string fault = recordFault(*before, dayRange(*t.status), t.status->recCount(), first, last);
        !fault.empty())
      return refuseRecord(fault);
  }
  // A run recorded as running while no one holds the lock was interrupted: its period is closed
  // again with this one.
  const bool interrupted = before && before->state == "running";
  if (interrupted && !storage::restoreAppendedKeys(c.access, c.rt, "CALCLOOP", *t.status, before->statusRecords, [](xbase::WorkArea& a) {
                           return a.get("DATE").asDate() == xbase::kEmptyDate;
                         })) {
    c.ui.message(thai("ซ่อมดัชนีของแฟ้ม STATUS หลังการคำนวณที่ค้างไม่ได้ กรุณาจัดทำดัชนีใหม่ก่อนคำนวณ"), box);
    return fail("the STATUS index could not be mended after an interrupted run");
  }
  // Nothing is computed from a damaged table or index.
  std::vector<xbase::WorkArea*> input = {t.company, t.status};
  for (const storage::TransactionKind& k : storage::transactionKinds()) input.push_back(t.transactions[k.number]);
  if (const std::string fault = inputFault(input); !fault.empty()) {
    c.ui.message(fault, box);
    return fail("a table or index the closing reads is damaged");
  }
  if (interrupted && (before->first < first || before->last > last)) {
    first = std::min(first, before->first);
    last = std::max(last, before->last);
    result.widened = true;
    c.ui.message(thai("พบการคำนวณที่ค้างอยู่ของวันที่ ") + xbase::dateToText(before->first) + " - " +
                     xbase::dateToText(before->last) + thai(" จะคำนวณรวมไปด้วย"),
                 box);
  }
  result.first = first;
  result.last = last;

  const CodeWidth padded{static_cast<size_t>(t.status->table().fields()[static_cast<size_t>(t.status->fieldIndex("CODE"))].len)};
  DayRecords found = readDayRecords(c, *t.status, first, last, padded);
  const Totals totals = replay(c, t, s, first, last, padded, found.codes);
  Plan plan = walkDays(c, *t.company, s, found, totals, first, last, result);
  result.merchants = found.codes.size();
  // Nothing is written when one value does not fit its field.
  if (const auto misfit = valueThatDoesNotFit(plan)) {
    const auto& [key, field, value] = *misfit;
    c.ui.message(thai("ยอด ") + field + thai(" ของพ่อค้า ") + trimmed(key.second) + thai(" วันที่ ") +
                     xbase::dateToText(key.first) + " (" + trimmed(money(value)) + thai(") เกินขนาดที่บันทึกได้"),
                 box);
    return fail("a value does not fit: " + trimmed(key.second) + " " + xbase::dateToText(key.first));
  }

  // The run is recorded before its first change.
  const platform::LocalTime now = c.rt.clock().now();
  char started[32];
  std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute);
  storage::ClosingRecord running{"running", first, last, c.user, c.host, started, t.status->recCount(), terms};
  if (!c.lock.write(running)) {
    c.ui.message(thai("บันทึกสถานะการคำนวณไม่ได้ ") + c.lock.path(), box);
    return fail("the closing record cannot be written");
  }

  // The writes, under the table's lock (bookings are out already).
  ws.select(t.status->number());
  if (!c.access.FIL_LOCK(0)) return fail("the day records cannot be locked");
  const bool ok = writeDays(c, *t.status, plan, found, last, result);
  if (!ok) return fail("the day records could not be written");

  // Completion: "Active" durably, then the record, then the memory.
  if (c.writeActive && !c.writeActive(last)) {
    c.ui.message(thai("บันทึกวันที่เริ่มคำนวณครั้งต่อไปไม่ได้"), box);
    return fail("Date/Active cannot be written");
  }
  if (!recordClosedPeriod(c.lock, c.ui, first, last)) return fail("the recalculation start cannot be written");
  running.state = "completed";
  c.lock.write(running);
  c.rt.vars().declarePublic("CNEEDCALC") = Value::logical(false);
  c.rt.vars().declarePublic("CLASTAC") = Value::date(last);
  ws.closeAll();
  c.lock.releaseAll();
  result.done = true;
  return result;
}

}  // namespace accounts
