/*
 * Opens tables, takes locks and appends for the screens, retrying each refused attempt through
 * retry. guardedRetry wraps a work-area action in a call scope, the runtime's error guard and
 * retry on the current area, which REC_LOCK, FIL_LOCK, snapshotLock and ADD_REC share. OPEN
 * selects a free area, opens through NET_USE for at most 10 seconds, then builds or opens the
 * index, and releases locks on every path. Host paths come from hostFile, which maps Windows-style
 * names through the path map without regard to case.
 */
#include "storage/table_access.h"

#include "common/thai_text.h"
#include "platform/file.h"
#include "xbase/error.h"

namespace storage {

using common::thai;

namespace {
std::string fileNameOf(const std::string& path) {
  // Both slash kinds count: "DATA\SCALE" and "DATA/SCALE" both give "SCALE".
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string TableAccess::hostFile(const std::string& folder, const std::string& name,
                                  const std::string& extension) const {
  // A name that is not a plain file name yields an empty path, which callers treat as failure.
  if (!platform::isPlainFileName(name + extension)) return {};
  return platform::resolveNoCase(platform::toHostPath(folder + name + extension, paths_));
}

template <typename Attempt>
bool TableAccess::retry(int limitSeconds, const std::string& what, Attempt attempt) {
  // A first success returns without reading the clock; the limit counts from just after the first
  // failed attempt.
  if (attempt()) return true;
  const int64_t start = clock_.monotonicMs();
  bool noticed = false;
  bool ok = false;
  while (true) {
    if (attempt()) {
      ok = true;
      break;
    }
    const int64_t waited = clock_.monotonicMs() - start;
    // With a limit of 10 the loop stops once 10000 ms have passed, after one more attempt than the
    // check before it.
    if (limitSeconds > 0 && waited >= int64_t{limitSeconds} * 1000) break;
    // The notice is shown once and only for a wait without limit, after kWaitNoticeMs, which is
    // 3000 ms.
    if (limitSeconds == 0 && !noticed && waited >= kWaitNoticeMs) {
      ui_.waitText(thai("กำลังรอแฟ้ม ") + what + thai(" ที่เครื่องอื่นใช้อยู่"));
      noticed = true;
    }
    // The refresh lets the screen repaint during the kPauseMs pause between attempts.
    ui_.refresh();
    clock_.sleepMs(kPauseMs);
  }
  // The notice is cleared only if it was shown, whether or not the wait succeeded.
  if (noticed) ui_.waitText("");
  return ok;
}

bool TableAccess::NET_USE(const std::string& pathWithoutExtension, bool exclusive, int limitSeconds,
                          const std::string& alias) {
  const std::string name = fileNameOf(pathWithoutExtension);
  // The folder keeps its trailing separator: "DATA\SCALE" gives "DATA\", so folder + name rebuilds
  // the path.
  const std::string folder = pathWithoutExtension.substr(0, pathWithoutExtension.size() - name.size());
  const std::string host = hostFile(folder, name, ".DBF");
  // A refused name fails at once, without waiting.
  if (host.empty()) return false;
  xbase::WorkArea& area = rt_.workspace().current();
  const std::string useAlias = alias.empty() ? name : alias;
  xbase::CallScope scope(rt_.calls(), "table_access", "NET_USE",
                        {xbase::Value::text(pathWithoutExtension), xbase::Value::logical(exclusive),
                         xbase::Value::number(limitSeconds)});
  // When the runtime's handler chooses Default, NET_USE gives false.
  return rt_.guard("NET_USE", [&] {
    return retry(limitSeconds, name, [&] {
      return area.use(host, exclusive ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared, useAlias) ==
             xbase::OpenResult::Opened;
    });
  }, false);
}

bool TableAccess::OPEN(const std::string& folder, const std::string& table, const std::string& keyExpression,
                       bool exclusive, const std::string& title, const std::string& indexName,
                       const std::string& alias, const std::string& indexFolder) {
  xbase::CallScope scope(rt_.calls(), "table_access", "OPEN",
                        {xbase::Value::text(folder), xbase::Value::text(table), xbase::Value::text(keyExpression),
                         xbase::Value::logical(exclusive), xbase::Value::text(title), xbase::Value::text(indexName)});
  xbase::Workspace& ws = rt_.workspace();
  const std::string useAlias = alias.empty() ? table : alias;
  // An area already open under the same alias is closed first, so the alias is free for the new
  // open.
  if (xbase::WorkArea* old = ws.find(useAlias)) old->close();
  // The table goes into a free area, leaving the areas other screens hold untouched.
  ws.select(ws.freeArea());
  const std::string box = thai("ส่วนการเปิดแฟ้ม");
  // Checking for the file first reports a missing table as not found at once, not after NET_USE's
  // 10-second wait.
  if (!platform::isFile(hostFile(folder, table, ".DBF"))) {
    ui_.message(thai("ไม่พบแฟ้ม ") + title, box);
    ws.unlockAll();
    return false;
  }
  if (!NET_USE(folder + table, exclusive, 10, useAlias)) {
    ui_.message(thai("ไม่สามารถเปิดแฟ้ม ") + title, box);
    ws.unlockAll();
    return false;
  }
  xbase::WorkArea& area = ws.current();
  // The index is looked for in indexFolder when one is given, else beside the table.
  const std::string index = hostFile(indexFolder.empty() ? folder : indexFolder, indexName, ".NTX");
  // An index name that would leave its folder is refused like a table that cannot be opened.
  const bool indexed = !index.empty() && rt_.guard("OPEN", [&] {
    // A missing index is built; when several stations build it at once the first one's stays.
    if (!platform::isFile(index) || exclusive) area.createIndex(index, keyExpression, {}, !exclusive);
    else {
      // Existing orders are cleared so the opened index is the area's only one.
      area.clearIndexes();
      area.openIndex(index);
    }
    return true;
  }, false);
  if (!indexed) {
    // A table whose index failed is closed, so a failed OPEN leaves no half-open area behind.
    area.close();
    ui_.message(thai("ไม่สามารถเปิดแฟ้ม ") + title, box);
    ws.unlockAll();
    return false;
  }
  // Locks are released on success as on each failure path.
  ws.unlockAll();
  ws.select(area.number());
  return true;
}

template <typename Attempt>
bool TableAccess::guardedRetry(const char* routine, int limitSeconds, Attempt attempt) {
  xbase::CallScope scope(rt_.calls(), "table_access", routine, {xbase::Value::number(limitSeconds)});
  xbase::WorkArea& area = rt_.workspace().current();
  // The waiting notice names the current area's alias.
  return rt_.guard(routine, [&] { return retry(limitSeconds, area.alias(), [&] { return attempt(area); }); }, false);
}

bool TableAccess::REC_LOCK(int limitSeconds) {
  return guardedRetry("REC_LOCK", limitSeconds, [](xbase::WorkArea& area) { return area.lockRecord(); });
}

bool TableAccess::FIL_LOCK(int limitSeconds) {
  return guardedRetry("FIL_LOCK", limitSeconds, [](xbase::WorkArea& area) { return area.lockFile(); });
}

bool TableAccess::snapshotLock(int limitSeconds) {
  // Reported under FIL_LOCK, as the header says it is retried.
  return guardedRetry("FIL_LOCK", limitSeconds, [](xbase::WorkArea& area) {
    if (!area.lockFile()) return false;
    if (area.table().lockAppend()) return true;
    // Without the append lock the file lock is given up too, so a failed attempt holds neither.
    area.unlock();
    return false;
  });
}

bool TableAccess::ADD_REC(int limitSeconds) {
  return guardedRetry("ADD_REC", limitSeconds, [](xbase::WorkArea& area) { return area.append(); });
}

bool TableAccess::commitAll() {
  xbase::CallScope scope(rt_.calls(), "table_access", "COMMIT");
  const bool ok = rt_.guard("COMMIT", [&] {
    rt_.workspace().commitAll(xbase::Durability::Durable);
    return true;
  }, false);
  // After a failed commit, pending changes in every area from 1 to kMaxAreas are discarded, so
  // none is written later.
  if (!ok)
    for (int n = 1; n <= xbase::Workspace::kMaxAreas; ++n) rt_.workspace().area(n).discardChanges();
  return ok;
}

bool TableAccess::E_SEEK(const std::string& prefix) {
  xbase::CallScope scope(rt_.calls(), "table_access", "E_SEEK", {xbase::Value::text(prefix)});
  // Unlike the others, the guard's default here is true, so a Default answer still counts as
  // positioned.
  return rt_.guard("E_SEEK", [&] { return seekAfter(prefix); }, true);
}

bool TableAccess::seekAfter(const std::string& prefix) {
  xbase::WorkArea& area = rt_.workspace().current();
  std::string key = prefix;
  // No key sorts after one whose last character is already the highest: end of file then.
  if (key.empty() || static_cast<unsigned char>(key.back()) == 0xFF) {
    area.goBottom();
    area.skip(1);
    return true;
  }
  // The last character is raised by one: "AB" becomes "AC", and every key beginning with "AB"
  // sorts before "AC", so the seek lands after them all.
  key.back() = static_cast<char>(static_cast<unsigned char>(key.back()) + 1);
  area.seek(key, true);
  return true;
}

}  // namespace storage
