/*
 * Reads and changes an NTX B-tree index shared between processes through a lock byte at kLockBase.
 * Pages come through page(), which prefers pending changes, then the per-page cache, then the
 * file, checking each page's layout once when it is loaded. Reads run inside reading(), which
 * serves cached pages without a lock while the header counter in the mapped view is unchanged, and
 * takes the shared lock otherwise. Changes run under a WriteLock and a Change: insertEntry and
 * removeEntry edit decoded copies held in dirty_, and commitChange moves every touched page of the
 * file's tree to new pages, writes them, and then writes a header naming the new root with a
 * bumped counter. The cursor is a stack of (page, index) frames that is found again by key and
 * record number whenever the counter has moved.
 */
#include "xbase/ntx_index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <set>
#include <thread>

#include "platform/file.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"
#include "xbase/ntx_page.h"

namespace xbase {

using namespace ntx;

namespace {

// Held (shared) by writers while they wait for the index lock.
constexpr uint64_t kWriterWaiting = kLockBase + 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening, locks and the page cache

NtxIndex::~NtxIndex() { close(); }

void NtxIndex::open(const std::string& path, bool shared, bool readOnly) {
  // Closing first resets all state, so an index object can be opened again.
  close();
  path_ = path;
  shared_ = shared;
  if (!file_.open(path, readOnly ? platform::File::Access::ReadOnly : platform::File::Access::ReadWrite))
    throwFileError(kErrOpen, 1003, path, "open index", std::strerror(file_.errorCode()), file_.errorCode());
  try {
    // The header is read under the shared lock so that no writer changes it while it is being
    // read.
    lockShared();
    readHeader();
    unlock();
    // Only a shared index keeps a mapped view of the header; cacheIsCurrent needs it before any
    // read without a lock.
    if (shared_) header_ = file_.mapForReading(kPageSize);
  } catch (...) {
    // readHeader may throw after lockShared counted the lock, so the count is reset by hand.
    lockDepth_ = 0;
    file_.close();
    throw;
  }
}

void NtxIndex::close() {
  // Spare pages are handed to the file's free list while the file is still open.
  releaseSpare();
  file_.close();
  header_ = nullptr;
  unlockedRead_ = false;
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
  // Each check runs before the value it tests is used to lay out pages, so a damaged header ends
  // the open instead of causing reads out of range.
  if (keySize_ == 0 || keySize_ > kMaxKeySize) damaged("invalid key size " + std::to_string(keySize_));
  if (itemSize_ != keySize_ + 8) damaged("item size does not match the key size");
  // A page must hold the count word, maxItems+1 offset words and maxItems+1 items, one more than
  // the keys for the right child.
  if (maxItems_ < 2 || 2u + (maxItems_ + 1u) * (itemSize_ + 2u) > kPageSize)
    damaged("invalid page capacity " + std::to_string(maxItems_));
  // A bad half-full figure is repaired from maxItems rather than refused.
  if (halfItems_ == 0 || halfItems_ > maxItems_) halfItems_ = static_cast<uint16_t>(maxItems_ / 2);
  // The root must be a whole page after the header page and lie wholly inside the file.
  if (root_ < kPageSize || root_ % kPageSize || root_ + kPageSize > size)
    damaged("invalid root page " + std::to_string(root_));
  // The expression ends at its first NUL, or after kMaxExpression bytes.
  expression_.assign(h + 22, strnlen(h + 22, kMaxExpression));
  fileSize_ = size;
}

// Only the first 12 bytes are rewritten (signature, counter, root, free list head); the rest of
// the header stays as the build wrote it.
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
  // An uncontended lock is taken at once, without announcing and without reading the clock.
  if (file_.tryLockRange(kLockBase, 1, kind)) return;
  const auto start = std::chrono::steady_clock::now();
  // A waiting writer says so on the byte after the lock byte, so that read batches step aside.
  const bool announce = kind == platform::File::LockKind::Exclusive &&
                        file_.tryLockRange(kWriterWaiting, 1, platform::File::LockKind::Shared);
  // Withdraw lets go of the announce byte on every way out of the wait, the timeout error
  // included.
  struct Withdraw {
    platform::File& file;
    bool on;
    ~Withdraw() {
      if (on) file.unlockRange(kWriterWaiting, 1);
    }
  } withdraw{file_, announce};
  // The first 200 failed attempts only yield; after that each attempt sleeps 200 µs until
  // lockWait_ has passed since start.
  for (int attempt = 0; !file_.tryLockRange(kLockBase, 1, kind); ++attempt) {
    if (attempt < 200) {
      std::this_thread::yield();
      continue;
    }
    if (std::chrono::steady_clock::now() - start >= lockWait_) {
      // The caller counted this lock before waiting; zeroing the count keeps a later unlock from
      // releasing a lock that was never taken.
      lockDepth_ = 0;
      ErrorInfo info;
      info.genCode = kErrLock;
      info.subCode = 1038;
      info.subsystem = "DBFNTX";
      info.description = "the index is locked by another station for more than " +
                         std::to_string(std::chrono::duration<double>(lockWait_).count()).substr(0, 4) + " s";
      info.fileName = path_;
      info.operation = kind == platform::File::LockKind::Shared ? "read index" : "write index";
      info.canRetry = true;
      throw Error(std::move(info));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void NtxIndex::lockShared() {
  // Nested locks only count, and the file lock is taken at the outermost level; an index that is
  // not shared is never locked.
  if (!shared_ || lockDepth_++ > 0) return;
  // Within a read batch the lock taken for an earlier step still stands: nothing can have
  // changed. Once the batch's window has passed it is let go, so writers get their turn.
  if (batchHeld_ && !releaseBatchWhenDue()) return;
  waitForLock(platform::File::LockKind::Shared);
  // Every newly taken lock compares the header counter, dropping the cache when another station
  // has committed meanwhile.
  checkCounter();
  // Inside a batch the lock outlives unlock(): batchHeld_ keeps it for the next step, timed from
  // now.
  if (batchDepth_ > 0) {
    batchHeld_ = true;
    batchSince_ = std::chrono::steady_clock::now();
  }
}

bool NtxIndex::releaseBatchWhenDue() {
  if (std::chrono::steady_clock::now() - batchSince_ < kBatchHold) return false;
  file_.unlockRange(kLockBase, 1);
  batchHeld_ = false;
  // A writer waiting on another station gets the index before this batch takes it again.
  if (!file_.tryLockRange(kWriterWaiting, 1, platform::File::LockKind::Exclusive))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  else
    file_.unlockRange(kWriterWaiting, 1);
  // True tells the caller that the lock is gone and must be taken again.
  return true;
}

void NtxIndex::lockExclusive() {
  if (!shared_ || lockDepth_++ > 0) return;
  // The shared lock kept by a batch is dropped before the exclusive wait.
  if (batchHeld_) {
    file_.unlockRange(kLockBase, 1);
    batchHeld_ = false;
  }
  waitForLock(platform::File::LockKind::Exclusive);
  checkCounter();
}

void NtxIndex::unlock() {
  if (!shared_ || --lockDepth_ > 0) return;
  // The count is zero but the file lock stays on for the batch; ReadBatch's destructor or
  // releaseBatchWhenDue lets it go.
  if (batchHeld_) return;  // kept for the next step of the batch
  file_.unlockRange(kLockBase, 1);
}

// Batches nest by count; only the outermost one ending releases the kept lock.
NtxIndex::ReadBatch::ReadBatch(NtxIndex& ix) : ix_(ix) { ++ix_.batchDepth_; }

NtxIndex::ReadBatch::~ReadBatch() {
  if (--ix_.batchDepth_ > 0) return;
  // The lock is let go only when no step is still holding it and the file is still open.
  if (ix_.batchHeld_ && ix_.lockDepth_ == 0 && ix_.file_.isOpen()) ix_.file_.unlockRange(kLockBase, 1);
  ix_.batchHeld_ = false;
}

void NtxIndex::checkCounter() {
  char h[12];
  // A short read leaves everything as it was.
  if (file_.readAt(0, h, sizeof h) != sizeof h) return;
  uint16_t counter = rd16(h + 2);
  // An empty cache is also taken as a reason to read root and free list again, as after
  // abandonChange cleared it.
  if (counter != counter_ || cache_.empty()) {
    cache_.clear();
    counter_ = counter;
    root_ = rd32(h + 4);
    freeList_ = rd32(h + 8);
    fileSize_ = file_.size();
  }
}

bool NtxIndex::cacheIsCurrent() const {
  // An unlocked read is allowed only on a shared, mapped index with no lock held, no unlocked read
  // already running, pages in the cache and no change pending.
  if (!shared_ || !header_ || lockDepth_ > 0 || unlockedRead_ || cache_.empty() || !dirty_.empty()) return false;
  // Read from the view each time: another station's write shows there without a system call.
  const volatile unsigned char* h = reinterpret_cast<const volatile unsigned char*>(header_);
  // The counter is the little-endian word at byte 2 of the header.
  const uint16_t counter = static_cast<uint16_t>(h[2] | h[3] << 8);
  // Nothing of the cache is used before the counter is seen.
  std::atomic_thread_fence(std::memory_order_acquire);
  return counter == counter_;
}

void NtxIndex::lockForRead() {
  // Called from page() when an unlocked read misses the cache. When taking the lock shows a new
  // counter, the pages read so far may belong to an old tree, so Reread makes reading() restore
  // the cursor and run the operation again.
  const uint16_t seen = counter_;
  unlockedRead_ = false;
  try {
    lockShared();
  } catch (...) {
    // Left true so that reading()'s End does not unlock a lock this process never got.
    unlockedRead_ = true;  // no lock held: the read ends without one
    throw;
  }
  if (counter_ != seen) throw Reread{};
}

template <class Op>
auto NtxIndex::reading(Op op) -> decltype(op()) {
  // Reads from the cache take no lock: a batch's lock from an earlier step is let go here too
  // once its window has passed, or a batch stepping through cached pages would keep writers out.
  if (batchHeld_ && lockDepth_ == 0) releaseBatchWhenDue();
  if (!cacheIsCurrent()) {
    ReadLock lock(*this);
    return op();
  }
  // The cursor state is saved so that a Reread can put it back before the operation runs again
  // under the lock.
  readFrom_.stack = stack_;
  readFrom_.positioned = positioned_;
  readFrom_.stale = stale_;
  readFrom_.counter = cursorCounter_;
  readFrom_.key = curKey_;
  readFrom_.recno = curRecno_;
  unlockedRead_ = true;
  struct End {
    NtxIndex& ix;
    // When the operation never needed the lock only the flag is cleared; otherwise the lock that
    // lockForRead took is released.
    ~End() {
      if (ix.unlockedRead_) ix.unlockedRead_ = false;
      else ix.unlock();
    }
  } end{*this};
  try {
    return op();
  } catch (const Reread&) {
    stack_ = readFrom_.stack;
    positioned_ = readFrom_.positioned;
    stale_ = readFrom_.stale;
    cursorCounter_ = readFrom_.counter;
    curKey_ = readFrom_.key;
    curRecno_ = readFrom_.recno;
  }
  // Again, under the lock lockForRead took, on the pages read anew.
  return op();
}

void NtxIndex::damaged(uint64_t offset, const std::string& what) {
  // Once set, every later change is refused and releaseSpare leaves the file alone.
  damaged_ = true;
  throwFileError(kErrCorruption, 1012, path_, "read index", "page " + std::to_string(offset) + ": " + what);
}

void NtxIndex::checkDepth(size_t depth, uint64_t page) {
  // A sound tree is never deeper than its pages are many (nor than 64 levels).
  if (depth > 64 || depth > fileSize_ / kPageSize) damaged(page, "the tree is deeper than the file allows");
}

const char* NtxIndex::page(uint32_t offset) {
  // Pages of a pending change come first, so a change reads its own edits.
  if (!dirty_.empty())
    if (auto it = dirty_.find(offset); it != dirty_.end()) return it->second.get();
  if (unlockedRead_) {
    const size_t n = offset / kPageSize;
    // In an unlocked read a cached page is returned at once; a miss takes the shared lock before
    // going to the file.
    if (offset % kPageSize == 0 && n < cache_.size() && cache_[n]) return cache_[n].get();
    lockForRead();
  }
  // Never below the pages a change has taken at the end and not written yet.
  if (offset + uint64_t{kPageSize} > fileSize_) fileSize_ = std::max(fileSize_, file_.size());
  // A page offset must be a whole multiple of the page size, past the header page, and inside the
  // file.
  if (offset < kPageSize || offset % kPageSize || offset + uint64_t{kPageSize} > fileSize_)
    damaged(offset, "not a page of the file");
  size_t n = offset / kPageSize;
  // cache_ is indexed by page number and grows on demand.
  if (n >= cache_.size()) cache_.resize(n + 1);
  if (!cache_[n]) {
    auto buf = std::make_unique<char[]>(kPageSize);
    if (file_.readAt(offset, buf.get(), kPageSize) != kPageSize) damaged(offset, "missing");
    // A page failing the checks is never cached, so each later request for it fails again.
    if (const std::string fault = pageFault(buf.get()); !fault.empty()) damaged(offset, fault);
    cache_[n] = std::move(buf);
  }
  return cache_[n].get();
}

std::string NtxIndex::pageFault(const char* p) const {
  // Whatever the page says must stay inside it before anything reads it.
  const int count = pgCount(p);
  if (count > maxItems_) return "holds " + std::to_string(count) + " keys, more than " + std::to_string(maxItems_);
  for (int i = 0; i <= count; ++i) {
    const uint32_t at = rd16(p + 2 + 2 * i);
    // Each of the count+1 offsets, the right child's included, must point past the offset table
    // and leave a whole item inside the page.
    if (at < 2u + 2u * (static_cast<uint32_t>(count) + 1u) || at + itemSize_ > kPageSize)
      return "invalid item offset " + std::to_string(at);
  }
  return {};
}

// Reads the file in chunks of 256 pages from page 1 on; pages already cached, or failing the
// checks, are skipped, so page() reports any damage when one of them is asked for.
void NtxIndex::cacheAllPages() {
  constexpr size_t kChunkPages = 256;
  std::vector<char> chunk(kChunkPages * kPageSize);
  const uint64_t pages = fileSize_ / kPageSize;
  if (cache_.size() < pages) cache_.resize(pages);
  for (uint64_t first = 1; first < pages; first += kChunkPages) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunkPages, pages - first)) * kPageSize;
    const size_t got = file_.readAt(first * kPageSize, chunk.data(), want) / kPageSize;
    for (size_t i = 0; i < got; ++i) {
      const char* p = chunk.data() + i * kPageSize;
      std::unique_ptr<char[]>& cached = cache_[first + i];
      if (cached || !pageFault(p).empty()) continue;
      cached = std::make_unique_for_overwrite<char[]>(kPageSize);
      std::memcpy(cached.get(), p, kPageSize);
    }
    // A short read means the file ended; the remaining pages are left uncached.
    if (got * kPageSize < want) break;
  }
}

// The page's n items become Items with child, record and key, and the child field of slot n
// becomes rightChild.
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
  // Writes into the pending copy in dirty_, never into the file; the offset table is always laid
  // out in slot order.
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
  // Pages come first from those this process freed, then from the head of the file's free list,
  // and only then from the end of the file.
  if (!spare_.empty()) {
    offset = spare_.back();
    spare_.pop_back();
  } else if (freeList_) {
    offset = freeList_;
    freeList_ = pgChild(page(offset), 0);  // the link lives in the child field of item 0
    // Pages taken from the free list are remembered, so that commitChange can take them off the
    // list in the file before writing into them.
    listed_.push_back(offset);
  } else {
    if (shared_) fileSize_ = std::max(fileSize_, file_.size());
    // An odd file size is rounded up to the next page boundary before the new page is placed
    // there.
    offset = static_cast<uint32_t>((fileSize_ + kPageSize - 1) / kPageSize * kPageSize);
    fileSize_ = offset + kPageSize;
  }
  // fresh_ marks pages that are no part of the file's current tree, so a change may write them in
  // place.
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
  // Begins on construction; if the object goes away before commit(), as when an exception leaves
  // insertEntry, the change is abandoned.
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
  // Root and spare list are saved so that abandoning puts back exactly what the change consumed.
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
  // An empty page is followed down its first child until a page holding an entry; an empty root
  // stands alone as its own path.
  for (size_t depth = 1; pgCount(page(at)) == 0; ++depth) {
    if (at == root_) return {root_};
    checkDepth(depth, at);
    if (pgLeaf(page(at))) damaged(offset, "an empty page inside the tree");
    at = pgChild(page(at), 0);
  }
  const std::string key(pgKey(page(at), 0), keySize_);
  const uint32_t recno = pgRecno(page(at), 0);
  std::vector<uint32_t> path;
  // Descends from the root with the same search as descendTo, stopping once the page itself is
  // reached.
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
    // A leaf, or an exact match on a page above the target, means the key's way down does not pass
    // through the page.
    if (pgLeaf(pg) || (lo < pgCount(pg) && compareEntry(pg, lo, key, recno) == 0)) break;
    p = pgChild(pg, lo);
  }
  // damaged() throws, so no path is returned here.
  damaged(offset, "not reached from the root");
}

