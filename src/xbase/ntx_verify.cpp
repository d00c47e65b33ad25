// The verifier of an NTX index: walks the whole tree and lists what is wrong with it.
#include "xbase/ntx_index.h"

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "xbase/error.h"
#include "xbase/ntx_page.h"

namespace xbase {

using namespace ntx;

// Returns at most 50 fault messages under a read lock. An empty list means the tree, record
// coverage and (when keyOf is given) key contents all checked out.
std::vector<std::string> NtxIndex::verify(uint32_t recordCount, const KeySource& keyOf) {
  ReadLock lock(*this);
  std::vector<std::string> faults;
  auto fault = [&](const std::string& f) {
    // The cap keeps a badly damaged file from producing an unbounded list; later faults are
    // dropped.
    if (faults.size() < 50) faults.push_back(f);
  };
  // The size is read again so the offset checks in walk use the file as it is now.
  fileSize_ = file_.size();
  // The walk reaches every page: they are read in large reads first, not one by one.
  cacheAllPages();
  std::set<uint32_t> visited;
  // Indexed by record number 1..recordCount; slot 0 is never used.
  std::vector<bool> seen(static_cast<size_t>(recordCount) + 1, false);
  std::string prevKey;
  uint32_t prevRecno = 0;
  bool havePrev = false;
  uint64_t entries = 0;
  int leafDepth = -1;
  // The records' keys are taken in record order before the walk: the table is then read from
  // start to end once, where the walk would reach its records in key order, all over the file.
  const size_t ks = keySize_;
  std::vector<char> expected;
  if (keyOf) {
    expected.resize(static_cast<size_t>(recordCount) * ks);
    for (uint32_t r = 1; r <= recordCount; ++r) keyOf(r, expected.data() + (r - 1) * ks);
  }

  // Entries must arrive in strictly ascending (key, record) order. Keys compare byte by byte and
  // ties go to the record number, so equal keys with records 7 then 7 are a fault.
  auto visitEntry = [&](const char* p, int i) {
    const char* k = pgKey(p, i);
    uint32_t r = pgRecno(p, i);
    ++entries;
    if (havePrev) {
      int c = std::memcmp(prevKey.data(), k, ks);
      if (c > 0 || (c == 0 && prevRecno >= r))
        fault("keys out of order at record " + std::to_string(r));
    }
    prevKey.assign(k, ks);
    prevRecno = r;
    havePrev = true;
    // An out-of-range record still becomes the previous entry, so ordering keeps being checked
    // after it.
    if (r == 0 || r > recordCount) {
      fault("key of record " + std::to_string(r) + " which does not exist");
      return;
    }
    if (seen[r]) fault("record " + std::to_string(r) + " has more than one key");
    seen[r] = true;
    if (keyOf) {
      if (std::memcmp(expected.data() + (r - 1) * ks, k, ks) != 0) fault("key of record " + std::to_string(r) + " does not match the record");
    }
  };

  std::function<void(uint32_t, int)> walk = [&](uint32_t offset, int depth) {
    // A page must start at a nonzero multiple of kPageSize and lie wholly inside the file.
    if (offset < kPageSize || offset % kPageSize || offset + kPageSize > fileSize_) {
      fault("invalid page offset " + std::to_string(offset));
      return;
    }
    // Catches cycles and shared subtrees, which would otherwise recurse forever or be counted
    // twice.
    if (!visited.insert(offset).second) {
      fault("page " + std::to_string(offset) + " is reached twice");
      return;
    }
    if (depth > 64) {
      fault("tree too deep");
      return;
    }
    const char* p = nullptr;
    try {
      p = page(offset);
    } catch (const Error& e) {
      fault(e.info().description);
      return;
    }
    int n = pgCount(p);
    if (n > maxItems_) {
      fault("page " + std::to_string(offset) + " holds " + std::to_string(n) + " keys, more than " +
            std::to_string(maxItems_));
      return;
    }
    // All n + 1 item offsets are checked before any item is read. Each item must start past the
    // offset table and fit in the page.
    for (int i = 0; i <= n; ++i) {
      uint16_t off = rd16(p + 2 + 2 * i);
      if (off < 2 + 2 * (n + 1) || off + itemSize_ > kPageSize) {
        fault("page " + std::to_string(offset) + " has an invalid item offset");
        return;
      }
    }
    bool leaf = pgLeaf(p);
    // Only the root may be empty, as in an index with no keys.
    if (n == 0 && offset != root_) fault("page " + std::to_string(offset) + " is empty");
    for (int i = 1; i <= n; ++i)
      if ((pgChild(p, i) == 0) != leaf) {
        fault("page " + std::to_string(offset) + " mixes leaf and branch items");
        return;
      }
    if (leaf) {
      // The first leaf fixes the depth; every later leaf must match it.
      if (leafDepth < 0) leafDepth = depth;
      else if (leafDepth != depth) fault("leaves at different depths");
      for (int i = 0; i < n; ++i) visitEntry(p, i);
      return;
    }
    // Child i, then entry i, then the last child n: an in-order walk, so a valid tree yields
    // ascending keys.
    for (int i = 0; i < n; ++i) {
      walk(pgChild(p, i), depth + 1);
      // The pointer is fetched again after the recursive walk has read other pages through page().
      p = page(offset);
      visitEntry(p, i);
    }
    walk(pgChild(page(offset), n), depth + 1);
  };
  walk(root_, 0);
  if (entries != recordCount)
    fault("index holds " + std::to_string(entries) + " keys for " + std::to_string(recordCount) + " records");
  int missing = 0;
  // At most five records without a key are named.
  for (uint32_t r = 1; r <= recordCount && missing < 5; ++r)
    if (!seen[r]) {
      fault("record " + std::to_string(r) + " has no key");
      ++missing;
    }
  return faults;
}

}  // namespace xbase
