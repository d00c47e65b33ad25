// A Clipper NTX index file: 1024-byte pages; page 0 is the header (signature 6, change counter,
// root page, free-page list, item and key sizes, capacity of a page, key expression text); the
// other pages are B-tree nodes in which every item holds a child page, a record number and a
// key, the last item of a page holding only the rightmost child. Keys are ordered by their bytes
// and equal keys by record number. Keys live in branch pages as well as in leaves.
//
// Sharing: a shared index is read under a shared lock and changed under an exclusive lock of
// the byte at 1,000,000,000 of the index file. After taking either lock the header is read
// again; when its change counter moved the cached pages are dropped and the cursor finds its
// entry again. Every change increments the counter.
//
// A read whose pages are all in the cache needs no lock: when the header, seen through a view of
// the file that shows other stations' writes at once, still holds the counter the cache was read
// under, the cached pages are the tree the file shows, and the read answers for that moment. Only
// a page the cache lacks is read from the file, and then under the lock: when the counter moved
// meanwhile the read starts again from the cursor it began with, under the lock. A cursor stepping
// through an index thus locks once per page it enters, lookups in a small index not at all, and a
// writer never waits for readers longer than a page read.
//
// Changes never write into the tree the file shows. An insertion, removal or replacement is worked
// out on copies of the pages it touches; then every page it changed, and every page on the way from
// the root down to one, is written to a page that no tree holds (one freed earlier, one taken off
// the free list, or a new one at the end), and only then does the header name the new root, in one
// small write. A process stopped at any write, or a disk that fills up on the way, leaves the old
// tree whole, or the new one: another station and the next run never meet a split half done (a
// replacement, a key moving, is one change too). The pages of the old tree are reused only after
// the header names the new one: by this process's next changes, and onto the free list when the
// index is closed; a page taken off the free list leaves it, in the header, before anything is
// written into it. A stop can leave pages that neither the tree nor the free list holds: room lost
// until the index is built again, nothing worse. (The order holds for what the process wrote; a
// power cut may keep the writes since the last sync in any order of the disk's, and what a commit
// synced stays.) The file stays a plain NTX file that any xBase runtime reads and changes: the
// header, the pages and the free list are where and what they always are.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace xbase {

class NtxIndex {
 public:
  static constexpr uint32_t kPageSize = 1024;
  static constexpr size_t kMaxExpression = 256;
  static constexpr uint16_t kMaxKeySize = 256;

  // Supplies the key of record recno into out (exactly keySize bytes).
  using KeySource = std::function<void(uint32_t recno, char* out)>;

  // How a built index takes its place: replacing any file at path, or only where there is none
  // (another process that built the same missing index first wins, and its file is kept).
  enum class Publish { Replace, IfAbsent };

  // Builds the index file from the keys of records 1..recordCount in bulk: sorts them and writes
  // full pages bottom-up into a temporary file that is synced and then put in place, so that no
  // one ever opens a half-written index. Throws Error on failure.
  static void build(const std::string& path, const std::string& expression, uint16_t keySize,
                    uint32_t recordCount, const KeySource& keyOf, Publish publish = Publish::Replace);

  NtxIndex() = default;
  ~NtxIndex();
  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;

  // Opens an index file. Throws Error when it is missing, damaged or not an NTX file.
  void open(const std::string& path, bool shared, bool readOnly = false);
  void close();
  bool isOpen() const { return file_.isOpen(); }
  const std::string& path() const { return path_; }
  const std::string& expression() const { return expression_; }
  uint16_t keySize() const { return keySize_; }
  uint16_t maxItems() const { return maxItems_; }

  // Cursor. Each returns false when the cursor ends up past the last (or before the first) key.
  bool first();
  bool last();
  bool next();
  bool prev();
  // Positions on the first key whose leading key.size() bytes are >= key (a longer key is cut
  // to the key size). exact tells whether those bytes are equal.
  bool seek(std::string_view key, bool& exact);
  // Positions on the entry (key, recno) when present.
  bool locate(std::string_view key, uint32_t recno);
  bool positioned() const { return positioned_; }
  // The position (from 1) of the entry (key, recno) in key order; 0 when it is not there. Counts
  // the entries before it, so it reads the pages to its left.
  uint32_t keyPosition(std::string_view key, uint32_t recno);
  uint32_t recno() const { return curRecno_; }
  const std::string& key() const { return curKey_; }

  // Changes throw Error, and write nothing, once a page of the file has been found damaged. A
  // change whose write fails throws the I/O error and leaves the tree as it was, and this index
  // can make the change again.
  void insert(std::string_view key, uint32_t recno);
  // Removes the entry; false when it was not there.
  bool remove(std::string_view key, uint32_t recno);
  // Moves a record's entry from oldKey to newKey under one lock, so that other stations never
  // see the record missing from the order.
  void replace(std::string_view oldKey, std::string_view newKey, uint32_t recno);
  // Makes writes durable (when there were any since the last sync).
  void sync();
  // The file, for syncing it together with its table.
  platform::File& file() { return file_; }

  // A read batch: while one exists, the shared lock taken by a read is kept across the
  // following reads for at most kBatchHold, then let go and taken again, so that a loop of
  // cursor steps or seeks does not lock and re-read the header for every step while writers
  // on other stations wait no longer than that window. For loops that do not wait for the
  // operator; a change made through this index ends the hold at once.
  class ReadBatch {
   public:
    explicit ReadBatch(NtxIndex& ix);
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

   private:
    NtxIndex& ix_;
  };
  static constexpr std::chrono::milliseconds kBatchHold{2};

  // How long an operation of a shared index waits for another station's index lock before it
  // throws Error (lock, retry allowed). Ten seconds unless set.
  void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