void NtxIndex::commitChange() {
  if (dirty_.empty() && dropped_.empty()) return;
  // Every changed page of the file's tree, and every page above one, moves to a page of its own,
  // the deepest first, so that each parent is moved with its new child pointers in it.
  std::map<uint32_t, std::pair<size_t, uint32_t>> moving;  // page -> depth, parent
  std::vector<uint32_t> changed;
  // Only changed pages that belong to the file's tree need moving; fresh ones are already off the
  // tree.
  for (const auto& [offset, bytes] : dirty_)
    if (!fresh_.count(offset)) changed.push_back(offset);
  for (uint32_t offset : changed) {
    const std::vector<uint32_t> path = pathTo(offset);
    // Every page on each path is recorded with its depth and its parent; the root, at depth 0, has
    // parent 0.
    for (size_t d = 0; d < path.size(); ++d) moving[path[d]] = {d, d ? path[d - 1] : 0};
  }
  std::vector<std::pair<size_t, uint32_t>> order;
  for (const auto& [offset, where] : moving)
    if (!fresh_.count(offset)) order.emplace_back(where.first, offset);
  // Sorted by depth in reverse, deepest first, so a parent's copy already holds its children's new
  // offsets when the parent itself moves.
  std::sort(order.rbegin(), order.rend());
  // The pending copy of a page, made from the cached page when there is none yet.
  auto ownCopy = [this](uint32_t offset) -> char* {
    if (auto it = dirty_.find(offset); it != dirty_.end()) return it->second.get();
    auto bytes = std::make_unique<char[]>(kPageSize);
    std::memcpy(bytes.get(), page(offset), kPageSize);
    return (dirty_[offset] = std::move(bytes)).get();
  };
  for (const auto& [depth, offset] : order) {
    const uint32_t to = allocatePage();
    ownCopy(offset);
    // The bytes move to the new offset, and the old offset joins the pages freed once the header
    // names the new tree.
    dirty_[to] = std::move(dirty_[offset]);
    dirty_.erase(offset);
    dropped_.push_back(offset);
    if (offset == root_) {
      root_ = to;
      continue;
    }
    char* parent = ownCopy(moving[offset].second);
    const int n = pgCount(parent);
    // Every slot of the parent that names the old offset is rewritten, going through the page's
    // own offset table.
    for (int i = 0; i <= n; ++i)
      if (pgChild(parent, i) == offset) wr32(parent + rd16(parent + 2 + 2 * i), to);
  }

  // The pages taken off the free list leave it before anything is written into them (the
  // counter moves, so that no station keeps the old head of the list).
  if (!listed_.empty()) {
    // This header write keeps the old root but names the free list head after the pages taken, so
    // no station reuses those pages while they are being written.
    writeHeader(static_cast<uint16_t>(counter_ + 1), rootBefore_);
    ++counter_;
    // Off the list now: should the change go no further, they are this process's to reuse.
    spareBefore_.insert(spareBefore_.end(), listed_.begin(), listed_.end());
    listed_.clear();
  }
  // Every offset written here was allocated by this change, so the tree the header still names
  // stays whole for other stations until the next header write.
  for (const auto& [offset, bytes] : dirty_) file_.writeAt(offset, bytes.get(), kPageSize);
  // The new root together with a new counter: other stations drop their caches when they see it.
  writeHeader(static_cast<uint16_t>(counter_ + 1), root_);
  ++counter_;

  // The new tree stands: the pages written are what the file holds, the old tree's are free.
  for (auto& [offset, bytes] : dirty_) {
    size_t n = offset / kPageSize;
    if (n >= cache_.size()) cache_.resize(n + 1);
    // The written copies become the cache directly, without being read back.
    cache_[n] = std::move(bytes);
    if (offset + uint64_t{kPageSize} > fileSize_) fileSize_ = offset + uint64_t{kPageSize};
  }
  // Pages of the old tree become this process's spare pages; they reach the file's free list only
  // through releaseSpare.
  spare_.insert(spare_.end(), dropped_.begin(), dropped_.end());
  forgetChange();
  // stale_ makes next() and prev() find the cursor's entry again by key, since the pages on its
  // stack may have moved.
  stale_ = true;
}

