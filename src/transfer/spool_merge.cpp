#include "transfer/spool_merge.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "accounts/recalculation_start.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/find_or_append.h"
#include "transfer/pull_spool.h"
#include "transfer/table_frames.h"
#include "transfer/table_record.h"

namespace transfer {

namespace {

using Outcome = MergeResult::Outcome;
constexpr const char* kAlias = "XFERKEEP";
constexpr const char* kRoutine = "KEEPDATA";

// The lines of a spool after its first, without their CR LF, read a block at a time.
class SpoolLines {
 public:
  bool open(const std::string& path) { return file_.open(path, platform::File::Access::ReadOnly); }
  // The next line; nothing at the end. Throws std::system_error when the file cannot be read.
  std::optional<std::string> next() {
    while (true) {
      const size_t end = pending_.find("\r\n", from_);
      if (end != std::string::npos) {
        std::string line = pending_.substr(from_, end - from_);
        from_ = end + 2;
        if (!headerSkipped_) {
          headerSkipped_ = true;
          continue;
        }
        return line;
      }
      pending_.erase(0, from_);
      from_ = 0;
      char block[65536];
      const size_t got = file_.readAt(offset_, block, sizeof block);
      if (got == 0) return std::nullopt;  // a rest without CR LF is no line
      offset_ += got;
      pending_.append(block, got);
    }
  }

 private:
  platform::File file_;
  uint64_t offset_ = 0;
  std::string pending_;
  size_t from_ = 0;
  bool headerSkipped_ = false;
};

// Walks the frames of a complete spool: each is given to take; false from take stops the walk.
// A line that is not a record of the request is a fault naming the line.
bool walkFrames(const std::string& path, const SpoolHeader& header, const std::function<bool(const FrameRecord&)>& take,
                std::string& fault) {
  SpoolLines lines;
  if (!lines.open(path)) {
    fault = common::thai("เปิดแฟ้ม ") + path + common::thai(" ไม่ได้");
    return false;
  }
  try {
    int number = 1;
    while (std::optional<std::string> line = lines.next()) {
      ++number;
      if (*line == kCompleted) return true;
      const ReceivedFrame frame = readReceived(*line, false, header.scope);
      if (frame.kind != ReceivedFrame::Kind::Record) {
        fault = path + common::thai(" บรรทัดที่ ") + std::to_string(number) + ": " +
                (frame.kind == ReceivedFrame::Kind::Fault ? frame.text : common::thai("ผลรวมตรวจสอบไม่ถูกต้อง"));
        return false;
      }
      if (!take(frame.record)) return false;
    }
  } catch (const std::system_error& e) {
    fault = common::thai("อ่านแฟ้ม ") + path + common::thai(" ไม่ได้: ") + e.code().message();
    return false;
  }
  fault = path + common::thai(" ไม่มี ") + std::string(kCompleted);
  return false;
}

// The day a record is filed under (a weighing's day weighed in, else its date).
xbase::JulianDay dayOf(const FrameRecord& r) { return r.field(frameLayout(r.kind)->dateField).asDate(); }

// The key of the date index: DTOS(field) as dtos, other fields as the table holds their text.
class IndexKey {
 public:
  IndexKey(const std::string& expression, const xbase::DbfTable& table) {
    size_t from = 0;
    while (from <= expression.size()) {
      const size_t plus = std::min(expression.find('+', from), expression.size());
      std::string part = expression.substr(from, plus - from);
      Part p;
      p.date = part.rfind("DTOS(", 0) == 0;
      if (p.date) part = part.substr(5, part.size() - 6);
      p.field = part;
      for (const xbase::Field& f : table.fields())
        if (platform::asciiUpper(f.name) == platform::asciiUpper(part)) p.width = static_cast<size_t>(f.len);
      parts_.push_back(p);
      from = plus + 1;
    }
  }
  std::string of(const std::function<xbase::Value(const std::string&)>& get) const {
    std::string key;
    for (const Part& p : parts_) {
      if (p.date) {
        key += xbase::dtos(get(p.field).asDate());
        continue;
      }
      std::string text = get(p.field).asText();
      text.resize(p.width, ' ');
      key += text;
    }
    return key;
  }

 private:
  struct Part {
    std::string field;
    bool date = false;
    size_t width = 0;
  };
  std::vector<Part> parts_;
};

class Merge {
 public:
  Merge(accounts::BookingContext& c, storage::RunRecord& run) : c_(c), run_(run) {}
  ~Merge() { close(); }

