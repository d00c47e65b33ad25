/*
 * Copies merchants' movements for a code and day range into two freshly made work tables:
 * statement lines, and per-product sums of buy-ins. Builder::run calls build, which makes ProDet,
 * then detail, walks STATUS, then each transaction kind's table as wdata in turn, and flushes both
 * tables. Each walk opens one source, closes it and advances the progress phase. Any outcome other
 * than Built, and any exception, leads to discard, which closes every area of the run and removes
 * each file it made. A refused append throws NotAppended, which ends the current walk as Failed.
 */
#include "reports/statement_build.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "accounts/business_day.h"
#include "accounts/status_booking.h"
#include "accounts/status_posting.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/transaction_kind.h"
#include "storage/weighing_figures.h"
#include "xbase/value_text.h"

namespace reports {

using common::thai;
using storage::TransactionKind;
using xbase::JulianDay;
using xbase::Value;
using xbase::WorkArea;

namespace {

// What a source step ended with.
enum class Step { Done, Failed, Cancelled };

// A work table refused an append (ADD_REC told the operator).
struct NotAppended {};

// The description of a line: by the kind's number, the selling side of a transfer sale apart.
std::string lineDescription(const TransactionKind& kind, bool seller) {
  // Indexed by kind.number, so the entry for number 0 is empty; at() throws for a number past the
  // array's end.
  static const std::array<const char*, 10> descriptions = {
      "", "รับซื้อเข้า", "ตักออก", "ซื้อโอน", "จ้างตาก", "รับเทรวม", "จ้างชั่งรถ", "รับฝากเงิน", "ถอนเงินฝาก", "ปรับปรุงจำนวน"};
  return thai(seller ? "ขายโอน" : descriptions.at(static_cast<size_t>(kind.number)));
}

// A buy-in from farmers: a priced weighing whose merchant pays the amount and bears none of the
// ticket's fees (they are the seller's); its lines are summed per product.
bool buysIn(const TransactionKind& kind) {
  return kind.weighing && kind.priced && !kind.posting.sellerFirst && kind.posting.charges == storage::Charges::None;
}

class Builder {
 public:
  Builder(xbase::Runtime& rt, storage::TableAccess& access, const StatementRange& range, const std::string& user,
          common::OperatorInterface& op)
      : rt_(rt), ws_(rt.workspace()), access_(access), range_(range), op_(op) {
    // Every blank is removed, not only the outer ones: " AB C " gives "ABC" as the file suffix.
    std::string u = common::trimmed(user);
    u.erase(std::remove(u.begin(), u.end(), ' '), u.end());
    linesName_ = storage::statementLines().name + u;
    summaryName_ = storage::productSummary().name + u;
    cdrv2_ = common::globalText(rt, "CDRV2", ".\\");
    cdrv4_ = common::globalText(rt, "CDRV4", ".\\");
    cutOff_ = accounts::cutOffTime(rt);
    decimals_ = static_cast<int>(common::globalNumber(rt, "CAMTFIX", 2));
    generous_ = common::globalYes(rt, "CDECCOR");
    // The number of days in the range, inclusive and at least 1: days 100 to 104 give 5, and a
    // reversed range gives 1.
    span_ = std::max<long>(1, static_cast<long>(range.dayTo) - range.dayFrom + 1);
    // May be null when no VAL function is registered; remarkValue then gives 0.
    val_ = rt.findFunction("VAL");
  }

  StatementResult run() {
    StatementResult result;
    try {
      result.outcome = build();
    } catch (...) {  // the operator quit on an error: nothing of the run stays open
      // The work files are removed before the exception goes on, so nothing half-built survives a
      // quit.
      discard();
      throw;
    }
    result.lines = lines_;
    // lines still counts what was appended, even when the tables it went into are removed.
    if (result.outcome != StatementOutcome::Built) discard();
    return result;
  }

