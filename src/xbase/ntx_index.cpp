#include "xbase/ntx_index.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "platform/file.h"
#include "platform/process.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"

namespace xbase {

namespace {

constexpr uint16_t kSignature = 6;
// Held (shared) by writers while they wait for the index lock.
constexpr uint64_t kWriterWaiting = kLockBase + 1;

uint16_t rd16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
uint32_t rd32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
void wr16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void wr32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint16_t capacityFor(uint16_t keySize) {
  int m = (static_cast<int>(NtxIndex::kPageSize) - 2) / (keySize + 10) - 1;
  if (m & 1) --m;
  return static_cast<uint16_t>(m);
}

// Raw page accessors.
uint16_t pgCount(const char* p) { return rd16(p); }
const char* pgItem(const char* p, int i) { return p + rd16(p + 2 + 2 * i); }
uint32_t pgChild(const char* p, int i) { return rd32(pgItem(p, i)); }
uint32_t pgRecno(const char* p, int i) { return rd32(pgItem(p, i) + 4); }
const char* pgKey(const char* p, int i) { return pgItem(p, i) + 8; }
bool pgLeaf(const char* p) { return pgChild(p, 0) == 0; }

// Page sizes for n items at one level: full pages with one separator between neighbours, the
// last two pages evened out when the last would be less than half full.
std::vector<uint32_t> partition(uint32_t n, uint32_t maxItems, uint32_t half) {
  std::vector<uint32_t> sizes;
  uint32_t remaining = n;
  while (remaining > maxItems) {
    sizes.push_back(maxItems);
    remaining -= maxItems + 1;
  }
  sizes.push_back(remaining);
  if (sizes.size() > 1 && remaining < half) {
    uint32_t total = sizes[sizes.size() - 2] + remaining;
    sizes[sizes.size() - 2] = total / 2;
    sizes.back() = total - total / 2;
  }
  return sizes;
}

void writeEmptyHeaderFields(char* h, uint16_t keySize, const std::string& expression) {
  wr16(h, kSignature);
  wr16(h + 12, static_cast<uint16_t>(keySize + 8));
  wr16(h + 14, keySize);
  wr16(h + 16, 0);
  uint16_t maxItems = capacityFor(keySize);
  wr16(h + 18, maxItems);
  wr16(h + 20, static_cast<uint16_t>(maxItems / 2));
  std::memcpy(h + 22, expression.data(), std::min(expression.size(), NtxIndex::kMaxExpression - 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bulk build

void NtxIndex::build(const std::string& path, const std::string& expression, uint16_t keySize,
                     uint32_t recordCount, const KeySource& keyOf, Publish publish) {
  if (keySize == 0 || keySize > kMaxKeySize)
    throwFileError(kErrCreate, 1026, path, "index", "invalid key size " + std::to_string(keySize));
  if (expression.size() >= kMaxExpression)
    throwFileError(kErrCreate, 1026, path, "index", "key expression too long");
  const uint16_t maxItems = capacityFor(keySize);
  const uint16_t half = static_cast<uint16_t>(maxItems / 2);
  const uint16_t itemSize = static_cast<uint16_t>(keySize + 8);
  const size_t ks = keySize;

  std::vector<char> keys(static_cast<size_t>(recordCount) * ks);
  for (uint32_t r = 1; r <= recordCount; ++r) keyOf(r, keys.data() + (r - 1) * ks);

  // Records are mostly appended in key order (dates and times), so check before sorting.
  bool sorted = true;
  for (uint32_t i = 1; i < recordCount && sorted; ++i)
    sorted = std::memcmp(keys.data() + (i - 1) * ks, keys.data() + i * ks, ks) <= 0;
  std::vector<uint32_t> order;  // sorted position -> record number - 1; empty when identity
  if (!sorted) {
    // Sort on 16-byte big-endian prefixes held beside the record number, so that almost every
    // comparison stays inside the array being sorted.
    struct Entry {
      uint64_t a, b;
      uint32_t rec;
    };
    std::vector<Entry> entries(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i) {
      unsigned char pre[16] = {0};
      std::memcpy(pre, keys.data() + i * ks, std::min<size_t>(16, ks));
      uint64_t a = 0, b = 0;
      for (int j = 0; j < 8; ++j) a = (a << 8) | pre[j];
      for (int j = 8; j < 16; ++j) b = (b << 8) | pre[j];
      entries[i] = Entry{a, b, i};
    }
    const char* base = keys.data();
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
      if (x.a != y.a) return x.a < y.a;
      if (x.b != y.b) return x.b < y.b;
      if (ks > 16) {
        int c = std::memcmp(base + x.rec * ks + 16, base + y.rec * ks + 16, ks - 16);
        if (c != 0) return c < 0;
      }
      return x.rec < y.rec;
    });
    order.resize(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i) order[i] = entries[i].rec;
  }
  auto recAt = [&](uint32_t pos) { return order.empty() ? pos : order[pos]; };

  const std::string built = path + ".~" + std::to_string(platform::processId());
  platform::File file;
  if (!file.create(built))
    throwFileError(kErrCreate, 1004, path, "index", std::strerror(file.errorCode()), file.errorCode());
  try {
    // Pages are gathered into large writes.
    std::vector<char> out;
    out.reserve(256 * kPageSize);
    uint32_t nextPage = kPageSize;
    uint64_t flushedTo = kPageSize;
    auto flushOut = [&] {
      if (out.empty()) return;
      file.writeAt(flushedTo, out.data(), out.size());
      flushedTo += out.size();
      out.clear();
    };
    auto emitPage = [&](const uint32_t* items, uint32_t n, const uint32_t* children) {
      size_t start = out.size();
      out.resize(start + kPageSize, 0);
      char* p = out.data() + start;
      wr16(p, static_cast<uint16_t>(n));
      const uint16_t first = static_cast<uint16_t>(2 + 2 * (maxItems + 1));
      for (int i = 0; i <= maxItems; ++i) wr16(p + 2 + 2 * i, static_cast<uint16_t>(first + i * itemSize));
      for (uint32_t i = 0; i <= n; ++i) {
        char* it = p + first + i * itemSize;
        wr32(it, children ? children[i] : 0);
        if (i < n) {
          uint32_t rec = recAt(items[i]);
          wr32(it + 4, rec + 1);
          std::memcpy(it + 8, keys.data() + static_cast<size_t>(rec) * ks, ks);
        }
      }
      uint32_t offset = nextPage;
      nextPage += kPageSize;
      if (out.size() >= 256 * kPageSize) flushOut();
      return offset;
    };

    std::vector<uint32_t> items(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i) items[i] = i;
    std::vector<uint32_t> children;  // page offsets of the level below; empty for leaves
    uint32_t root = 0;
    while (true) {
      const uint32_t n = static_cast<uint32_t>(items.size());
      if (n <= maxItems) {
        root = emitPage(items.data(), n, children.empty() ? nullptr : children.data());
        break;
      }
      std::vector<uint32_t> sizes = partition(n, maxItems, half);
      std::vector<uint32_t> separators;
      std::vector<uint32_t> pages;
      separators.reserve(sizes.size());
      pages.reserve(sizes.size());
      uint32_t at = 0, childAt = 0;
      for (size_t s = 0; s < sizes.size(); ++s) {
        pages.push_back(emitPage(items.data() + at, sizes[s],
                                 children.empty() ? nullptr : children.data() + childAt));
        at += sizes[s];
        childAt += sizes[s] + 1;
        if (s + 1 < sizes.size()) separators.push_back(items[at++]);
      }
      items = std::move(separators);
      children = std::move(pages);
    }
    flushOut();

    char header[kPageSize] = {0};
    writeEmptyHeaderFields(header, keySize, expression);
    wr16(header + 2, 1);
    wr32(header + 4, root);
    wr32(header + 8, 0);
    file.writeAt(0, header, kPageSize);
    file.sync();
  } catch (const std::system_error& e) {
    file.close();
    ::unlink(built.c_str());
    throwFileError(kErrWrite, 1011, path, "index", e.what(), e.code().value());
  }
  file.close();
  int error = 0;
  if (publish == Publish::IfAbsent) {
    // link() publishes the file only where none is: an index another process put there first
    // stays, and ours is dropped.
    const bool linked = ::link(built.c_str(), path.c_str()) == 0;
    error = linked || errno == EEXIST ? 0 : errno;
    ::unlink(built.c_str());
  } else if (!platform::renameFile(built, path, error)) {
    ::unlink(built.c_str());
  }
  if (error != 0) throwFileError(kErrCreate, 1004, path, "index", std::strerror(error), error);
}

// ---------------------------------------------------------------------------------------------
// Opening, locks and the page cache

NtxIndex::~NtxIndex() { close(); }

void NtxIndex::open(const std::string& path, bool shared, bool readOnly) {
  close();
  path_ = path;
  shared_ = shared;
  if (!file_.open(path, readOnly ? platform::File::Access::ReadOnly : platform::File::Access::ReadWrite))
    throwFileError(kErrOpen, 1003, path, "open index", std::strerror(file_.errorCode()), file_.errorCode());
  try {
    lockShared();
    readHeader();
    unlock();
  } catch (...) {
    lockDepth_ = 0;
    file_.close();
    throw;
  }
}

void NtxIndex::close() {
  releaseSpare();
  file_.close();
  cache_.clear();
  stack_.clear();
  positioned_ = false;
  lockDepth_ = 0;
  damaged_ = false;
  batchHeld_ = false;
}

void NtxIndex::readHeader() {
  auto damaged = [&](const std::string& what) {
    throwFileError(kErrCorruption, 1012, path_, "open index", what);
  };
  uint64_t size = file_.size();
  if (size < kPageSize) damaged("file too short to be an NTX index");
  char h[kPageSize];
  file_.readAt(0, h, kPageSize);
  uint16_t signature = rd16(h);
  if (signature != kSignature)
    throwFileError(kErrUnsupported, 1012, path_, "open index",
                   "not a supported NTX index (signature " + std::to_string(signature) + ")");
  counter_ = rd16(h + 2);
  root_ = rd32(h + 4);
  freeList_ = rd32(h + 8);
  itemSize_ = rd16(h + 12);
  keySize_ = rd16(h + 14);
  maxItems_ = rd16(h + 18);
  halfItems_ = rd16(h + 20);
  if (keySize_ == 0 || keySize_ > kMaxKeySize) damaged("invalid key size " + std::to_string(keySize_));
  if (itemSize_ != keySize_ + 8) damaged("item size does not match the key size");
  if (maxItems_ < 2 || 2u + (maxItems_ + 1u) * (itemSize_ + 2u) > kPageSize)
    damaged("invalid page capacity " + std::to_string(maxItems_));
  if (halfItems_ == 0 || halfItems_ > maxItems_) halfItems_ = static_cast<uint16_t>(maxItems_ / 2);
  if (root_ < kPageSize || root_ % kPageSize || root_ + kPageSize > size)
    damaged("invalid root page " + std::to_string(root_));
  expression_.assign(h + 22, strnlen(h + 22, kMaxExpression));
  fileSize_ = size;
}

void NtxIndex::writeHeader(uint16_t counter, uint32_t root) {
  char h[12];
  wr16(h, kSignature);
  wr16(h + 2, counter);
  wr32(h + 4, root);
  wr32(h + 8, freeList_);
  file_.writeAt(0, h, sizeof h);
}

// Index locks are held for the few page reads or writes of one operation, so a short wait with
// a yield, then with brief sleeps, is enough. A station that holds the lock far longer has hung
// or is stopped in a debugger: after the limit the wait ends in an error that may be retried,
// so that the operator hears of it instead of waiting without a word.
void NtxIndex::waitForLock(platform::File::LockKind kind) {
  if (file_.tryLockRange(kLockBase, 1, kind)) return;
  const auto start = std::chrono::steady_clock::now();
  // A waiting writer says so on the byte after the lock byte, so that read batches step aside.
  const bool announce = kind == platform::File::LockKind::Exclusive &&
                        file_.tryLockRange(kWriterWaiting, 1, platform::File::LockKind::Shared);
  struct Withdraw {
    platform::File& file;
    bool on;
    ~Withdraw() {
      if (on) file.unlockRange(kWriterWaiting, 1);
    }
  } withdraw{file_, announce};
  for (int attempt = 0; !file_.tryLockRange(kLockBase, 1, kind); ++attempt) {
    if (attempt < 200) {
      std::this_thread::yield();
      continue;
    }
    if (std::chrono::steady_clock::now() - start >= lockWait_) {
      lockDepth_ = 0;
      ErrorInfo info;
      info.genCode = kErrLock;
      info.subCode = 1038;
      info.subsystem = "DBFNTX";
      info.description = "the index is locked by another station for more than " +
                         std::to_string(lockWait_.count() / 1000.0).substr(0, 4) + " s";
      info.fileName = path_;
      info.operation = kind == platform::File::LockKind::Shared ? "read index" : "write index";
      info.canRetry = true;
      throw Error(std::move(info));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void NtxIndex::lockShared() {
  if (!shared_ || lockDepth_++ > 0) return;
  if (batchHeld_) {
    // Within a read batch the lock taken for an earlier step still stands: nothing can have
    // changed. Once the batch's window has passed it is let go, so writers get their turn.
    if (std::chrono::steady_clock::now() - batchSince_ < kBatchHold) return;
    file_.unlockRange(kLockBase, 1);
    batchHeld_ = false;
    // A writer waiting on another station gets the index before this batch takes it again.
    if (!file_.tryLockRange(kWriterWaiting, 1, platform::File::LockKind::Exclusive))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
      file_.unlockRange(kWriterWaiting, 1);
  }
  waitForLock(platform::File::LockKind::Shared);
  checkCounter();
  if (batchDepth_ > 0) {
    batchHeld_ = true;
    batchSince_ = std::chrono::steady_clock::now();
  }
}

void NtxIndex::lockExclusive() {
  if (!shared_ || lockDepth_++ > 0) return;
  if (batchHeld_) {
    file_.unlockRange(kLockBase, 1);
    batchHeld_ = false;
  }
  waitForLock(platform::File::LockKind::Exclusive);
  checkCounter();
}

void NtxIndex::unlock() {
  if (!shared_ || --lockDepth_ > 0) return;
  if (batchHeld_) return;  // kept for the next step of the batch
  file_.unlockRange(kLockBase, 1);
}

NtxIndex::ReadBatch::ReadBatch(NtxIndex& ix) : ix_(ix) { ++ix_.batchDepth_; }

NtxIndex::ReadBatch::~ReadBatch() {
  if (--ix_.batchDepth_ > 0) return;
  if (ix_.batchHeld_ && ix_.lockDepth_ == 0 && ix_.file_.isOpen()) ix_.file_.unlockRange(kLockBase, 1);
  ix_.batchHeld_ = false;
}

void NtxIndex::checkCounter() {
  char h[12];
  if (file_.readAt(0, h, sizeof h) != sizeof h) return;
  uint16_t counter = rd16(h + 2);
  if (counter != counter_ || cache_.empty()) {
    cache_.clear();
    counter_ = counter;
    root_ = rd32(h + 4);
    freeList_ = rd32(h + 8);
    fileSize_ = file_.size();
  }
}

class NtxIndex::ReadLock {
 public:
  explicit ReadLock(NtxIndex& ix) : ix_(ix) { ix_.lockShared(); }
  ~ReadLock() { ix_.unlock(); }

 private:
  NtxIndex& ix_;
};

class NtxIndex::WriteLock {
 public:
  explicit WriteLock(NtxIndex& ix) : ix_(ix) { ix_.lockExclusive(); }
  ~WriteLock() { ix_.unlock(); }

 private:
  NtxIndex& ix_;
};

void NtxIndex::damaged(uint64_t offset, const std::string& what) {
  damaged_ = true;
  throwFileError(kErrCorruption, 1012, path_, "read index", "page " + std::to_string(offset) + ": " + what);
}

void NtxIndex::checkDepth(size_t depth, uint64_t page) {
  // A sound tree is never deeper than its pages are many (nor than 64 levels).
  if (depth > 64 || depth > fileSize_ / kPageSize) damaged(page, "the tree is deeper than the file allows");
}

const char* NtxIndex::page(uint32_t offset) {
  if (!dirty_.empty())
    if (auto it = dirty_.find(offset); it != dirty_.end()) return it->second.get();
  // Never below the pages a change has taken at the end and not written yet.
  if (offset + uint64_t{kPageSize} > fileSize_) fileSize_ = std::max(fileSize_, file_.size());
  if (offset < kPageSize || offset % kPageSize || offset + uint64_t{kPageSize} > fileSize_)
    damaged(offset, "not a page of the file");
  size_t n = offset / kPageSize;
  if (n >= cache_.size()) cache_.resize(n + 1);
  if (!cache_[n]) {
    auto buf = std::make_unique<char[]>(kPageSize);
    if (file_.readAt(offset, buf.get(), kPageSize) != kPageSize) damaged(offset, "missing");
    // Whatever the page says must stay inside it before anything reads it.
    const char* p = buf.get();
    const int count = pgCount(p);
    if (count > maxItems_) damaged(offset, "holds " + std::to_string(count) + " keys, more than " + std::to_string(maxItems_));
    for (int i = 0; i <= count; ++i) {
      const uint32_t at = rd16(p + 2 + 2 * i);
      if (at < 2u + 2u * (count + 1u) || at + itemSize_ > kPageSize) damaged(offset, "invalid item offset " + std::to_string(at));
    }
    cache_[n] = std::move(buf);
  }
  return cache_[n].get();
}

NtxIndex::Node NtxIndex::decode(uint32_t offset) {
  const char* p = page(offset);
  Node node;
  int n = pgCount(p);
  node.items.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i) node.items.push_back(Item{pgChild(p, i), pgRecno(p, i), std::string(pgKey(p, i), keySize_)});
  node.rightChild = pgChild(p, n);
  return node;
}

void NtxIndex::encode(uint32_t offset, const Node& node) {
  std::unique_ptr<char[]>& page = dirty_[offset];
  if (!page) page = std::make_unique<char[]>(kPageSize);
  char* p = page.get();
  std::memset(p, 0, kPageSize);
  wr16(p, static_cast<uint16_t>(node.items.size()));
  const uint16_t first = static_cast<uint16_t>(2 + 2 * (maxItems_ + 1));
  for (int i = 0; i <= maxItems_; ++i) wr16(p + 2 + 2 * i, static_cast<uint16_t>(first + i * itemSize_));
  for (size_t i = 0; i < node.items.size(); ++i) {
    char* it = p + first + i * itemSize_;
    wr32(it, node.items[i].child);
    wr32(it + 4, node.items[i].recno);
    std::memcpy(it + 8, node.items[i].key.data(), keySize_);
  }
  wr32(p + first + node.items.size() * itemSize_, node.rightChild);
}

uint32_t NtxIndex::allocatePage() {
  uint32_t offset;
  if (!spare_.empty()) {
    offset = spare_.back();
    spare_.pop_back();
  } else if (freeList_) {
    offset = freeList_;
    freeList_ = pgChild(page(offset), 0);  // the link lives in the child field of item 0
    listed_.push_back(offset);
  } else {
    if (shared_) fileSize_ = std::max(fileSize_, file_.size());
    offset = static_cast<uint32_t>((fileSize_ + kPageSize - 1) / kPageSize * kPageSize);
    fileSize_ = offset + kPageSize;
  }
  fresh_.insert(offset);
  return offset;
}

void NtxIndex::freePage(uint32_t offset) {
  dirty_.erase(offset);
  // A page of the file's tree stays as it is until the header names the new tree.
  if (fresh_.erase(offset)) spare_.push_back(offset);
  else dropped_.push_back(offset);
}

// ---------------------------------------------------------------------------------------------
// Changes: worked out on copies, written beside the tree, published by the header

class NtxIndex::Change {
 public:
  explicit Change(NtxIndex& ix) : ix_(ix) { ix_.beginChange(); }
  ~Change() {
    if (!committed_) ix_.abandonChange();
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
  void commit() {
    ix_.commitChange();
    committed_ = true;
  }

 private:
  NtxIndex& ix_;
  bool committed_ = false;
};

void NtxIndex::beginChange() {
  forgetChange();
  rootBefore_ = root_;
  spareBefore_ = spare_;
}

void NtxIndex::forgetChange() {
  dirty_.clear();
  fresh_.clear();
  dropped_.clear();
  listed_.clear();
}

std::vector<uint32_t> NtxIndex::pathTo(uint32_t offset) {
  // The first entry of the page's subtree leads to it from the root.
  uint32_t at = offset;
  for (size_t depth = 1; pgCount(page(at)) == 0; ++depth) {
    if (at == root_) return {root_};
    checkDepth(depth, at);
    if (pgLeaf(page(at))) damaged(offset, "an empty page inside the tree");
    at = pgChild(page(at), 0);
  }
  const std::string key(pgKey(page(at), 0), keySize_);
  const uint32_t recno = pgRecno(page(at), 0);
  std::vector<uint32_t> path;
  for (uint32_t p = root_;;) {
    checkDepth(path.size() + 1, p);
    path.push_back(p);
    if (p == offset) return path;
    const char* pg = page(p);
    int lo = 0, hi = pgCount(pg);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (compareEntry(pg, mid, key, recno) < 0) lo = mid + 1; else hi = mid;
    }
    if (pgLeaf(pg) || (lo < pgCount(pg) && compareEntry(pg, lo, key, recno) == 0)) break;
    p = pgChild(pg, lo);
  }
  damaged(offset, "not reached from the root");
}

void NtxIndex::commitChange() {
  if (dirty_.empty() && dropped_.empty()) return;
  // Every changed page of the file's tree, and every page above one, moves to a page of its own,
  // the deepest first, so that each parent is moved with its new child pointers in it.
  std::map<uint32_t, std::pair<size_t, uint32_t>> moving;  // page -> depth, parent
  std::vector<uint32_t> changed;
  for (const auto& [offset, bytes] : dirty_)
    if (!fresh_.count(offset)) changed.push_back(offset);
  for (uint32_t offset : changed) {
    const std::vector<uint32_t> path = pathTo(offset);
    for (size_t d = 0; d < path.size(); ++d) moving[path[d]] = {d, d ? path[d - 1] : 0};
  }
  std::vector<std::pair<size_t, uint32_t>> order;
  for (const auto& [offset, where] : moving)
    if (!fresh_.count(offset)) order.emplace_back(where.first, offset);
  std::sort(order.rbegin(), order.rend());
  auto ownCopy = [this](uint32_t offset) -> char* {
    if (auto it = dirty_.find(offset); it != dirty_.end()) return it->second.get();
    auto bytes = std::make_unique<char[]>(kPageSize);
    std::memcpy(bytes.get(), page(offset), kPageSize);
    return (dirty_[offset] = std::move(bytes)).get();
  };
  for (const auto& [depth, offset] : order) {
    const uint32_t to = allocatePage();
    ownCopy(offset);
    dirty_[to] = std::move(dirty_[offset]);
    dirty_.erase(offset);
    dropped_.push_back(offset);
    if (offset == root_) {
      root_ = to;
      continue;
    }
    char* parent = ownCopy(moving[offset].second);
    const int n = pgCount(parent);
    for (int i = 0; i <= n; ++i)
      if (pgChild(parent, i) == offset) wr32(parent + rd16(parent + 2 + 2 * i), to);
  }

  // The pages taken off the free list leave it before anything is written into them (the
  // counter moves, so that no station keeps the old head of the list).
  if (!listed_.empty()) {
    writeHeader(static_cast<uint16_t>(counter_ + 1), rootBefore_);
    ++counter_;
    // Off the list now: should the change go no further, they are this process's to reuse.
    spareBefore_.insert(spareBefore_.end(), listed_.begin(), listed_.end());
    listed_.clear();
  }
  for (const auto& [offset, bytes] : dirty_) file_.writeAt(offset, bytes.get(), kPageSize);
  writeHeader(static_cast<uint16_t>(counter_ + 1), root_);
  ++counter_;

  // The new tree stands: the pages written are what the file holds, the old tree's are free.
  for (auto& [offset, bytes] : dirty_) {
    size_t n = offset / kPageSize;
    if (n >= cache_.size()) cache_.resize(n + 1);
    cache_[n] = std::move(bytes);
    if (offset + uint64_t{kPageSize} > fileSize_) fileSize_ = offset + uint64_t{kPageSize};
  }
  spare_.insert(spare_.end(), dropped_.begin(), dropped_.end());
  forgetChange();
  stale_ = true;
}

void NtxIndex::releaseSpare() {
  std::vector<uint32_t> spare = std::move(spare_);
  spare_.clear();
  if (spare.empty() || damaged_ || !file_.isOpen()) return;
  // Never waits and never fails: at worst the pages stay lost room.
  if (shared_ && !file_.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive)) return;
  try {
    char h[12];
    if (file_.readAt(0, h, sizeof h) == sizeof h && rd16(h) == kSignature) {
      freeList_ = rd32(h + 8);
      for (uint32_t offset : spare) {
        Node empty;
        empty.rightChild = freeList_;
        encode(offset, empty);
        file_.writeAt(offset, dirty_[offset].get(), kPageSize);
        freeList_ = offset;
      }
      writeHeader(static_cast<uint16_t>(rd16(h + 2) + 1), rd32(h + 4));
    }
  } catch (const std::exception&) {
  }
  dirty_.clear();
  if (shared_) file_.unlockRange(kLockBase, 1);
}

void NtxIndex::abandonChange() {
  // The file shows the tree as it was; what this process knew of it is read again. Pages written
  // meanwhile at the end of the file are lost room.
  spare_ = spareBefore_;
  forgetChange();
  cache_.clear();
  root_ = rootBefore_;
  stale_ = true;
  try {
    char h[12];
    if (file_.readAt(0, h, sizeof h) == sizeof h) {
      counter_ = rd16(h + 2);
      root_ = rd32(h + 4);
      freeList_ = rd32(h + 8);
    }
    fileSize_ = file_.size();
  } catch (const std::exception&) {
    // The next lock reads the header again.
  }
}

// ---------------------------------------------------------------------------------------------
// Cursor

int NtxIndex::compareEntry(const char* p, int i, std::string_view key, uint32_t recno) {
  int c = std::memcmp(pgKey(p, i), key.data(), keySize_);
  if (c != 0) return c;
  uint32_t r = pgRecno(p, i);
  return r < recno ? -1 : (r > recno ? 1 : 0);
}

void NtxIndex::settle() {
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.index < pgCount(page(top.page))) break;
    stack_.pop_back();
  }
  positioned_ = !stack_.empty();
  if (positioned_) {
    const char* p = page(stack_.back().page);
    curKey_.assign(pgKey(p, stack_.back().index), keySize_);
    curRecno_ = pgRecno(p, stack_.back().index);
  }
  cursorCounter_ = counter_;
  stale_ = false;
}

bool NtxIndex::descendLeftmost(uint32_t offset) {
  while (true) {
    const char* p = page(offset);
    stack_.push_back(Frame{offset, 0});
    checkDepth(stack_.size(), offset);
    if (pgLeaf(p)) break;
    offset = pgChild(p, 0);
  }
  settle();
  return positioned_;
}

bool NtxIndex::descendRightmost(uint32_t offset) {
  while (true) {
    const char* p = page(offset);
    int n = pgCount(p);
    checkDepth(stack_.size() + 1, offset);
    if (pgLeaf(p)) {
      stack_.push_back(Frame{offset, n - 1});
      if (n == 0) {
        stack_.pop_back();
        return climbPrev();
      }
      break;
    }
    stack_.push_back(Frame{offset, n});
    offset = pgChild(p, n);
  }
  settle();
  return positioned_;
}

bool NtxIndex::stepNext() {
  if (stack_.empty()) return positioned_ = false;
  Frame& top = stack_.back();
  const char* p = page(top.page);
  if (pgLeaf(p)) {
    ++top.index;
    settle();
    return positioned_;
  }
  ++top.index;
  return descendLeftmost(pgChild(p, top.index));
}

bool NtxIndex::climbPrev() {
  while (!stack_.empty()) {
    Frame& t = stack_.back();
    if (t.index > 0) {
      --t.index;
      settle();
      return positioned_;
    }
    stack_.pop_back();
  }
  positioned_ = false;
  cursorCounter_ = counter_;
  return false;
}

bool NtxIndex::stepPrev() {
  if (stack_.empty()) return positioned_ = false;
  Frame& top = stack_.back();
  const char* p = page(top.page);
  // From a branch entry, the previous entry is the rightmost one of its left subtree.
  if (!pgLeaf(p)) return descendRightmost(pgChild(p, top.index));
  if (top.index > 0) {
    --top.index;
    settle();
    return positioned_;
  }
  stack_.pop_back();
  return climbPrev();
}

bool NtxIndex::first() {
  ReadLock lock(*this);
  stack_.clear();
  return descendLeftmost(root_);
}

bool NtxIndex::last() {
  ReadLock lock(*this);
  stack_.clear();
  return descendRightmost(root_);
}

bool NtxIndex::descendTo(std::string_view key, uint32_t recno, std::vector<Frame>& path) {
  path.clear();
  uint32_t offset = root_;
  for (size_t depth = 1;; ++depth) {
    checkDepth(depth, offset);
    const char* p = page(offset);
    int lo = 0, hi = pgCount(p);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (compareEntry(p, mid, key, recno) < 0) lo = mid + 1; else hi = mid;
    }
    path.push_back(Frame{offset, lo});
    if (lo < pgCount(p) && compareEntry(p, lo, key, recno) == 0) return true;
    if (pgLeaf(p)) return false;
    offset = pgChild(p, lo);
  }
}

uint64_t NtxIndex::subtreeEntries(uint32_t offset, size_t depth) {
  checkDepth(depth, offset);
  const char* p = page(offset);
  const int n = pgCount(p);
  if (pgLeaf(p)) return static_cast<uint64_t>(n);
  std::vector<uint32_t> children;  // read before going down: the page cache may move
  for (int i = 0; i <= n; ++i) children.push_back(pgChild(p, i));
  uint64_t count = static_cast<uint64_t>(n);
  for (uint32_t child : children) count += subtreeEntries(child, depth + 1);
  return count;
}

uint32_t NtxIndex::keyPosition(std::string_view key, uint32_t recno) {
  ReadLock lock(*this);
  std::vector<Frame> path;
  if (!descendTo(fitKey(key), recno, path)) return 0;
  uint64_t before = 0;
  for (size_t d = 0; d < path.size(); ++d) {
    const char* p = page(path[d].page);
    const int at = path[d].index;
    // The entries left of the way down: the keys before it on the page, and their subtrees (on
    // the last page also the subtree just left of the entry found).
    std::vector<uint32_t> children;
    if (!pgLeaf(p))
      for (int i = 0; i < (d + 1 == path.size() ? at + 1 : at); ++i) children.push_back(pgChild(p, i));
    before += static_cast<uint64_t>(at);
    for (uint32_t child : children) before += subtreeEntries(child, d + 2);
  }
  return static_cast<uint32_t>(before + 1);
}

bool NtxIndex::seekEntry(std::string_view key, uint32_t recno) {
  descendTo(key, recno, stack_);
  settle();
  return positioned_;
}

bool NtxIndex::next() {
  ReadLock lock(*this);
  if (!positioned_) return false;
  if (cursorCounter_ != counter_ || stale_) {
    std::string key = curKey_;
    uint32_t recno = curRecno_;
    if (!seekEntry(key, recno)) return false;
    if (curKey_ != key || curRecno_ != recno) return true;  // the old entry went away
  }
  return stepNext();
}

bool NtxIndex::prev() {
  ReadLock lock(*this);
  if (!positioned_) return false;
  if (cursorCounter_ != counter_ || stale_) {
    std::string key = curKey_;
    uint32_t recno = curRecno_;
    if (!seekEntry(key, recno)) {
      stack_.clear();
      return descendRightmost(root_);
    }
  }
  return stepPrev();
}

bool NtxIndex::seek(std::string_view key, bool& exact) {
  ReadLock lock(*this);
  size_t len = std::min<size_t>(key.size(), keySize_);
  key = key.substr(0, len);
  stack_.clear();
  uint32_t offset = root_;
  while (true) {
    const char* p = page(offset);
    int lo = 0, hi = pgCount(p);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (std::memcmp(pgKey(p, mid), key.data(), len) < 0) lo = mid + 1; else hi = mid;
    }
    stack_.push_back(Frame{offset, lo});
    checkDepth(stack_.size(), offset);
    if (pgLeaf(p)) break;
    offset = pgChild(p, lo);
  }
  settle();
  exact = positioned_ && std::memcmp(curKey_.data(), key.data(), len) == 0;
  return positioned_;
}

