// The commit of the table-access routines is durable: when it returns, every file it wrote is on
// stable storage, as the file layer's sync reports (made after the system calls) show.
#include <gtest/gtest.h>

#include <functional>

#include "support/sync_watch.h"
#include "support/yard_fixture.h"

namespace {

using namespace xbase;
using testsupport::SyncWatch;

// Two tables, T and U, each with an index on its code and three records.
class DurableCommitTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  DurableCommitTest() {
    for (const char* name : {"T", "U"}) {
      DbfTable::create(dir.file(std::string(name) == "T" ? "t.dbf" : "u.dbf"), {{"CODE", 'C', 6, 0}, {"QTY", 'N', 8, 0}});
      EXPECT_TRUE(access.OPEN(".\\", name, "code", false, name, name));
      for (const char* code : {"A1", "B2", "C3"}) {
        EXPECT_TRUE(access.ADD_REC(0));
        ws.current().put("CODE", Value::text(code));
        ws.current().put("QTY", Value::number(1));
        access.commitAll();
        ws.unlockAll();
      }
    }
  }
  // Changes the first record of the table to values it never had (its key too when newKey).
  void change(const char* alias, bool newKey) {
    ws.select(ws.find(alias)->number());
    ws.current().goTo(1);
    ASSERT_TRUE(access.REC_LOCK(0));
    ++changes;
    if (newKey) ws.current().put("CODE", Value::text("Z" + std::to_string(changes)));
    ws.current().put("QTY", Value::number(100 + changes));
  }
  void append(const char* alias) {
    ws.select(ws.find(alias)->number());
    ASSERT_TRUE(access.ADD_REC(0));
    ws.current().put("CODE", Value::text("D4"));
  }
  // A second order of T on QTY, its index file in folder.
  void secondOrder(const std::string& folder) {
    const std::string path = folder + "/qty.ntx";
    {
      Workspace builder;
      builder.area(1).use(dir.file("t.dbf"), OpenMode::Shared);
      builder.area(1).createIndex(path, "STR(QTY,8)", testsupport::concatKey({"QTY"}));
    }
    ws.find("T")->openIndex(path, testsupport::concatKey({"QTY"}));
  }
  // Runs the change, commits, and gives what the watch saw unsynced; the change must have
  // written `files` files.
  std::vector<std::string> unsyncedAfterCommit(SyncWatch& watch, const std::function<void()>& work, size_t files) {
    {
      platform::ScopedFaultHook installed(watch);
      work();
      EXPECT_TRUE(access.commitAll());
      ws.unlockAll();
    }
    EXPECT_EQ(watch.filesWritten(), files);
    return watch.unsynced();
  }
  int changes = 0;
};

TEST_F(DurableCommitTest, EveryFileACommitWroteIsSynced) {
  struct Case {
    const char* name;
    std::function<void()> work;
    size_t files;
    uint64_t secondOrderDevice;  // the filesystem the hook puts qty.ntx on (0: none of its own)
  } cases[] = {
      {"a record, its key unchanged", [&] { change("T", false); }, 1, 0},
      {"a record and its key", [&] { change("T", true); }, 2, 0},
      {"an appended record", [&] { append("T"); }, 2, 0},
      {"records of two tables", [&] { change("T", true); append("U"); }, 4, 0},
      {"a table with an order on another filesystem", [&] { change("T", true); }, 3, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncWatch watch;
    if (c.secondOrderDevice) {
      secondOrder(dir.path());
      watch.place("qty.ntx", c.secondOrderDevice);
    }
    EXPECT_EQ(unsyncedAfterCommit(watch, c.work, c.files), std::vector<std::string>());
    ws.find("T")->clearIndexes();
    ws.find("T")->openIndex(dir.file("t.ntx"));
  }
}

// The same on two real filesystems: the table and its index here, a second order elsewhere.
TEST_F(DurableCommitTest, ACommitOnTwoRealFilesystemsSyncsBoth) {
  const std::string second = testsupport::secondFilesystem();
  if (second.empty()) GTEST_SKIP() << "this machine has no writable folder on a second filesystem (/dev/shm)";
  testsupport::TempDir there(second);
  secondOrder(there.path());
  SyncWatch watch;
  EXPECT_EQ(unsyncedAfterCommit(watch, [&] { change("T", true); }, 3), std::vector<std::string>());
  ASSERT_EQ(watch.syncs().size(), 2u);  // one syncfs for the table and its index, one sync there
}

}  // namespace