void NtxIndex::releaseSpare() {
  // The spare list is emptied in every case; if the file cannot be updated, those pages stay
  // unused space in the file.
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
        // For an empty page the right child lies in item 0's child field, where allocatePage reads
        // the link to the next free page.
        empty.rightChild = freeList_;
        encode(offset, empty);
        file_.writeAt(offset, dirty_[offset].get(), kPageSize);
        freeList_ = offset;
      }
      // The counter is bumped from the value just read, and the root is the one just read, so
      // other stations read the new free list head.
      writeHeader(static_cast<uint16_t>(rd16(h + 2) + 1), rd32(h + 4));
    }
  } catch (const std::exception&) {
  }
  // dirty_ served only as scratch room for encode here.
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
  // Entries are ordered by key bytes and then by record number, so each (key, record) pair has
  // exactly one place in the tree.
  int c = std::memcmp(pgKey(p, i), key.data(), keySize_);
  if (c != 0) return c;
  uint32_t r = pgRecno(p, i);
  return r < recno ? -1 : (r > recno ? 1 : 0);
}

void NtxIndex::settle() {
  // A frame whose index has run past the page's entries is popped, so the cursor comes to rest on
  // the next entry further up the stack.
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
  // The position is stamped with the counter of the tree it was found in; next() and prev()
  // compare it before stepping.
  cursorCounter_ = counter_;
  stale_ = false;
}