bool NtxIndex::locate(std::string_view key, uint32_t recno) {
  ReadLock lock(*this);
  std::string k(key.substr(0, std::min<size_t>(key.size(), keySize_)));
  k.resize(keySize_, ' ');
  if (!seekEntry(k, recno)) return false;
  return curKey_ == k && curRecno_ == recno;
}

// ---------------------------------------------------------------------------------------------
// Changes

std::string NtxIndex::fitKey(std::string_view key) const {
  std::string k(key.substr(0, std::min<size_t>(key.size(), keySize_)));
  k.resize(keySize_, ' ');
  return k;
}

void NtxIndex::refuseIfDamaged() const {
  if (damaged_)
    throwFileError(kErrCorruption, 1012, path_, "write index", "the index is damaged; rebuild it before changing it");
}

void NtxIndex::insert(std::string_view key, uint32_t recno) {
  refuseIfDamaged();
  WriteLock lock(*this);
  Change change(*this);
  insertEntry(fitKey(key), recno);
  change.commit();
}

bool NtxIndex::remove(std::string_view key, uint32_t recno) {
  refuseIfDamaged();
  WriteLock lock(*this);
  Change change(*this);
  const bool removed = removeEntry(fitKey(key), recno);
  change.commit();
  return removed;
}

void NtxIndex::replace(std::string_view oldKey, std::string_view newKey, uint32_t recno) {
  refuseIfDamaged();
  WriteLock lock(*this);
  Change change(*this);
  removeEntry(fitKey(oldKey), recno);
  insertEntry(fitKey(newKey), recno);
  change.commit();
}