  // Checks a sound tree, keys in order, and that it holds exactly one key per record 1..count
  // (with the key keyOf gives, when given). Returns the faults found, empty when sound.
  std::vector<std::string> verify(uint32_t recordCount, const KeySource& keyOf = {});

 private:
  struct Item {
    uint32_t child;
    uint32_t recno;
    std::string key;
  };
  struct Node {
    std::vector<Item> items;
    uint32_t rightChild = 0;
  };
  struct Frame {
    uint32_t page;
    int index;
  };
  // The index lock held for one operation.
  class ReadLock {
   public:
    explicit ReadLock(NtxIndex& ix) : ix_(ix) { ix_.lockShared(); }
    ~ReadLock() { ix_.unlock(); }

   private:
    NtxIndex& ix_;
  };
  // The cursor as a read found it, for starting the read again.
  struct Cursor {
    std::vector<Frame> stack;
    bool positioned = false;
    bool stale = false;
    uint16_t counter = 0;
    std::string key;
    uint32_t recno = 0;
  };
  // Thrown by a read without the lock that needs a page the cache lacks, once the counter moved.
  struct Reread {};
  class WriteLock {
   public:
    explicit WriteLock(NtxIndex& ix) : ix_(ix) { ix_.lockExclusive(); }
    ~WriteLock() { ix_.unlock(); }

   private:
    NtxIndex& ix_;
  };

  [[noreturn]] void damaged(uint64_t offset, const std::string& what);
  void checkDepth(size_t depth, uint64_t page);
  void refuseIfDamaged() const;
  void readHeader();
  // Writes the header's counter, root and free list (freeList_).
  void writeHeader(uint16_t counter, uint32_t root);
  void waitForLock(platform::File::LockKind kind);
  void lockShared();
  // Lets a read batch's lock go once its window has passed; false while the window lasts.
  bool releaseBatchWhenDue();
  void lockExclusive();
  void unlock();
  void checkCounter();
  // Runs the read op, without the lock when the cache still shows the file's tree (see above).
  template <class Op>
  auto reading(Op op) -> decltype(op());
  bool cacheIsCurrent() const;
  // Takes the lock in a read that began without it; throws Reread when the tree moved meanwhile.
  void lockForRead();
  const char* page(uint32_t offset);
  // What is wrong with a page just read (its count or an item offset); empty when nothing.
  std::string pageFault(const char* p) const;
  // Reads every page of the file not cached yet in large reads; a page with a fault is left
  // for page() to find.
  void cacheAllPages();
  Node decode(uint32_t offset);
  void encode(uint32_t offset, const Node& node);
  uint32_t allocatePage();
  void freePage(uint32_t offset);
  int compareEntry(const char* page, int i, std::string_view key, uint32_t recno);
  bool descendLeftmost(uint32_t offset);
  bool descendRightmost(uint32_t offset);
  bool stepNext();
  bool stepPrev();
  bool climbPrev();
  void settle();
  // Fills path from the root down to the entry (key, recno) and returns true, or down to the
  // leaf position where it would be inserted and returns false.
  bool descendTo(std::string_view key, uint32_t recno, std::vector<Frame>& path);
  uint64_t subtreeEntries(uint32_t offset, size_t depth);
  // Positions on the first entry >= (key, recno); used to find the cursor again.
  bool seekEntry(std::string_view key, uint32_t recno);
  void rebalance(std::vector<Frame>& path, uint32_t nodePage);
  std::string fitKey(std::string_view key) const;
  void insertEntry(const std::string& key, uint32_t recno);
  bool removeEntry(const std::string& key, uint32_t recno);
  // A change: begun under the write lock, its pages kept in dirty_ until commitChange writes them
  // as the header comment says; abandonChange forgets them (the file still shows the old tree).
  class Change;
  void beginChange();
  void commitChange();
  void abandonChange();
  void forgetChange();
  // The pages from the root down to offset in the tree being changed.
  std::vector<uint32_t> pathTo(uint32_t offset);
  // The pages this process holds that no tree and no free list does go onto the free list.
  void releaseSpare();

  platform::File file_;
  std::string path_;
  bool shared_ = false;
  int lockDepth_ = 0;
  std::string expression_;
  uint16_t counter_ = 0;
  uint32_t root_ = 0;
  uint32_t freeList_ = 0;
  uint16_t itemSize_ = 0;
  uint16_t keySize_ = 0;
  uint16_t maxItems_ = 0;
  uint16_t halfItems_ = 0;
  uint64_t fileSize_ = 0;
  std::vector<std::unique_ptr<char[]>> cache_;
  // The header page seen through a view of the file (shared opens; nullptr without one).
  const char* header_ = nullptr;
  // A read is under way without the lock.
  bool unlockedRead_ = false;
  Cursor readFrom_;

  // The change under way: its pages by offset, the pages it took (no tree the file shows holds
  // them), the pages of the file's tree it leaves, and the pages it took off the free list.
  std::map<uint32_t, std::unique_ptr<char[]>> dirty_;
  std::set<uint32_t> fresh_;
  std::vector<uint32_t> dropped_, listed_;
  uint32_t rootBefore_ = 0;
  std::vector<uint32_t> spareBefore_;
  // Pages left by earlier changes of this process: on no free list yet, taken first.
  std::vector<uint32_t> spare_;

  std::vector<Frame> stack_;
  bool positioned_ = false;
  bool stale_ = false;
  // A page failed its checks: nothing more is written to this file until it is rebuilt.
  bool damaged_ = false;
  std::chrono::milliseconds lockWait_{10000};
  int batchDepth_ = 0;
  bool batchHeld_ = false;
  std::chrono::steady_clock::time_point batchSince_;
  uint16_t cursorCounter_ = 0;
  std::string curKey_;
  uint32_t curRecno_ = 0;
};

}  // namespace xbase