// Frames at index 0 down to the leftmost leaf; an empty leaf is settled away onto the first
// ancestor entry.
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
      // A leaf's frame stands on its last entry, n-1.
      stack_.push_back(Frame{offset, n - 1});
      if (n == 0) {
        stack_.pop_back();
        return climbPrev();
      }
      break;
    }
    // A branch frame at index n marks its right child; climbPrev later steps it down to entry n-1.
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
  // The entry after branch entry i is the leftmost entry of child i+1.
  return descendLeftmost(pgChild(p, top.index));
}

bool NtxIndex::climbPrev() {
  // Climbs to the nearest frame that still has an entry before its index.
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
  return reading([&]() -> bool {
    stack_.clear();
    return descendLeftmost(root_);
  });
}

bool NtxIndex::last() {
  return reading([&]() -> bool {
    stack_.clear();
    return descendRightmost(root_);
  });
}

bool NtxIndex::descendTo(std::string_view key, uint32_t recno, std::vector<Frame>& path) {
  path.clear();
  uint32_t offset = root_;
  // On each page, binary search finds the first entry not less than (key, record). The frame keeps
  // that index, and the descent stops at an exact match on any page. On false, the path ends at
  // the leaf slot where the entry would go.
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
  // The child offsets are copied first, because the recursive calls fetch further pages while p is
  // still needed.
  std::vector<uint32_t> children;  // read before going down: the page cache may move
  for (int i = 0; i <= n; ++i) children.push_back(pgChild(p, i));
  uint64_t count = static_cast<uint64_t>(n);
  for (uint32_t child : children) count += subtreeEntries(child, depth + 1);
  return count;
}