void NtxIndex::insertEntry(const std::string& key, uint32_t recno) {
  std::vector<Frame> path;
  if (descendTo(key, recno, path)) return;  // already there
  Frame leaf = path.back();
  path.pop_back();
  Node node = decode(leaf.page);
  node.items.insert(node.items.begin() + leaf.index, Item{0, recno, key});
  uint32_t nodePage = leaf.page;
  while (true) {
    if (node.items.size() <= maxItems_) {
      encode(nodePage, node);
      break;
    }
    size_t h = node.items.size() / 2;
    Node left, right;
    left.items.assign(node.items.begin(), node.items.begin() + static_cast<long>(h));
    Item middle = node.items[h];
    right.items.assign(node.items.begin() + static_cast<long>(h) + 1, node.items.end());
    left.rightChild = middle.child;
    right.rightChild = node.rightChild;
    uint32_t rightPage = allocatePage();
    encode(nodePage, left);
    encode(rightPage, right);
    middle.child = nodePage;
    if (path.empty()) {
      Node root;
      root.items.push_back(middle);
      root.rightChild = rightPage;
      uint32_t rootPage = allocatePage();
      encode(rootPage, root);
      root_ = rootPage;
      break;
    }
    Frame parent = path.back();
    path.pop_back();
    node = decode(parent.page);
    node.items.insert(node.items.begin() + parent.index, middle);
    if (static_cast<size_t>(parent.index) + 1 < node.items.size())
      node.items[parent.index + 1].child = rightPage;
    else
      node.rightChild = rightPage;
    nodePage = parent.page;
  }
}