 private:
  StatementOutcome build() {
    if (!makeWorkTable(storage::productSummary(), summaryName_, storage::productSummary().indexes[0].expression,
                       "ProDet", summary_))
      return StatementOutcome::Busy;
    if (!makeWorkTable(storage::statementLines(), linesName_, range_.order, "detail", detail_)) {
      op_.message(thai("แฟ้มรายงานกำลังถูกใช้"), thai("  ส่วนการจัดทำรายงาน"));
      return StatementOutcome::Busy;
    }
    // Each detail line's CODE is the key into COMPANY, so a report can show the merchant's fields
    // beside the line.
    if (WorkArea* company = ws_.find("COMPANY"))
      detail_->setRelation(company->number(), [](WorkArea& a, std::string& out) { out = a.get("CODE").asText(); },
                           "CODE");
    // STATUS comes first: it gives the opening balance and the day's charges.
    const Step status = readStatus();
    if (status != Step::Done) return outcomeOf(status);
    for (const TransactionKind& kind : storage::transactionKinds())
      if (const Step s = readTransactions(kind); s != Step::Done) return outcomeOf(s);
    // The flushes run under the same error handling as the reads. closeSource, called by walked,
    // finds no source here and only advances the phase.
    if (walked([&] {
          summary_->flushRecord();
          detail_->flushRecord();
          return Step::Done;
        }) != Step::Done)
      return StatementOutcome::SourceFailed;
    // The report prints from detail, so detail is left current at its top.
    ws_.select(detail_->number());
    detail_->goTop();
    return StatementOutcome::Built;
  }

  static StatementOutcome outcomeOf(Step s) {
    return s == Step::Cancelled ? StatementOutcome::Cancelled : StatementOutcome::SourceFailed;
  }

  // A work table made anew and opened exclusively with its index. A table that another run of the
  // same user holds is not replaced under it.
  bool makeWorkTable(const storage::TableDef& def, const std::string& name, const std::string& key,
                     const std::string& alias, WorkArea*& area) {
    const std::string table = access_.hostFile(cdrv4_, name, ".DBF");
    const std::string index = access_.hostFile(cdrv4_, name, ".NTX");
    // hostFile gave no path, so there is no file to make.
    if (table.empty() || index.empty()) return false;
    // An area still open under this alias from an earlier run would hold the file being replaced.
    if (WorkArea* old = ws_.find(alias)) old->close();
    // An existing file that another process can open is left alone, and the result is Busy.
    if (platform::isFile(table) && heldElsewhere(table)) return false;
    std::error_code ignored;
    std::filesystem::remove(index, ignored);
    const bool made = rt_.guard("REPCREA", [&] {
      xbase::DbfTable::create(table, def.fields, &rt_.clock());
      return true;
    }, false);
    if (!made) return false;
    // Recorded before the open, so discard removes the files even when OPEN then fails.
    made_.push_back(table);
    made_.push_back(index);
    if (!access_.OPEN(cdrv4_, name, key, true, thai(def.displayName), name, alias)) return false;
    area = ws_.find(alias);
    return area != nullptr;
  }

  // Whether another process has the table open (a damaged one is only replaced).
  bool heldElsewhere(const std::string& table) {
    // The probe uses a free area so no open area is disturbed; it is closed whether the exclusive
    // open worked or threw.
    WorkArea& probe = ws_.area(ws_.freeArea());
    bool held = false;
    try {
      held = probe.use(table, xbase::OpenMode::Exclusive, "STATEMENTPROBE") != xbase::OpenResult::Opened;
    } catch (const std::exception&) {
      held = false;
    }
    probe.close();
    return held;
  }

  // Closes the work tables and the source and removes the work files.
  void discard() {
    // Closed by pointer and then by alias, which also catches areas opened under these aliases
    // before their pointers were set.
    for (WorkArea* a : {detail_, summary_, source_})
      if (a) a->close();
    for (const char* alias : {"detail", "ProDet", "wdata", "STATUS"})
      if (WorkArea* a = ws_.find(alias)) a->close();
    std::error_code ignored;
    for (const std::string& f : made_) std::filesystem::remove(f, ignored);
  }

  bool inRange(const std::string& code) const {
    return xbase::compareText(code, range_.codeFrom, false) >= 0 && xbase::compareText(code, range_.codeTo, false) <= 0;
  }