uint32_t NtxIndex::keyPosition(std::string_view key, uint32_t recno) {
  // The 1-based position of the entry in key order, or 0 when the entry is not in the index.
  return reading([&]() -> uint32_t {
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
      // d+2 is the depth of a child of the page at path depth d+1.
      for (uint32_t child : children) before += subtreeEntries(child, d + 2);
    }
    return static_cast<uint32_t>(before + 1);
  });
}

bool NtxIndex::seekEntry(std::string_view key, uint32_t recno) {
  // Lands on the entry itself or on the first one after where it would be; positioned_ is false
  // only when no entry follows.
  descendTo(key, recno, stack_);
  settle();
  return positioned_;
}

bool NtxIndex::next() {
  return reading([&]() -> bool {
    if (!positioned_) return false;
    // After another station's commit or one of this process's own, the stack may name pages no
    // longer in the tree, so the entry is found again by key and record.
    if (cursorCounter_ != counter_ || stale_) {
      std::string key = curKey_;
      uint32_t recno = curRecno_;
      if (!seekEntry(key, recno)) return false;
      // When the old entry is gone the seek already stands on its successor, which is then the
      // answer without stepping.
      if (curKey_ != key || curRecno_ != recno) return true;  // the old entry went away
    }
    return stepNext();
  });
}

