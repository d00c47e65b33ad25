// Injected I/O faults under the table-access routines: the failure reaches the error handler
// naming the file, what was committed before stays whole and opens, and an index that may have
// been left half-changed is rebuilt by an exclusive OPEN.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/fault_hook.h"
#include "shell/error_handler.h"
#include "support/defaulting_dialog.h"
#include "storage/field_widening.h"
#include "support/yard_fixture.h"

namespace {

using namespace xbase;
using platform::IoFault;
using platform::IoOp;

using testsupport::DefaultingDialog;

class IoFaultTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  IoFaultTest() {
    handler.install();
    DbfTable::create(dir.file("t.dbf"), {{"CODE", 'C', 6, 0}, {"QTY", 'N', 8, 0}});
    EXPECT_TRUE(access.OPEN(".\\", "T", "code", false, "T", "T"));
    for (const char* code : {"A1", "B2", "C3"}) add(code, 1);
    ws.closeAll();
  }
  bool add(const std::string& code, double qty) {
    if (!access.ADD_REC(0)) return false;
    ws.current().put("CODE", Value::text(code));
    ws.current().put("QTY", Value::number(qty));
    bool ok = access.commitAll();
    ws.unlockAll();
    return ok;
  }
  DefaultingDialog dialog;
  std::vector<int> quits;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [this](int c) { quits.push_back(c); }};
};

TEST_F(IoFaultTest, FailedWritesReachTheHandlerAndLeaveCommittedDataWhole) {
  struct Case {
    const char* name;
    IoOp op;
    IoFault fault;
    const char* file;
    bool change;  // change a record (else append one)
  } cases[] = {
      {"record write, disk full", IoOp::Write, IoFault::NoSpace, "t.dbf", true},
      {"record write, short", IoOp::Write, IoFault::ShortWrite, "t.dbf", true},
      {"append, I/O error", IoOp::Write, IoFault::IoError, "t.dbf", false},
      {"index insert", IoOp::Write, IoFault::NoSpace, "t.ntx", false},
      {"index change", IoOp::Write, IoFault::IoError, "t.ntx", true},
      {"sync", IoOp::Sync, IoFault::IoError, "t.dbf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.shown.clear();
    ASSERT_TRUE(access.OPEN(".\\", "T", "code", false, "T", "T"));
    {
      platform::FailNth hook(c.op, 1, c.fault, c.file, true);
      platform::ScopedFaultHook installed(hook);
      bool ok;
      if (c.change) {
        ws.current().goTo(1);  // always the first record, so the others stay as committed
        ok = access.REC_LOCK(0);
        ws.current().put("CODE", Value::text("Z" + std::to_string(&c - cases)));  // a key of its own
        ok = ok && access.commitAll();
        ws.unlockAll();
      } else {
        ok = add("D4", 4);
      }
      EXPECT_FALSE(ok);
      EXPECT_TRUE(hook.fired());
      ASSERT_EQ(dialog.shown.size(), 1u);
      EXPECT_NE(dialog.shown[0].find(c.file), std::string::npos) << dialog.shown[0];
      EXPECT_NE(testsupport::readFile(dir.file("Error.log")).find(c.file), std::string::npos);
    }
    ws.closeAll();
    // The table opens, and the records committed before are there.
    DbfTable t;
    ASSERT_EQ(t.open(dir.file("t.dbf"), OpenMode::Shared, true), OpenResult::Opened);
    ASSERT_GE(t.recCount(), 3u);
    EXPECT_EQ(t.recCount() * t.recordLength() + t.headerLength() <= std::filesystem::file_size(dir.file("t.dbf")), true);
    std::set<std::string> codes;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      codes.insert(t.get(0).asText());
    }
    for (const char* kept : {"B2    ", "C3    "}) EXPECT_TRUE(codes.count(kept)) << kept;
    t.close();
    // An exclusive open rebuilds the index; it then agrees with the table.
    ASSERT_TRUE(access.OPEN(".\\", "T", "code", true, "T", "T"));
    EXPECT_TRUE(ws.current().index(1).verify(ws.current().recCount()).empty());
    ws.closeAll();
  }
  EXPECT_TRUE(quits.empty());
}

TEST_F(IoFaultTest, AFailedWideningLeavesTheOldTable) {
  for (IoOp op : {IoOp::Write, IoOp::Sync, IoOp::Rename}) {
    platform::FailNth hook(op, 1, IoFault::NoSpace, "t.dbf", true);
    platform::ScopedFaultHook installed(hook);
    const std::string before = testsupport::readFile(dir.file("t.dbf"));
    EXPECT_THROW(storage::widenCharacterField(dir.file("t.dbf"), "CODE", 20), Error);
    EXPECT_EQ(testsupport::readFile(dir.file("t.dbf")), before);
  }
}

// A damaged table or index met by OPEN goes to the error handler (Error.log names the file),
// and OPEN then reports failure with its own message.
TEST_F(IoFaultTest, DamagedFilesMetByOpenReachTheHandler) {
  // The table claims 2,147,483,647 records and a 5-byte header; the index has its root at 0.
  struct Case {
    const char* file;
    std::string damage;
  } cases[] = {{"t.dbf", std::string("\x03\x7c\x01\x01\xff\xff\xff\x7f\x05\x00", 10)},
               {"t.ntx", std::string("\x06\x00\x01\x00\x00\x00\x00\x00", 8)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.file(c.file);
    const std::string before = testsupport::readFile(path);
    std::string bytes = before;
    bytes.replace(0, c.damage.size(), c.damage);
    testsupport::writeFile(path, bytes);
    dialog.shown.clear();
    ui.said.clear();
    EXPECT_FALSE(access.OPEN(".\\", "T", "code", false, "T", "T"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_NE(testsupport::readFile(dir.file("Error.log")).find(c.file), std::string::npos);
    ASSERT_FALSE(ui.said.empty());
    EXPECT_EQ(testsupport::readFile(path), bytes);  // nothing written to what could not be read
    EXPECT_EQ(ws.find("T"), nullptr);
    testsupport::writeFile(path, before);
  }
  EXPECT_TRUE(quits.empty());
}

}  // namespace