void NtxIndex::rebalance(std::vector<Frame>& path, uint32_t nodePage) {
  Node node = decode(nodePage);
  auto childAt = [](const Node& n, size_t k) { return k < n.items.size() ? n.items[k].child : n.rightChild; };
  auto setChild = [](Node& n, size_t k, uint32_t v) {
    if (k < n.items.size()) n.items[k].child = v; else n.rightChild = v;
  };
  while (true) {
    if (path.empty()) {
      if (node.items.empty() && node.rightChild != 0) {
        uint32_t old = nodePage;
        root_ = node.rightChild;
        freePage(old);
      }
      return;
    }
    if (node.items.size() >= halfItems_) return;
    Frame pf = path.back();
    path.pop_back();
    Node parent = decode(pf.page);
    size_t j = static_cast<size_t>(pf.index);
    if (j > 0) {
      uint32_t leftPage = childAt(parent, j - 1);
      Node left = decode(leftPage);
      if (left.items.size() > halfItems_) {
        Item& sep = parent.items[j - 1];
        node.items.insert(node.items.begin(), Item{left.rightChild, sep.recno, sep.key});
        sep.recno = left.items.back().recno;
        sep.key = left.items.back().key;
        left.rightChild = left.items.back().child;
        left.items.pop_back();
        encode(leftPage, left);
        encode(nodePage, node);
        encode(pf.page, parent);
        return;
      }
    }
    if (j < parent.items.size()) {
      uint32_t rightPage = childAt(parent, j + 1);
      Node right = decode(rightPage);
      if (right.items.size() > halfItems_) {
        Item& sep = parent.items[j];
        node.items.push_back(Item{node.rightChild, sep.recno, sep.key});
        node.rightChild = right.items.front().child;
        sep.recno = right.items.front().recno;
        sep.key = right.items.front().key;
        right.items.erase(right.items.begin());
        encode(rightPage, right);
        encode(nodePage, node);
        encode(pf.page, parent);
        return;
      }
    }
    if (parent.items.empty()) {
      encode(nodePage, node);
      return;
    }
    size_t k = j > 0 ? j - 1 : j;
    uint32_t aPage = childAt(parent, k), bPage = childAt(parent, k + 1);
    Node a = aPage == nodePage ? node : decode(aPage);
    Node b = bPage == nodePage ? node : decode(bPage);
    const Item& sep = parent.items[k];
    a.items.push_back(Item{a.rightChild, sep.recno, sep.key});
    a.items.insert(a.items.end(), b.items.begin(), b.items.end());
    a.rightChild = b.rightChild;
    parent.items.erase(parent.items.begin() + static_cast<long>(k));
    setChild(parent, k, aPage);
    encode(aPage, a);
    freePage(bPage);
    encode(pf.page, parent);
    node = std::move(parent);
    nodePage = pf.page;
  }
}

