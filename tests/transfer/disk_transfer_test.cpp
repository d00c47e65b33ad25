// The diskette between two installations: the server writes one merchant's records of a date range
// into the ten files of drive A, the client reads them into its tables. A diskette leaves the
// client as the line's pull does; a damaged diskette merges nothing; a medium that fails leaves
// no part of a file behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <set>

#include "platform/fault_hook.h"
#include "transfer/disk_create.h"
#include "transfer/disk_pull.h"
#include "transfer/merge_yard.h"
#include "transfer/table_frames.h"
#include "common/trim.h"
#include "platform/file.h"
#include "xbase/value_text.h"

namespace transfer::test {
namespace {

using xbase::Value;

// The entries of a folder.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

std::set<std::string> diskNames(int from, int to) {
  std::set<std::string> names;
  for (int kind = from; kind <= to; ++kind) names.insert("data" + std::to_string(kind) + ".dbf");
  return names;
}

// A head office with merchant A001's records of January 2024 in every kind, beside records the
// diskette must not carry: a marked one, one of February, and those of A0011, whose code begins
// with A001's.
struct Server : ServerYard {
  Server() {
    addWithProduct(changed(sampleWeighing(1), "DAYIN", Value::date(day(20))), "RICE");
    addWithProduct(sampleWeighing(3), "CORN");
    add(changed(sampleWeighing(3), "TICKET", text("000200")), true);
    add(changed(sampleWeighing(3), "DAYIN", Value::date(day(10, 2))));
    add(changed(changed(sampleWeighing(6), "COMPANY", text("A0011")), "TICKET", text("000300")));
    add(sampleDocument(7));
    add(changed(sampleDocument(8, 20), "DATE", Value::date(day(31))));
    add(sampleDocument(9));
    add(sampleDayRecord());
    add(changed(sampleDayRecord(), "CODE", text("A0011")));
  }
  void addWithProduct(const FrameRecord& record, const char* product) {
    xbase::WorkArea& a = appended(frameLayout(record.kind)->table);
    putFrameFields(record, a);
    a.put("PRODUCT", Value::text(product));
    a.close();
  }
};

struct DiskTransfer : ::testing::Test {
  DiskTransfer() { drives.drives['A'] = disk.path(); }

  DiskRun write(const std::string& code = "A001") {
    return DISKCREA(server.access, server.rt, drives, code, day(1), day(31), [this](const std::string& s) {
      steps.push_back(s);
    });
  }
  DiskRun read(const std::string& code = "A001") {
    accounts::BookingContext c = client.context();
    return DISKPULL(c, client.dir.path(), drives, code, client.dir.file("disk.spl"));
  }
  xbase::JulianDay clientActive() { return client.rt.vars().find("CLASTAC")->asDate(); }