  // Mends the tables a stopped merge wrote: the records it appended and never filled are marked,
  // and every index is checked against the table and made to hold its keys, those of records it
  // appended or rewrote included.
  bool restore(const storage::RunRecord::Counts& stopped) {
    for (const auto& [table, count] : stopped) {
      int kind = 0;
      for (int k = kFirstKind; k <= kLastKind && !kind; ++k)
        if (frameLayout(k)->table == table) kind = k;
      if (!kind) continue;
      if (!open(kind) ||
          !storage::restoreAppendedKeys(c_.access, c_.rt, kRoutine, *area_, count, [&](xbase::WorkArea& a) {
            return a.get(frameLayout(kind)->dateField).asDate() == xbase::kEmptyDate;
          }) ||
          !storage::mendOrders(c_.access, c_.rt, kRoutine, *area_))
        return fail(common::thai("คืนดัชนีของแฟ้ม ") + table + common::thai(" ไม่ได้"));
    }
    return close();
  }

  bool write(const FrameRecord& r) {
    if (r.kind != kind_ && (!close() || !open(r.kind) || !record(r.kind))) return false;
    xbase::WorkArea& a = *area_;
    const std::string key = key_->of([&](const std::string& f) { return r.field(f); });
    storage::BookingHold hold(c_.closing, c_.closingWait, c_.ui);
    if (!hold.held()) {
      cancelled_ = !c_.closing->unavailable();
      return fail(common::thai("ไม่ได้บันทึก ") + r.describe());
    }
    c_.rt.workspace().select(a.number());
    auto commit = [&] {
      return c_.rt.guard(kRoutine, [&] {
        a.commit(xbase::Durability::Deferred);
        return true;
      }, false);
    };
    uint32_t moved = 0;  // a record found whose key had changed by the time it was locked
    while (true) {
      const storage::FoundOrAppended found = storage::findOrAppend(c_.access, a, key, [&] { putFrameFields(r, a); }, commit);
      if (found == storage::FoundOrAppended::Failed) return fail(common::thai("ไม่ได้บันทึก ") + r.describe());
      ++written_;
      if (found == storage::FoundOrAppended::Appended) {
        ++appended_;
        return true;
      }
      if (!c_.access.REC_LOCK(0)) return fail(common::thai("ไม่ได้บันทึก ") + r.describe());
      // Another station may have changed the record's key between the seek and the lock.
      if (key_->of([&](const std::string& f) { return a.get(f); }) != key) {
        a.unlock();
        --written_;
        // Found again under another key: the index names a record that does not hold the key.
        if (std::exchange(moved, a.recNo()) == a.recNo())
          return fail(common::thai("ดัชนีของแฟ้ม ") + frameLayout(kind_)->table + common::thai(" ไม่ตรงกับแฟ้ม"));
        continue;
      }
      if (a.deleted()) a.setDeleted(false);
      putFrameFields(r, a);
      const bool ok = commit();
      a.unlock();
      return ok || fail(common::thai("ไม่ได้บันทึก ") + r.describe());
    }
  }

  // Syncs and closes the table of the current kind.
  bool close() {
    if (!area_) return true;
    c_.rt.workspace().select(area_->number());
    const bool synced = c_.access.commitAll();
    area_->close();
    area_ = nullptr;
    kind_ = 0;
    return synced || fail(common::thai("บันทึกแฟ้มลงดิสก์ไม่ได้"));
  }

  int written() const { return written_; }
  int appended() const { return appended_; }
  bool cancelled() const { return cancelled_; }
  const std::string& fault() const { return fault_; }

 private:
  bool fail(std::string why) {
    if (fault_.empty()) fault_ = std::move(why);
    return false;
  }

  // The kind's table shared with every index file of it (built when missing), the date index
  // controlling.
  bool open(int kind) {
    const storage::TableDef* def = storage::findTable(frameLayout(kind)->table);
    const storage::IndexDef& byDate = dateIndex(*def);
    const std::string cdrv2 = common::globalText(c_.rt, "CDRV2", ".\\");
    if (!c_.access.OPEN(cdrv2, def->name, byDate.expression, false, def->name, byDate.name, kAlias))
      return fail(common::thai("ไม่สามารถเปิดแฟ้ม ") + def->name);
    xbase::WorkArea& a = c_.rt.workspace().current();
    const bool indexed = c_.rt.guard("OPEN", [&] {
      if (def->indexes.size() < 2) return true;
      std::vector<std::string> files;
      int order = 1;
      for (const storage::IndexDef& index : def->indexes) {
        files.push_back(c_.access.hostFile(cdrv2, index.name, ".NTX"));
        if (&index == &byDate) order = static_cast<int>(files.size());
      }
      for (size_t i = 0; i < files.size(); ++i)
        if (!platform::isFile(files[i])) a.createIndex(files[i], def->indexes[i].expression, {}, true);
      a.clearIndexes();
      for (const std::string& file : files) a.openIndex(file);
      a.setOrder(order);
      return true;
    }, false);
    if (!indexed) {
      a.close();
      return fail(common::thai("ไม่สามารถเปิดแฟ้ม ") + def->name);
    }
    area_ = &a;
    kind_ = kind;
    key_.emplace(byDate.expression, a.table());
    return true;
  }