bool NtxIndex::removeEntry(const std::string& key, uint32_t recno) {
  std::vector<Frame> path;
  if (!descendTo(key, recno, path)) return false;
  Frame at = path.back();
  path.pop_back();
  if (pgLeaf(page(at.page))) {
    Node node = decode(at.page);
    node.items.erase(node.items.begin() + at.index);
    encode(at.page, node);
    rebalance(path, at.page);
  } else {
    // Replace the branch entry by its predecessor, the last entry of the left subtree's leaf.
    path.push_back(at);
    uint32_t child = pgChild(page(at.page), at.index);
    while (!pgLeaf(page(child))) {
      checkDepth(path.size(), child);
      int n = pgCount(page(child));
      path.push_back(Frame{child, n});
      child = pgChild(page(child), n);
    }
    Node leaf = decode(child);
    Item pred = leaf.items.back();
    leaf.items.pop_back();
    encode(child, leaf);
    Node branch = decode(at.page);
    branch.items[at.index].key = pred.key;
    branch.items[at.index].recno = pred.recno;
    encode(at.page, branch);
    rebalance(path, child);
  }
  return true;
}

void NtxIndex::sync() {
  if (file_.isOpen() && file_.needsSync()) file_.sync();
}

// ---------------------------------------------------------------------------------------------
// Verification

