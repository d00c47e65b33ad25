#include "storage/table_replacement.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "storage/table_check.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace storage {

namespace {

// Temporary names are the final name followed by this mark and the run's own tag.
constexpr const char* kMark = ".rep-";
// The bulk index build's own temporary file: the index name followed by this.
constexpr const char* kBuildMark = ".~";
// The new records reach the file in writes of about this size.
constexpr size_t kChunkBytes = 1 << 20;

// A tag no other run uses: the host, the process and a count within it.
std::string uniqueTag() {
  static std::atomic<unsigned> runs{0};
  std::string host = platform::hostName();
  for (char& c : host)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return kMark + host + "-" + std::to_string(platform::processId()) + "-" + std::to_string(++runs);
}

// A running hash of the records, eight bytes a step (a byte a step cost as much as the writes).
// It is to catch a record the file does not hold as written, not to withstand a forger.
uint64_t hashOn(uint64_t hash, std::string_view bytes) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  auto step = [&](uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  };
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    step(word);
  }
  // The last bytes (fewer than eight) with their count, so that trailing zeros still count.
  const size_t rest = bytes.size() - i;
  uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, rest);
  step(tail ^ (uint64_t{rest} << 59));
  return hash;
}
constexpr uint64_t kHashStart = 14695981039346656037ULL;

std::vector<xbase::FieldDef> structureOf(const xbase::DbfTable& table) {
  std::vector<xbase::FieldDef> defs;
  for (const xbase::Field& f : table.fields()) defs.push_back({f.name, f.type, f.len, f.dec});
  return defs;
}

bool sameStructure(const xbase::DbfTable& a, const xbase::DbfTable& b) {
  if (a.fields().size() != b.fields().size() || a.recordLength() != b.recordLength()) return false;
  for (size_t i = 0; i < a.fields().size(); ++i) {
    const xbase::Field &x = a.fields()[i], &y = b.fields()[i];
    if (x.name != y.name || x.type != y.type || x.len != y.len || x.dec != y.dec) return false;
  }
  return true;
}

struct Failed {
  std::string fault;
};
[[noreturn]] void failWith(const std::string& file, const std::string& what) { throw Failed{file + ": " + what}; }

void removeQuietly(const std::string& path) {
  int error = 0;
  platform::removeFile(path, error);
}

void renameOrFail(const std::string& from, const std::string& to) {
  int error = 0;
  if (!platform::renameFile(from, to, error)) failWith(to, std::string("cannot be put in place: ") + std::strerror(error));
}

}  // namespace

void removeReplacementLeftovers(const std::string& tablePath, const std::vector<ReplacedIndex>& indexes) {
  namespace fs = std::filesystem;
  std::vector<std::string> prefixes;
  auto add = [&](const std::string& path) {
    const std::string name = platform::asciiLower(fs::path(path).filename().string());
    prefixes.push_back(name + kMark);
    prefixes.push_back(name + kBuildMark);
  };
  add(tablePath);
  for (const ReplacedIndex& ix : indexes) add(ix.path);
  const fs::path folder = fs::path(tablePath).parent_path().empty() ? fs::path(".") : fs::path(tablePath).parent_path();
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = platform::asciiLower(entry.path().filename().string());
    for (const std::string& p : prefixes)
      if (name.starts_with(p)) found.push_back(entry.path().string());
  }
  for (const std::string& path : found) removeQuietly(path);
}

Replacement replaceTable(xbase::WorkArea& held, const RecordSource& source, const std::vector<ReplacedIndex>& indexes) {
  Replacement result;
  xbase::DbfTable& old = held.table();
  const std::string tablePath = old.path();
  const std::string tag = uniqueTag();
  xbase::Workspace& ws = held.workspace();
  xbase::WorkArea& fresh = ws.area(ws.freeArea());
  std::vector<std::string> made;  // temporary files of this run, removed when it fails
  try {
    held.clearIndexes();
    removeReplacementLeftovers(tablePath, indexes);
    xbase::WorkArea* from = &held;
    if (source) {
      const std::string newTable = tablePath + tag;
      made.push_back(newTable);
      xbase::DbfTable::create(newTable, structureOf(old));
      fresh.use(newTable, xbase::OpenMode::Exclusive, "REPLACEMENT");
      const size_t length = old.recordLength();
      uint64_t written = kHashStart;
      uint32_t count = 0;
      std::string chunk;
      chunk.reserve(kChunkBytes + length);
      source(old, [&](std::string_view record) {
        if (record.size() != length)
          failWith(newTable, "a record of " + std::to_string(record.size()) + " bytes where the table's are " +
                                 std::to_string(length));
        written = hashOn(written, record);
        ++count;
        chunk.append(record);
        if (chunk.size() >= kChunkBytes) {
          fresh.table().appendRecords(chunk);
          chunk.clear();
        }
      });
      fresh.table().appendRecords(chunk);
      fresh.commit(xbase::Durability::Durable);
      fresh.close();
      // What the file holds once opened again is what was written, and held so from here on.
      if (fresh.use(newTable, xbase::OpenMode::Exclusive, "REPLACEMENT") != xbase::OpenResult::Opened)
        failWith(newTable, "cannot be opened again");
      xbase::DbfTable& t = fresh.table();
      if (!sameStructure(t, old)) failWith(newTable, "has not the table's structure");
      if (t.recCount() != count)
        failWith(newTable, "holds " + std::to_string(t.recCount()) + " records where " + std::to_string(count) +
                               " were written");
      uint64_t read = kHashStart;
      for (uint32_t r = 1; r <= count; ++r) {
        t.goTo(r);
        read = hashOn(read, std::string_view(t.recordData(), length));
      }
      if (read != written) failWith(newTable, "does not hold the records written");
      from = &fresh;
      result.records = count;
    } else {
      result.records = old.recCount();
    }

    std::vector<std::string> built;
    for (const ReplacedIndex& ix : indexes) {
      built.push_back(ix.path + tag);
      made.push_back(built.back());
      from->createIndex(built.back(), ix.expression);
    }
    from->clearIndexes();
    const TableVerdict verdict = verifyTable(*from, built);
    if (source && !verdict.recordFaults.empty()) failWith(from->table().path(), describe(verdict.recordFaults.front()));
    for (const TableVerdict::Index& ix : verdict.indexes)
      if (!ix.faults.empty()) failWith(ix.path, ix.faults.front());

    if (source) {
      // No moment shows an old index beside the new table: the old ones go first.
      for (const ReplacedIndex& ix : indexes) {
        int error = 0;
        if (!platform::removeFile(ix.path, error)) failWith(ix.path, std::string("cannot be removed: ") + std::strerror(error));
      }
      renameOrFail(from->table().path(), tablePath);
      result.rewritten = true;
    }
    for (size_t i = 0; i < indexes.size(); ++i) renameOrFail(built[i], indexes[i].path);
    result.done = true;
  } catch (const Failed& f) {
    result.fault = f.fault;
  } catch (const xbase::Error& e) {
    result.fault = e.what();
  } catch (const std::system_error& e) {
    result.fault = e.what();
  }
  try {
    fresh.close();
    held.close();
  } catch (const std::exception& e) {
    if (result.fault.empty()) result.fault = e.what();
    result.done = false;
  }
  if (!result.done)
    for (const std::string& path : made) removeQuietly(path);
  return result;
}

}  // namespace storage
