/*
 * Keeps a per-name run file in the transaction folder that says whether a run of that kind is
 * under way, was stopped, or completed, and repairs indexes after a stopped run. RunRecord opens
 * or creates the file, locks one byte far past its text to hold off other runs, reads stopped
 * counts back, and rewrites the text in place with a sync. The free functions take the table lock,
 * call a change, commit and unlock. restoreAppendedKeys re-keys records appended after a recorded
 * count; mendOrders compares each order entry with its record.
 */
#include "storage/run_record.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "common/thai_text.h"
#include "platform/host_path.h"

namespace storage {

namespace {

// 1 MiB is far beyond kLongestRecord (8192), so the locked byte never overlaps text that is read
// or rewritten.
constexpr uint64_t kRunByte = 1u << 20;  // far past any text the file holds
constexpr uint64_t kLongestRecord = 8192;
constexpr const char* kRunning = "running";
constexpr const char* kCompleted = "completed";

}  // namespace

RunRecord::RunRecord(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  path_ = folder + name + ".run";
}

RunRecord::~RunRecord() { release(); }

bool RunRecord::openFile() {
  if (file_.isOpen()) return true;
  // If the file exists but cannot be opened read-write, it is not created again, so an existing
  // record is never replaced by an empty one.
  if (file_.open(path_, platform::File::Access::ReadWrite)) return true;
  if (platform::isFile(path_)) return false;
  return file_.create(path_);
}

bool RunRecord::acquire(const Wait& wait) {
  if (held_) return true;
  // Set again on every call that does not already hold the lock, so unavailable() reports on the
  // latest attempt.
  unavailable_ = !openFile();
  if (unavailable_) return false;
  while (!file_.tryLockRange(kRunByte, 1, platform::File::LockKind::Exclusive)) {
    // A null wait means give up at once; otherwise the callback decides each time, and polling
    // waits 100 ms between tries.
    if (!wait || !wait(path_)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  held_ = true;
  return true;
}

void RunRecord::release() {
  if (held_ && file_.isOpen()) file_.unlockRange(kRunByte, 1);
  // Cleared even when the file is not open, so a later acquire tries for the lock again.
  held_ = false;
}

std::optional<RunRecord::Counts> RunRecord::stopped(std::string& fault) {
  fault.clear();
  if (!openFile()) {
    fault = common::thai("เปิดแฟ้ม ") + path_ + common::thai(" ไม่ได้");
    return std::nullopt;
  }
  std::string text;
  try {
    const uint64_t size = file_.size();
    if (size > kLongestRecord) {
      fault = path_ + common::thai(" ยาวเกินกว่าบันทึกการทำงาน");
      return std::nullopt;
    }
    text.resize(static_cast<size_t>(size));
    text.resize(file_.readAt(0, text.data(), text.size()));
  } catch (const std::exception& e) {
    fault = path_ + ": " + e.what();
    return std::nullopt;
  }
  // Empty or "completed" means no run needs mending; anything else must parse as a running record.
  if (text.empty() || text.starts_with(std::string(kCompleted) + "\n")) return std::nullopt;
  auto damaged = [&](int line) {
    fault = path_ + common::thai(" บรรทัดที่ ") + std::to_string(line) + common::thai(" ไม่ถูกต้อง");
    return std::nullopt;
  };
  // Requiring a final newline means every find('\n') in the loop below finds one, so no row runs
  // past the text.
  if (!text.starts_with(std::string(kRunning) + "\n") || text.back() != '\n') return damaged(1);
  Counts counts;
  int line = 1;
  for (size_t from = text.find('\n') + 1; from < text.size(); from = text.find('\n', from) + 1) {
    ++line;
    const std::string row = text.substr(from, text.find('\n', from) - from);
    const size_t blank = row.find(' ');
    if (blank == std::string::npos || blank == 0) return damaged(line);
    const std::string table = row.substr(0, blank), count = row.substr(blank + 1);
    // At most nine digits keeps the value below 1,000,000,000, which fits the uint32_t cast; table
    // names hold only upper-case letters, digits and underscore.
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos ||
        table.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
      return damaged(line);
    // If a table appears twice, the later row's count is kept.
    counts[table] = static_cast<uint32_t>(std::stoul(count));
  }
  return counts;
}

bool RunRecord::writeText(const std::string& text) { return openFile() && rewriteSynced(file_, text); }

bool rewriteSynced(platform::File& file, const std::string& text) {
  try {
    file.writeAt(0, text.data(), text.size());
    // Cuts any tail left by a longer earlier text: "running\nWDATA1 120\n" (20 bytes) replaced by
    // "completed\n" (10 bytes) drops bytes 10 to 19.
    file.truncate(text.size());
    file.sync();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool RunRecord::running(const Counts& counts) {
  std::string text = std::string(kRunning) + "\n";
  // Counts is a std::map, so the rows come out sorted by table name.
  for (const auto& [table, count] : counts) text += table + " " + std::to_string(count) + "\n";
  return writeText(text);
}

bool RunRecord::completed() { return writeText(std::string(kCompleted) + "\n"); }

namespace {

// Runs change over the area's records under the table's lock, and writes what it changed.
bool underTableLock(TableAccess& access, xbase::Runtime& rt, const char* routine, xbase::WorkArea& area,
                    const std::function<void()>& change) {
  rt.workspace().select(area.number());
  // The area must be selected before the lock, since FIL_LOCK(0) works on the current area.
  if (!access.FIL_LOCK(0)) return false;
  const bool ok = rt.guard(routine, [&] {
    change();
    return true;
  }, false);
  // Commits even when change failed, so any part already written reaches the file before the table
  // lock is released.
  const bool committed = access.commitAll();
  area.unlock();
  return ok && committed;
}

// One order made to hold exactly one entry per record, the record's key.
void mendOrder(xbase::WorkArea& area, int order) {
  xbase::NtxIndex& index = area.index(order);
  const uint32_t records = area.recCount();
  // Indexed by record number from 1 to records; slot 0 is unused.
  std::vector<bool> keyed(records + 1u);
  std::vector<std::pair<std::string, uint32_t>> wrong;
  {
    const xbase::NtxIndex::ReadBatch batch(index);
    for (bool more = index.first(); more; more = index.next()) {
      const uint32_t r = index.recno();
      // An entry is correct only when its record number is in range, that record has not already
      // matched an earlier entry, and the record's current key equals the stored key. Example with
      // 3 records and entries (k1,1), (k2,2), (k2',2), (k9,7): the second entry for record 2 and
      // the one for 7 are removed, and record 3 gets its key.
      bool right = r >= 1 && r <= records && !keyed[r];
      if (right) {
        area.goTo(r);
        right = area.currentKey(order) == index.key();
      }
      if (right) keyed[r] = true;
      else wrong.emplace_back(index.key(), r);
    }
  }
  // Removal waits until the read batch is closed, so the index is not changed while it is being
  // walked.
  for (const auto& [key, r] : wrong) index.remove(key, r);
  for (uint32_t r = 1; r <= records; ++r) {
    if (keyed[r]) continue;
    area.goTo(r);
    index.insert(area.currentKey(order), r);
  }
}

}  // namespace

bool restoreAppendedKeys(TableAccess& access, xbase::Runtime& rt, const char* routine, xbase::WorkArea& area,
                         uint32_t from, const std::function<bool(xbase::WorkArea&)>& unfilled) {
  return underTableLock(access, rt, routine, area, [&] {
    // recCount() is read on each pass, and the loop starts after the count recorded before the
    // stopped run wrote.
    for (uint32_t r = from + 1; r <= area.recCount(); ++r) {
      area.goTo(r);
      // A record left half filled is marked deleted before its keys are restored.
      if (unfilled(area) && !area.deleted()) area.setDeleted(true);
      area.restoreKeys();
    }
  });
}

bool mendOrders(TableAccess& access, xbase::Runtime& rt, const char* routine, xbase::WorkArea& area) {
  return underTableLock(access, rt, routine, area, [&] {
    for (int order = 1; order <= area.orderCount(); ++order) mendOrder(area, order);
  });
}

}  // namespace storage
