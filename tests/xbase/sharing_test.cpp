// Several processes on the same files, as workstations on a shared drive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <algorithm>
#include <optional>
#include <set>

#include "platform/fault_hook.h"
#include "support/test_support.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;
using testsupport::concatKey;
using testsupport::Pipe;
using testsupport::runChild;
using testsupport::runChildrenAtOnce;
using testsupport::TempDir;

class SharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = dir.file("t.dbf");
    DbfTable::create(table, {{"CODE", 'C', 8, 0}, {"WHO", 'C', 2, 0}, {"QTY", 'N', 8, 0}});
    Workspace ws;
    ws.area(1).use(table, OpenMode::Exclusive);
    ws.area(1).createIndex(dir.file("t1.ntx"), "CODE", concatKey({"CODE"}));
    ws.area(1).createIndex(dir.file("t2.ntx"), "WHO+CODE", concatKey({"WHO", "CODE"}));
  }
  void openShared(WorkArea& a) {
    ASSERT_EQ(a.use(table, OpenMode::Shared), OpenResult::Opened);
    a.openIndex(dir.file("t1.ntx"), concatKey({"CODE"}));
    a.openIndex(dir.file("t2.ntx"), concatKey({"WHO", "CODE"}));
  }
  TempDir dir;
  std::string table;
};

TEST_F(SharingTest, ConcurrentAppendsAndChangesLoseNothing) {
  const int kProcesses = 4, kEach = 150;
  Pipe go;
  const std::vector<int> statuses = runChildrenAtOnce(
      kProcesses,
      [&](int p) {
        int code = 0;
        try {
          go.receive();
          Workspace ws;
          WorkArea& a = ws.area(1);
          openShared(a);
          for (int i = 0; i < kEach; ++i) {
            while (!a.append()) {
            }
            char code8[9];
            std::snprintf(code8, sizeof code8, "%d%07d", p, i);
            a.put("CODE", Value::text(code8));
            a.put("WHO", Value::text(std::to_string(p)));
            a.commit(Durability::Deferred);
            a.unlock();
            // Every third record is changed again later under its record lock.
            if (i % 3 == 0) {
              const uint32_t mine = a.recNo();
              while (!a.lockRecord(mine)) {
              }
              a.goTo(mine);
              a.put("QTY", Value::number(a.get("QTY").asNumber() + 1));
              std::snprintf(code8, sizeof code8, "%d%07d", p, i + 5000000);
              a.put("CODE", Value::text(code8));
              a.commit(Durability::Deferred);
              a.unlock();
            }
          }
        } catch (const std::exception& e) {
          std::fprintf(stderr, "child %d: %s\n", p, e.what());
          code = 1;
        }
        return code;
      },
      [&] {
        for (int p = 0; p < kProcesses; ++p) go.send('g');
      });
  EXPECT_EQ(statuses, std::vector<int>(kProcesses, 0));
  Workspace ws;
  WorkArea& a = ws.area(1);
  openShared(a);
  ASSERT_EQ(a.recCount(), static_cast<uint32_t>(kProcesses * kEach));
  std::set<std::string> codes;
  int changed = 0;
  for (uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    codes.insert(a.get("CODE").asText());
    changed += static_cast<int>(a.get("QTY").asNumber());
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(kProcesses * kEach));
  EXPECT_EQ(changed, kProcesses * ((kEach + 2) / 3));
  for (int o = 1; o <= 2; ++o) {
    auto faults = a.index(o).verify(a.recCount(), [&](uint32_t r, char* out) {
      a.table().goTo(r);
      std::string k = o == 1 ? std::string(a.table().raw(0))
                             : std::string(a.table().raw(1)) + std::string(a.table().raw(0));
      std::memcpy(out, k.data(), k.size());
    });
    EXPECT_TRUE(faults.empty()) << "order " << o << ": " << (faults.empty() ? "" : faults[0]);
  }
}

TEST_F(SharingTest, OpenModesExcludeEachOther) {
  Pipe toChild, toParent;
  Workspace ws;
  const std::vector<int> statuses = runChildrenAtOnce(
      1,
      [&](int) {
        // The child holds the table shared, then exclusive, as the parent asks.
        int code = 0;
        DbfTable t;
        if (t.open(table, OpenMode::Shared) != OpenResult::Opened) code = 1;
        toParent.send('s');
        toChild.receive();
        t.close();
        if (t.open(table, OpenMode::Exclusive) != OpenResult::Opened) code = 2;
        toParent.send('x');
        toChild.receive();
        return code;
      },
      [&] {
        toParent.receive();
        EXPECT_EQ(ws.area(1).use(table, OpenMode::Exclusive), OpenResult::Refused);
        EXPECT_TRUE(ws.area(1).netErr());
        EXPECT_EQ(ws.area(1).use(table, OpenMode::Shared), OpenResult::Opened);
        ws.area(1).close();
        toChild.send('n');
        toParent.receive();
        EXPECT_EQ(ws.area(1).use(table, OpenMode::Shared), OpenResult::Refused);
        EXPECT_TRUE(ws.area(1).netErr());
        toChild.send('n');
      });
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_EQ(ws.area(1).use(table, OpenMode::Exclusive), OpenResult::Opened);
  EXPECT_FALSE(ws.area(1).netErr());
}