std::vector<std::string> NtxIndex::verify(uint32_t recordCount, const KeySource& keyOf) {
  ReadLock lock(*this);
  std::vector<std::string> faults;
  auto fault = [&](const std::string& f) {
    if (faults.size() < 50) faults.push_back(f);
  };
  fileSize_ = file_.size();
  std::set<uint32_t> visited;
  std::vector<bool> seen(static_cast<size_t>(recordCount) + 1, false);
  std::string prevKey;
  uint32_t prevRecno = 0;
  bool havePrev = false;
  uint64_t entries = 0;
  int leafDepth = -1;
  std::string expected(keySize_, ' ');

  auto visitEntry = [&](const char* p, int i) {
    std::string k(pgKey(p, i), keySize_);
    uint32_t r = pgRecno(p, i);
    ++entries;
    if (havePrev) {
      int c = std::memcmp(prevKey.data(), k.data(), keySize_);
      if (c > 0 || (c == 0 && prevRecno >= r))
        fault("keys out of order at record " + std::to_string(r));
    }
    prevKey = k;
    prevRecno = r;
    havePrev = true;
    if (r == 0 || r > recordCount) {
      fault("key of record " + std::to_string(r) + " which does not exist");
      return;
    }
    if (seen[r]) fault("record " + std::to_string(r) + " has more than one key");
    seen[r] = true;
    if (keyOf) {
      keyOf(r, expected.data());
      if (expected != k) fault("key of record " + std::to_string(r) + " does not match the record");
    }
  };

  std::function<void(uint32_t, int)> walk = [&](uint32_t offset, int depth) {
    if (offset < kPageSize || offset % kPageSize || offset + kPageSize > fileSize_) {
      fault("invalid page offset " + std::to_string(offset));
      return;
    }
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
    for (int i = 0; i <= n; ++i) {
      uint16_t off = rd16(p + 2 + 2 * i);
      if (off < 2 + 2 * (n + 1) || off + itemSize_ > kPageSize) {
        fault("page " + std::to_string(offset) + " has an invalid item offset");
        return;
      }
    }
    bool leaf = pgLeaf(p);
    if (n == 0 && offset != root_) fault("page " + std::to_string(offset) + " is empty");
    for (int i = 1; i <= n; ++i)
      if ((pgChild(p, i) == 0) != leaf) {
        fault("page " + std::to_string(offset) + " mixes leaf and branch items");
        return;
      }
    if (leaf) {
      if (leafDepth < 0) leafDepth = depth;
      else if (leafDepth != depth) fault("leaves at different depths");
      for (int i = 0; i < n; ++i) visitEntry(p, i);
      return;
    }
    for (int i = 0; i < n; ++i) {
      walk(pgChild(p, i), depth + 1);
      p = page(offset);
      visitEntry(p, i);
    }
    walk(pgChild(page(offset), n), depth + 1);
  };
  walk(root_, 0);
  if (entries != recordCount)
    fault("index holds " + std::to_string(entries) + " keys for " + std::to_string(recordCount) + " records");
  int missing = 0;
  for (uint32_t r = 1; r <= recordCount && missing < 5; ++r)
    if (!seen[r]) {
      fault("record " + std::to_string(r) + " has no key");
      ++missing;
    }
  return faults;
}

}  // namespace xbase