bool NtxIndex::prev() {
  return reading([&]() -> bool {
    if (!positioned_) return false;
    if (cursorCounter_ != counter_ || stale_) {
      std::string key = curKey_;
      uint32_t recno = curRecno_;
      // With nothing at or after the old entry, the previous one is the last entry of the index.
      if (!seekEntry(key, recno)) {
        stack_.clear();
        return descendRightmost(root_);
      }
    }
    return stepPrev();
  });
}

bool NtxIndex::seek(std::string_view key, bool& exact) {
  return reading([&]() -> bool {
    // A longer key is cut to the key size, and only that prefix is compared, record numbers aside;
    // an empty key matches the first entry.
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
      // The descent always goes down to a leaf, because entries with the same prefix may lie in
      // the left subtree of a matching branch entry.
      if (pgLeaf(p)) break;
      offset = pgChild(p, lo);
    }
    settle();
    // Exact when the entry landed on starts with the prefix sought.
    exact = positioned_ && std::memcmp(curKey_.data(), key.data(), len) == 0;
    return positioned_;
  });
}

bool NtxIndex::locate(std::string_view key, uint32_t recno) {
  return reading([&]() -> bool {
    std::string k(key.substr(0, std::min<size_t>(key.size(), keySize_)));
    // The key is padded with spaces to the key size, as fitKey does, so that it can match the
    // stored key byte for byte.
    k.resize(keySize_, ' ');
    if (!seekEntry(k, recno)) return false;
    return curKey_ == k && curRecno_ == recno;
  });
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
  // Order matters: refuse a damaged index, lock, begin the change, edit, commit; an exception
  // before the commit abandons the change.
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
  // A missing old entry is ignored: the new one is still inserted.
  removeEntry(fitKey(oldKey), recno);
  insertEntry(fitKey(newKey), recno);
  change.commit();
}