  // Progress through the ten sources, by the day reached within the current one; false when the
  // operator cancelled.
  bool reached(JulianDay day) {
    // Example: span 5, phase 2, a record three days into the range gives done 13 of a total of 50.
    // The clamp keeps a day outside the range inside its own phase's span.
    const long within = std::clamp<long>(static_cast<long>(day) - range_.dayFrom, 0, span_ - 1);
    const long done = phase_ * span_ + within;
    // Progress goes out only when done changes, but cancellation is asked on every record.
    if (done != told_) {
      told_ = done;
      op_.progress(done, 10 * span_);
    }
    return !op_.cancelRequested();
  }

  // Opens a source shared under alias with the index of the catalogue's entry.
  bool openSource(const std::string& table, const storage::IndexDef& index, const std::string& title,
                  const std::string& alias) {
    if (!access_.OPEN(cdrv2_, table, index.expression, false, title, index.name, alias)) return false;
    source_ = ws_.find(alias);
    return source_ != nullptr;
  }

  void closeSource() {
    if (source_) source_->close();
    source_ = nullptr;
    // Each closed source moves progress on by one span, including the flush step, which opens no
    // source.
    ++phase_;
  }

  // Runs a walk over the open source. A failure of the engine goes to the error handler, which
  // may not retry it (lines already appended would be appended again): its Default ends the
  // build, its Quit goes on up.
  template <typename Walk>
  Step walked(Walk&& walk) {
    // Stays Failed when an engine error was passed to failed and its handler returned.
    Step s = Step::Failed;
    try {
      s = walk();
    } catch (const NotAppended&) {
      s = Step::Failed;  // ADD_REC has told the operator
    } catch (const xbase::Error& e) {
      // An error the handler already dealt with goes up unchanged.
      if (e.info().handled) throw;
      failed(e.info());
    } catch (const std::runtime_error& e) {
      failed(xbase::foreignError(e, "REPCREA", true));
    }
    closeSource();
    return s;
  }

  void failed(xbase::ErrorInfo info) {
    info.canRetry = false;
    info.canDefault = true;
    if (info.operation.empty()) info.operation = "REPCREA";
    rt_.raise(std::move(info));
  }

  void newLine(const std::string& code, const std::string& kindDigit, const std::string& description) {
    // ADD_REC appends to the current area, so detail must be selected first.
    ws_.select(detail_->number());
    if (!access_.ADD_REC(0)) throw NotAppended{};
    ++lines_;
    detail_->put("CODE", Value::text(code));
    detail_->put("STAT", Value::text(kindDigit));
    detail_->put("DESC", Value::text(description));
  }

  Step readStatus() {
    const storage::TableDef* def = storage::findTable("STATUS");
    if (!openSource(def->name, def->indexes[0], def->displayName, def->name)) return Step::Failed;
    return walked([&] {
      WorkArea& s = *source_;
      // The key from startKey is eight dtos date characters followed by the time, so the opening
      // line's date and time are the moment the first business day starts.
      const std::string opening = startOfDay(range_.dayFrom);
      const JulianDay openingDate = xbase::julianFromDtos(opening.substr(0, 8));
      const std::string openingTime = opening.substr(8);
      // The seek key is the day's dtos text followed by codeFrom; the soft seek lands on the first
      // key at or after it.
      for (s.seek(xbase::dtos(range_.dayFrom) + range_.codeFrom, true); !s.eof(); s.skip(1)) {
        const JulianDay day = s.get("DATE").asDate();
        // Records come in date order, so the first one past dayTo ends the walk.
        if (day > range_.dayTo) break;
        // Progress and cancellation are checked before the skips, so every record read counts,
        // including deleted ones.
        if (!reached(day)) return Step::Cancelled;
        if (s.deleted() || day < range_.dayFrom) continue;
        const std::string code = s.get("CODE").asText();
        if (!inRange(code)) continue;
        // The opening balance comes only from the first day's record of each merchant.
        if (day == range_.dayFrom) {
          newLine(code, "0", thai("ยอดยกมา"));
          detail_->put("DATE", Value::date(openingDate));
          detail_->put("TIME", Value::text(openingTime));
          detail_->put("M_BEG", s.get("M_BEG"));
          detail_->put("P_BEG", s.get("P_BEG"));
        }
        // The day's charges, stamped with the day's last moment.
        for (const auto& [field, digit, description] : {std::tuple{"M_SER", "X", "ค่าบริการ"},
                                                        std::tuple{"M_INT", "Y", "ดอกเบี้ย"}}) {
          const Value charge = s.get(field);
          // A zero charge gives no line.
          if (charge.asNumber() == 0) continue;
          newLine(code, digit, thai(description));
          detail_->put("DATE", Value::date(day));
          detail_->put("TIME", Value::text(cutOff_));
          detail_->put(field, charge);
        }
      }
      return Step::Done;
    });
  }