TEST_F(SharingTest, RecordLockBlocksAnotherProcessUntilReleased) {
  {
    Workspace ws;
    WorkArea& a = ws.area(1);
    openShared(a);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(a.append());
      a.put("CODE", Value::text(std::string("R").append(std::to_string(i))));
      a.commit(Durability::Durable);
      a.unlock();
    }
  }
  // The parent holds record 2 before the child starts.
  Workspace ws;
  WorkArea& a = ws.area(1);
  openShared(a);
  ASSERT_TRUE(a.lockRecord(2));
  a.goTo(2);
  Pipe toChild, toParent;
  const std::vector<int> statuses = runChildrenAtOnce(
      1,
      [&](int) {
        int code = 0;
        Workspace ws;
        WorkArea& a = ws.area(1);
        openShared(a);
        if (a.lockRecord(2)) code = 1;        // held by the parent
        if (!a.lockRecord(3)) code = 2;       // another record is free
        if (a.lockFile()) code = 4;           // a file lock needs every record free
        if (a.append() == false) code = 5;    // appends are not blocked by record locks
        a.unlock();
        toParent.send('b');
        toChild.receive();                    // the parent still holds it
        if (a.lockRecord(2)) code = 6;
        toParent.send('b');
        toChild.receive();                    // now released
        if (!a.lockRecord(2)) code = 7;
        a.goTo(2);
        if (a.get("QTY").asNumber() != 42) code = 8;  // sees the parent's committed change
        a.unlock();
        return code;
      },
      [&] {
        toParent.receive();
        a.put("QTY", Value::number(42));
        a.commit(Durability::Durable);
        toChild.send('c');
        toParent.receive();
        a.unlock();
        toChild.send('c');
      });
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_EQ(a.recCount(), 4u);  // the child's append is seen
}

TEST_F(SharingTest, CachedIndexPagesAreDroppedWhenAnotherStationChangesTheIndex) {
  Workspace ws;
  WorkArea& a = ws.area(1);
  openShared(a);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(a.append());
    a.put("CODE", Value::text(std::string("B").append(std::to_string(100 + i))));
    a.commit(Durability::Deferred);
    a.unlock();
  }
  a.goTop();
  a.skip(10);  // the cursor stands inside a cached leaf
  const std::string here = a.get("CODE").asText();
  // Another station adds enough keys before and after to split every page we hold.
  EXPECT_EQ(runChild([&] {
              Workspace other;
              WorkArea& b = other.area(1);
              openShared(b);
              for (int i = 0; i < 300; ++i) {
                if (!b.append()) return 1;
                b.put("CODE", Value::text(std::string(i % 2 ? "A" : "C").append(std::to_string(1000 + i))));
                b.commit(Durability::Deferred);
                b.unlock();
              }
              return 0;
            }),
            0);
  a.skip(1);  // continues from where it stood, in the changed tree
  EXPECT_GT(a.get("CODE").asText(), here);
  std::vector<std::string> codes;
  for (a.goTop(); !a.eof(); a.skip()) codes.push_back(a.get("CODE").asText());
  ASSERT_EQ(codes.size(), 340u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_TRUE(a.seek("C1298"));
  EXPECT_TRUE(a.seek("A1299"));
}

TEST_F(SharingTest, AppendIsRefusedWhileAnotherHoldsTheAppendLock) {
  platform::File holder;
  ASSERT_TRUE(holder.open(table, platform::File::Access::ReadWrite));
  ASSERT_TRUE(holder.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive));
  Workspace ws;
  WorkArea& a = ws.area(1);
  openShared(a);
  EXPECT_FALSE(a.append());
  EXPECT_TRUE(a.netErr());
  holder.unlockRange(kLockBase, 1);
  EXPECT_TRUE(a.append());
  EXPECT_FALSE(a.netErr());
}