void NtxIndex::insertEntry(const std::string& key, uint32_t recno) {
  std::vector<Frame> path;
  // An existing (key, record) pair is left as it is; the commit then finds nothing pending and
  // returns early.
  if (descendTo(key, recno, path)) return;  // already there
  Frame leaf = path.back();
  path.pop_back();
  Node node = decode(leaf.page);
  // A new entry always goes into a leaf, with child 0.
  node.items.insert(node.items.begin() + leaf.index, Item{0, recno, key});
  uint32_t nodePage = leaf.page;
  while (true) {
    if (node.items.size() <= maxItems_) {
      encode(nodePage, node);
      break;
    }
    // The middle item goes up: with 5 items, h is 2, so items 0-1 stay on the old page, item 2
    // goes up and items 3-4 go to a new page.
    size_t h = node.items.size() / 2;
    Node left, right;
    left.items.assign(node.items.begin(), node.items.begin() + static_cast<long>(h));
    Item middle = node.items[h];
    right.items.assign(node.items.begin() + static_cast<long>(h) + 1, node.items.end());
    // The middle item's old child becomes the left half's right child.
    left.rightChild = middle.child;
    right.rightChild = node.rightChild;
    uint32_t rightPage = allocatePage();
    encode(nodePage, left);
    encode(rightPage, right);
    // In the parent the middle item points at the left half on the old page, and the slot after it
    // points at the new right page.
    middle.child = nodePage;
    if (path.empty()) {
      // Splitting the root adds one level through a new root page.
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
      node.items[static_cast<size_t>(parent.index) + 1].child = rightPage;
    else
      node.rightChild = rightPage;
    nodePage = parent.page;
  }
}

void NtxIndex::rebalance(std::vector<Frame>& path, uint32_t nodePage) {
  // Works upward from a page that may have fallen below halfItems_. It borrows one entry through
  // the parent's separator from the left sibling, else from the right, when that sibling has more
  // than halfItems_ entries. Otherwise it merges with a neighbour and the separator and goes on
  // with the parent. An empty root with a child is replaced by that child.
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
        // The separator comes down to the front of the node, carrying the left sibling's right
        // child, and the left sibling's last entry goes up in its place.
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
        // The mirror image: the separator comes down to the end of the node, and the right
        // sibling's first entry goes up.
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
    // A parent with no entries has nothing to merge through, so the node is only written back.
    if (parent.items.empty()) {
      encode(nodePage, node);
      return;
    }
    // Merges with the left neighbour when one exists, otherwise with the right; k is the separator
    // between pages a and b.
    size_t k = j > 0 ? j - 1 : j;
    uint32_t aPage = childAt(parent, k), bPage = childAt(parent, k + 1);
    Node a = aPage == nodePage ? node : decode(aPage);
    Node b = bPage == nodePage ? node : decode(bPage);
    const Item& sep = parent.items[k];
    a.items.push_back(Item{a.rightChild, sep.recno, sep.key});
    a.items.insert(a.items.end(), b.items.begin(), b.items.end());
    a.rightChild = b.rightChild;
    parent.items.erase(parent.items.begin() + static_cast<long>(k));
    // Once separator k is erased, slot k (the next item's child, or rightChild) names the merged
    // page.
    setChild(parent, k, aPage);
    encode(aPage, a);
    freePage(bPage);
    encode(pf.page, parent);
    // The parent lost an entry, so the loop goes on with it.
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
    Item& replaced = branch.items[static_cast<size_t>(at.index)];
    replaced.key = pred.key;
    replaced.recno = pred.recno;
    encode(at.page, branch);
    // Rebalancing starts from the leaf that gave up its last entry.
    rebalance(path, child);
  }
  return true;
}

void NtxIndex::sync() {
  // Syncs only when the file reports unsynced writes.
  if (file_.isOpen() && file_.needsSync()) file_.sync();
}

}  // namespace xbase