  Server server;
  MergeYard client;
  testsupport::TempDir disk;
  platform::PathMap drives;
  std::vector<std::string> steps;
};

const std::string kWritten = common::thai("การสร้างแผ่น Diskette เสร็จเรียบร้อย");
const std::string kNotWritten = common::thai("การสร้างแผ่น Diskette ไม่เสร็จ");
const std::string kRead = common::thai("การอ่านแผ่น Diskette เสร็จเรียบร้อย");
const std::string kNotRead = common::thai("การอ่านแผ่น Diskette ไม่เสร็จ");

// A run that did not end, with its closing text and a fault that names what is asked.
void expectStopped(const DiskRun& run, const std::string& message, const std::string& named) {
  EXPECT_FALSE(run.complete);
  EXPECT_EQ(run.message, message);
  EXPECT_NE(run.fault.find(named), std::string::npos) << run.fault;
}

// The line's pull of the same request, merged into a client of its own.
std::map<int, std::vector<std::string>> cablePull(Server& server) {
  const std::string code = "A001      ";
  TableFrames frames(server.access, server.rt, MerchantRange{code, code}, day(1), day(31));
  MergeYard cable;
  PullSpool spool;
  std::string why;
  EXPECT_TRUE(spool.create(cable.dir.file("pull.spl"), RequestScope{"A001", false, day(1), day(31)}, why)) << why;
  for (FrameSource::Next n = frames.next(); n.kind == FrameSource::Next::Kind::Frame; n = frames.next())
    EXPECT_TRUE(spool.append(n.text, why)) << why;
  EXPECT_TRUE(spool.complete(why)) << why;
  EXPECT_EQ(cable.merge(cable.dir.file("pull.spl")).outcome, MergeResult::Outcome::Merged);
  return cable.everyTable();
}

TEST_F(DiskTransfer, RoundTripLeavesTheClientAsTheCablesPull) {
  const DiskRun written = write();
  EXPECT_TRUE(written.complete) << written.fault;
  EXPECT_EQ(written.message, kWritten);
  EXPECT_EQ(written.records, 6);
  EXPECT_EQ(entries(disk.path()), diskNames(1, 10));
  EXPECT_EQ(steps.front(), common::thai("สร้างข้อมูลระบบ 1"));
  EXPECT_EQ(steps.size(), 10u);

  // The diskette keeps the fields no frame carries.
  xbase::Workspace w;
  xbase::WorkArea& a = w.area(1);
  a.use(disk.file("data3.dbf"), xbase::OpenMode::Shared);
  ASSERT_EQ(a.recCount(), 1u);
  a.goTo(1);
  EXPECT_EQ(common::trimmedRight(a.get("PRODUCT").asText()), "CORN");
  a.close();

  const DiskRun pulled = read();
  EXPECT_TRUE(pulled.complete) << pulled.fault;
  EXPECT_EQ(pulled.message, kRead);
  EXPECT_EQ(pulled.records, 6);
  const auto tables = client.everyTable();
  EXPECT_EQ(tables, cablePull(server));
  EXPECT_EQ(tables.at(3).size(), 1u);
  // The earliest record read, not the first day written, is the day to calculate again from.
  EXPECT_EQ(clientActive(), day(15));
  EXPECT_EQ(client.actives, std::vector<xbase::JulianDay>{day(15)});
}

TEST_F(DiskTransfer, ReadingTwiceLeavesTheTablesAsTheFirstReading) {
  ASSERT_TRUE(write().complete);
  ASSERT_TRUE(read().complete);
  const auto once = client.everyTable();
  const DiskRun again = read();
  EXPECT_TRUE(again.complete) << again.fault;
  EXPECT_EQ(client.everyTable(), once);
}

// Codes compare whole: a diskette written for one merchant gives another nothing, whichever code
// begins with the other.
TEST_F(DiskTransfer, AnotherMerchantsCodeTakesNothing) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {{"A001", "A0011"}, {"A0011", "A001"}, {"A001", "A00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written) + " read as " + c.read);
    ASSERT_TRUE(write(c.written).complete);
    const auto before = client.everyTable();
    const DiskRun pulled = read(c.read);
    EXPECT_TRUE(pulled.complete) << pulled.fault;
    EXPECT_EQ(pulled.message, kRead);
    EXPECT_EQ(pulled.records, 0);
    EXPECT_EQ(client.everyTable(), before);
    EXPECT_EQ(clientActive(), day(1, 3));
  }
}

// Each way a diskette can be unfit for reading: the fault names the file, nothing is merged,
// not even the files before it, and CLASTAC stays.
TEST_F(DiskTransfer, AnUnfitDiskMergesNothing) {
  const auto missing = [](const std::string& f) { std::remove(f.c_str()); };
  const struct {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> spoil;
    const char* named;
  } cases[] = {
      {"Data3 missing", "data3.dbf", missing, "A:\\Data3"},
      {"Data3 not a table", "data3.dbf",
       [](const std::string& f) {
         int code = 0;
         platform::writeFileAtomically(f, "not a table", code);
       },
       "A:\\Data3"},
      {"Data3 without WIN", "data3.dbf",
       [](const std::string& f) {
         std::vector<xbase::FieldDef> fields;
         for (const xbase::FieldDef& d : storage::findTable("WDATA3")->fields)
           if (d.name != "WIN") fields.push_back(d);
         xbase::DbfTable::create(f, fields);
       },
       "WIN"},
      {"Data3 with a text DAYIN", "data3.dbf",
       [](const std::string& f) {
         std::vector<xbase::FieldDef> fields = storage::findTable("WDATA3")->fields;
         for (xbase::FieldDef& d : fields)
           if (d.name == "DAYIN") d = {"DAYIN", 'C', 8, 0};
         xbase::DbfTable::create(f, fields);
       },
       "DAYIN"},
      {"Data3 record of a day without a date", "data3.dbf",
       [](const std::string& f) {
         xbase::Workspace w;
         xbase::WorkArea& a = w.area(1);
         a.use(f, xbase::OpenMode::Exclusive);
         a.goTo(1);
         a.put("DAYIN", Value::date(xbase::kEmptyDate));
         a.close();
       },
       "A:\\Data3"},
      {"Data10 missing", "data10.dbf", missing, "A:\\Data10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write().complete);
    c.spoil(disk.file(c.file));
    const auto before = client.everyTable();
    expectStopped(read(), kNotRead, c.named);
    EXPECT_EQ(client.everyTable(), before);
    EXPECT_EQ(clientActive(), day(1, 3));
    EXPECT_TRUE(client.actives.empty());
  }
}

// Drive A is only the folder "Drives" maps it to: unmapped or missing, nothing is written or read,
// and no folder named "A:" is made.
TEST_F(DiskTransfer, DriveAMustBeAMappedFolder) {
  const struct {
    const char* name;
    std::map<char, std::string> drives;
    const char* named;
  } cases[] = {
      {"unmapped", {}, "Drives"},
      {"mapped to nothing", {{'A', ""}}, "Drives"},
      {"missing folder", {{'A', "/nonexistent/floppy"}}, "/nonexistent/floppy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drives.drives = c.drives;
    drives.workDir = server.dir.path();
    const auto serverBefore = entries(server.dir.path());
    expectStopped(write(), kNotWritten, c.named);
    EXPECT_EQ(entries(server.dir.path()), serverBefore);
    EXPECT_TRUE(entries(disk.path()).empty());

    const auto before = client.everyTable();
    expectStopped(read(), kNotRead, c.named);
    EXPECT_EQ(client.everyTable(), before);
  }
}

// A medium that refuses a file or fills up while it is written: the file and the reason named, no
// part of it left, no later file written; an older diskette's files are gone before the first
// file is written, so the diskette never mixes two writings.
TEST_F(DiskTransfer, AFailingMediumLeavesNoPartOfAFile) {
  const struct {
    const char* name;
    platform::IoOp op;
    platform::IoFault fault;
    const char* reason;
  } cases[] = {
      {"write-protected", platform::IoOp::Create, platform::IoFault::ReadOnly, "Read-only file system"},
      {"full while writing", platform::IoOp::Write, platform::IoFault::ShortWrite, "No space left on device"},
      {"full at creation", platform::IoOp::Create, platform::IoFault::NoSpace, "No space left on device"},
      {"failing sync", platform::IoOp::Sync, platform::IoFault::IoError, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An older diskette, of another merchant, with a name in capitals.
    ASSERT_TRUE(write("A0011").complete);
    int code = 0;
    ASSERT_TRUE(platform::renameFile(disk.file("data7.dbf"), disk.file("DATA7.DBF"), code));

    platform::FailNth failing(c.op, 1, c.fault, disk.file("data4.dbf"), true);
    DiskRun written;
    {
      platform::ScopedFaultHook hooked(failing);
      written = write();
    }
    EXPECT_TRUE(failing.fired());
    expectStopped(written, kNotWritten, "A:\\Data4");
    EXPECT_NE(written.fault.find(c.reason), std::string::npos) << written.fault;
    EXPECT_EQ(entries(disk.path()), diskNames(1, 3));

    // A diskette so left is refused by the reader.
    expectStopped(read(), kNotRead, "A:\\Data4");
  }
}

}  // namespace
}  // namespace transfer::test