  std::string startOfDay(JulianDay day) const { return accounts::startKey(day, cutOff_); }

  Step readTransactions(const TransactionKind& kind) {
    const storage::TableDef& def = kind.tableDef();
    // The weighings by state and weigh-out moment, the documents by their moment.
    const storage::IndexDef& byMoment = kind.weighing ? def.indexes[2] : def.indexes[0];
    if (!openSource(kind.table, byMoment, kind.title, "wdata")) return Step::Failed;
    // Weighing keys begin with the state, so both bounds start with "2" and the walk covers only
    // records in state 2.
    const std::string state = kind.weighing ? "2" : "";
    const std::string first = state + startOfDay(range_.dayFrom);
    const std::string last = state + accounts::stopKey(range_.dayTo, cutOff_);
    return walked([&] {
      WorkArea& w = *source_;
      for (w.seek(first, true); !w.eof(); w.skip(1)) {
        const JulianDay date = w.get(kind.dateField).asDate();
        const std::string moment =
            (kind.weighing ? w.get("STAT").asText() : std::string()) + xbase::dtos(date) + w.get(kind.timeField).asText();
        // moment is built like the key, so a plain text comparison with last finds the end of the
        // range.
        if (moment > last) break;
        // Progress counts by the business day the date and time fall in under the cut-off.
        if (!reached(accounts::businessDay(date, w.get(kind.timeField).asText(), cutOff_))) return Step::Cancelled;
        if (w.deleted()) continue;
        lineOf(kind, w);
      }
      return Step::Done;
    });
  }

  // The lines of one transaction, with the money and quantities its booking posts to each party.
  void lineOf(const TransactionKind& kind, WorkArea& w) {
    const accounts::Transaction t = accounts::transactionOf(w, kind.number);
    // The booking's postings give each party's money and quantities; only postings to a field
    // detail has are copied.
    const accounts::Booking booking = accounts::bookingOf(t, +1, cutOff_, decimals_, generous_);
    auto party = [&](const std::string& code, bool seller) {
      newLine(code, std::to_string(kind.number), lineDescription(kind, seller));
      copyFields(kind, w, seller);
      for (const accounts::Posting& p : booking.postings)
        if (p.seller == seller && detail_->fieldIndex(p.field) >= 0) detail_->put(p.field, Value::number(p.delta));
    };
    // The summary follows the company's line: a buy-in is summed only for a merchant in the code
    // range.
    if (inRange(t.company)) {
      party(t.company, false);
      if (buysIn(kind)) addToSummary(kind, w, t);
    }
    // Only kinds whose posting puts the seller first get a second line, for the farmer, tested
    // against the code range by itself.
    if (kind.posting.sellerFirst && inRange(t.farmer)) party(t.farmer, true);
  }