// A read batch keeps the index lock across steps only for a few milliseconds: a writer on
// another station that waits for it gets in while the batch keeps stepping, and the batch then
// sees the new key.
TEST(ReadBatch, AWriterGetsInWhileABatchKeepsReading) {
  TempDir dir;
  const std::string path = dir.file("k.ntx");
  NtxIndex::build(path, "K", 4, 2000, testsupport::numberedKey);
  NtxIndex ix;
  ix.open(path, true);
  std::optional<NtxIndex::ReadBatch> batch(std::in_place, ix);
  ASSERT_TRUE(ix.first());
  Pipe started, done;
  const std::vector<int> statuses = runChildrenAtOnce(
      1,
      [&](int) {
        NtxIndex writer;
        writer.open(path, true);
        started.send('s');
        writer.insert("0000", 2001);
        done.send('d');
        return 0;
      },
      [&] {
        started.receive();
        const auto start = std::chrono::steady_clock::now();
        while (!done.ready()) {
          if (std::chrono::steady_clock::now() - start > std::chrono::seconds(8)) {
            ADD_FAILURE() << "the writer never got in";
            batch.reset();  // lets it in, so that it ends
            return;
          }
          if (!ix.next()) ix.first();
        }
      });
  ASSERT_EQ(statuses, std::vector<int>{0});
  ASSERT_TRUE(batch);
  // The batch sees the change once its window has passed.
  const auto seen = std::chrono::steady_clock::now();
  while (true) {
    ASSERT_TRUE(ix.first());
    if (ix.key() == "0000") break;
    ASSERT_LT(std::chrono::steady_clock::now() - seen, std::chrono::seconds(2));
  }
  EXPECT_EQ(ix.recno(), 2001u);
}

// A reader whose cached pages are all it needs reads without the lock: another station's change
// must still show in its very next read, whatever the cursor does.
TEST(NtxIndexSharing, AReaderWithItsPagesCachedSeesAnotherStationsChangeAtOnce) {
  struct Case {
    const char* change;
    std::function<void(NtxIndex& other)> make;
    std::function<bool(NtxIndex& reader)> read;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a key before the first", [](NtxIndex& o) { o.insert("0000", 2001); }, [](NtxIndex& r) { return r.first(); }, "0000"},
      {"the next key removed", [](NtxIndex& o) { ASSERT_TRUE(o.remove("0011", 11)); }, [](NtxIndex& r) { return r.next(); }, "0012"},
      {"a key after the last", [](NtxIndex& o) { o.insert("9999", 2002); }, [](NtxIndex& r) { return r.last(); }, "9999"},
      {"the sought key removed", [](NtxIndex& o) { ASSERT_TRUE(o.remove("0005", 5)); },
       [](NtxIndex& r) {
         bool exact = true;
         return r.seek("0005", exact) && !exact;
       },
       "0006"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TempDir dir;
    const std::string path = dir.file("k.ntx");
    NtxIndex::build(path, "K", 4, 2000, testsupport::numberedKey);
    NtxIndex reader, other;
    reader.open(path, true);
    other.open(path, true);
    // The reader's pages: the first and the last leaf and the way to them, the cursor on 0010.
    ASSERT_TRUE(reader.last());
    bool exact = false;
    ASSERT_TRUE(reader.seek("0010", exact));
    c.make(other);
    ASSERT_TRUE(c.read(reader));
    EXPECT_EQ(reader.key(), c.expected);
  }
}

// Another station changes the tree just as a reader that began without the lock needs a page it
// has not cached: the reader must start again on the new tree, not finish on the old one.
TEST(NtxIndexSharing, AReadThatMeetsAChangeOnItsWayStartsAgainOnTheNewTree) {
  TempDir dir;
  const std::string path = dir.file("k.ntx");
  NtxIndex::build(path, "K", 4, 2000, testsupport::numberedKey);
  NtxIndex reader, other;
  reader.open(path, true);
  other.open(path, false);  // changes without the lock: it lands while the reader waits for it
  ASSERT_TRUE(reader.first());  // the root and the first leaf cached
  // The change lands at the reader's first file read: the header, read once the lock is granted.
  class ChangeAtRead : public platform::FaultHook {
   public:
    ChangeAtRead(std::string path, NtxIndex& other) : path_(std::move(path)), other_(other) {}
    platform::IoFault check(platform::IoOp op, const std::string& path) override {
      if (op == platform::IoOp::Read && path == path_ && armed_) {
        armed_ = false;
        removed_ = other_.remove("1500", 1500);
      }
      return platform::IoFault::None;
    }
    bool armed_ = true, removed_ = false;

   private:
    std::string path_;
    NtxIndex& other_;
  } change(path, other);
  platform::ScopedFaultHook installed(change);
  bool exact = true;
  ASSERT_TRUE(reader.seek("1500", exact));
  ASSERT_TRUE(change.removed_);
  // The old tree's pages are still in the file as they were: only the new tree lacks 1500.
  EXPECT_FALSE(exact);
  EXPECT_EQ(reader.key(), "1501");
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.key(), "1502");
}

}  // namespace