  // Records the table's count before the first write into it.
  bool record(int kind) {
    const std::string& table = frameLayout(kind)->table;
    if (counts_.count(table)) return true;
    counts_[table] = area_->recCount();
    return run_.running(counts_) || fail(common::thai("บันทึกแฟ้ม ") + run_.path() + common::thai(" ไม่ได้"));
  }

  accounts::BookingContext& c_;
  storage::RunRecord& run_;
  storage::RunRecord::Counts counts_;
  xbase::WorkArea* area_ = nullptr;
  int kind_ = 0;
  std::optional<IndexKey> key_;
  int written_ = 0, appended_ = 0;
  bool cancelled_ = false;
  std::string fault_;
};

MergeResult stopped(Outcome outcome, std::string fault) {
  MergeResult r;
  r.outcome = outcome;
  r.fault = std::move(fault);
  return r;
}

}  // namespace

MergeResult mergeSpool(accounts::BookingContext& c, const std::string& folder, const std::string& spoolPath,
                       const storage::RunRecord::Wait& waitMerge) {
  const std::optional<SpoolHeader> header = readSpoolHeader(spoolPath);
  if (!header) return stopped(Outcome::Unreadable, common::thai("แฟ้ม ") + spoolPath + common::thai(" ไม่ใช่ข้อมูลที่รับมา"));
  if (!header->complete) return stopped(Outcome::Incomplete, common::thai("แฟ้ม ") + spoolPath + common::thai(" ไม่ครบ"));

  // Every frame reads before anything is written.
  MergeResult result;
  std::string fault;
  long frames = 0;
  if (!walkFrames(spoolPath, *header, [&](const FrameRecord& r) {
        ++frames;
        const xbase::JulianDay day = dayOf(r);
        if (day != xbase::kEmptyDate && (result.earliest == xbase::kEmptyDate || day < result.earliest))
          result.earliest = day;
        return true;
      }, fault))
    return stopped(Outcome::Unreadable, fault);

  storage::RunRecord run(folder, "merge");
  if (!run.acquire(waitMerge))
    return stopped(run.unavailable() ? Outcome::Failed : Outcome::Cancelled,
                   common::thai("เปิดแฟ้ม ") + run.path() + common::thai(" ไม่ได้"));
  const std::optional<storage::RunRecord::Counts> before = run.stopped(fault);
  if (!fault.empty()) return stopped(Outcome::Failed, fault);

  c.rt.workspace().closeAll();
  Merge merge(c, run);
  if (before && !merge.restore(*before)) return stopped(Outcome::Failed, merge.fault());
  if (result.earliest != xbase::kEmptyDate) {
    storage::BookingHold hold(c.closing, c.closingWait, c.ui);
    if (!hold.held()) return stopped(Outcome::Cancelled, common::thai("ไม่ได้รวมข้อมูล"));
    accounts::moveActiveBack(c, result.earliest);
    if (!c.closing) {
      const accounts::RecalculationStart shared(folder);
      c.rt.guard(kRoutine, [&] {
        shared.lower(result.earliest);
        return true;
      }, false);
    }
    c.rt.vars().declarePublic("CNEEDCALC") = xbase::Value::logical(true);
  }
  long done = 0;
  const bool walked = walkFrames(spoolPath, *header, [&](const FrameRecord& r) {
    const bool written = merge.write(r);
    c.ui.progress(++done, frames);
    return written;
  }, fault);
  const bool closed = merge.close();
  result.records = merge.written();
  result.appended = merge.appended();
  if (!walked || !closed) {
    result.outcome = merge.cancelled() ? Outcome::Cancelled : Outcome::Failed;
    result.fault = merge.fault().empty() ? fault : merge.fault();
    return result;
  }
  if (!run.completed()) return stopped(Outcome::Failed, common::thai("บันทึกแฟ้ม ") + run.path() + common::thai(" ไม่ได้"));
  result.outcome = Outcome::Merged;
  return result;
}

}  // namespace transfer