  void copyFields(const TransactionKind& kind, WorkArea& w, bool seller) {
    WorkArea& d = *detail_;
    d.put("DATE", w.get(kind.dateField));
    d.put("TIME", w.get(kind.timeField));
    d.put("TICKET", w.get("TICKET"));
    d.put("REMARK1", w.get("REMARK1"));
    d.put("REMARK2", w.get("REMARK2"));
    // Documents copy only the common fields, and PRODUCT only when their table has it.
    if (!kind.weighing) {
      if (w.fieldIndex("PRODUCT") >= 0) d.put("PRODUCT", w.get("PRODUCT"));
      return;
    }
    d.put("TMOUT", w.get("TMOUT"));
    d.put("TRUCK", w.get("TRUCK"));
    d.put("REMARK3", w.get("REMARK3"));
    d.put("WIN", w.get("WIN"));
    d.put("WOUT", w.get("WOUT"));
    if (kind.goods) {
      d.put("PRODUCT", w.get("PRODUCT"));
      d.put("ADJ_W", w.get("ADJ_W"));
    }
    if (kind.priced) {
      d.put("PRICE", w.get("PRICE"));
      // The buyer's name goes only on the company's line.
      if (!seller) d.put("NAME", w.get("FMNAME"));
    }
    // Fees the merchant is not charged stay on the line as the seller's.
    if (kind.posting.charges == storage::Charges::None) {
      d.put("S_MOV", w.get("MOVE"));
      d.put("S_SCL", w.get("SCALE"));
      d.put("S_OTH", w.get("ADJ_M"));
    }
  }

  double remarkValue(const Value& text) {
    const Value arg[] = {text};
    // The remark text is read as a number through VAL: a remark of "12" adds 12, and without VAL
    // it adds 0.
    return val_ ? (*val_)(rt_, arg).asNumber() : 0;
  }

  void addToSummary(const TransactionKind& kind, WorkArea& w, const accounts::Transaction& t) {
    WorkArea& s = *summary_;
    ws_.select(s.number());
    const Value company = w.get("COMPANY"), product = w.get("PRODUCT");
    // Company code plus product matches ProDet's key; a missing pair gets a new record with both
    // fields set.
    if (!s.seek(company.asText() + product.asText())) {
      if (!access_.ADD_REC(0)) throw NotAppended{};
      s.put("CODE", company);
      s.put("PRODUCT", product);
    }
    const storage::WeighingFigures f =
        storage::weighingFigures(kind, storage::bookedNet(kind, t.win, t.wout), t.adjW, t.price, decimals_, generous_);
    auto add = [&](const char* field, double v) { s.put(field, Value::number(s.get(field).asNumber() + v)); };
    // TRIP counts one per buy-in weighing.
    add("TRIP", 1);
    add("REMARK1", remarkValue(w.get("REMARK1")));
    add("REMARK2", remarkValue(w.get("REMARK2")));
    add("REMARK3", remarkValue(w.get("REMARK3")));
    add("PRICE", t.price);
    add("WEIGHT", f.net);
    add("ADJ_W", t.adjW);
    add("S_MOV", t.move);
    add("S_SCL", t.scale);
    add("S_OTH", t.adjM);
    add("M_BUY", f.amount);
    add("P_IN", f.quantity);
  }

  xbase::Runtime& rt_;
  xbase::Workspace& ws_;
  storage::TableAccess& access_;
  const StatementRange& range_;
  common::OperatorInterface& op_;
  std::string linesName_, summaryName_, cdrv2_, cdrv4_, cutOff_;
  int decimals_ = 2;
  bool generous_ = false;
  // told_ starts at -1, so the first progress value is always sent.
  long span_ = 1, phase_ = 0, told_ = -1, lines_ = 0;
  const xbase::NativeFunction* val_ = nullptr;
  WorkArea* detail_ = nullptr;
  WorkArea* summary_ = nullptr;
  WorkArea* source_ = nullptr;
  std::vector<std::string> made_;
};

}  // namespace

StatementResult buildStatement(xbase::Runtime& rt, storage::TableAccess& access, const StatementRange& range,
                               const std::string& user, common::OperatorInterface& op) {
  xbase::CallScope scope(rt.calls(), "statement_build", "REPCREA",
                         {Value::text(range.codeFrom), Value::text(range.codeTo), Value::date(range.dayFrom),
                          Value::date(range.dayTo)});
  return Builder(rt, access, range, user, op).run();
}

}  // namespace reports
