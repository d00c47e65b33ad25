#include "xbase/text_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/fault_hook.h"
#include "support/test_support.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

// A folder with one table of the fields, open exclusively in a work area.
struct OneTable {
  explicit OneTable(const std::vector<FieldDef>& fields) {
    DbfTable::create(dir.file("t.dbf"), fields);
    a.use(dir.file("t.dbf"), OpenMode::Exclusive);
  }
  testsupport::TempDir dir;
  Workspace ws;
  WorkArea& a = ws.area(1);
};

TEST(TextTransfer, SdfImportCutsLinesAtTheFieldWidth) {
  OneTable lines({{"CODE", 'C', 8, 0}});
  const testsupport::TempDir& dir = lines.dir;
  WorkArea& a = lines.a;
  testsupport::writeFile(dir.file("form.txt"), "first\r\na line longer than eight\n\nlast\x1a");
  EXPECT_EQ(appendFromSdf(a, dir.file("form.txt")), 4u);
  std::vector<std::string> got;
  for (a.goTop(); !a.eof(); a.skip()) got.push_back(a.get(0).asText());
  EXPECT_EQ(got, (std::vector<std::string>{"first   ", "a line l", "        ", "last    "}));
  EXPECT_THROW(appendFromSdf(a, dir.file("missing.txt")), Error);
}

TEST(TextTransfer, DelimitedExport) {
  OneTable t({{"CODE", 'C', 6, 0}, {"AMT", 'N', 10, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}});
  const testsupport::TempDir& dir = t.dir;
  WorkArea& a = t.a;
  a.append();
  a.put("CODE", Value::text("C01"));
  a.put("AMT", Value::number(-12.5));
  a.put("DAY", Value::date(julianFromYmd(2023, 11, 5)));
  a.put("OK", Value::logical(true));
  a.append();
  a.setDeleted(true);
  EXPECT_EQ(copyToDelimited(a, dir.file("out.txt")), 2u);
  EXPECT_EQ(testsupport::readFile(dir.file("out.txt")),
            "\"C01\",-12.50,20231105,T\r\n\"\",0,,F\r\n\x1a");
}

// A range is copied in index order from the first key at or after its start while the record
// belongs to it, whatever the record order; the area's record stays where it stood.
TEST(TextTransfer, DelimitedRangeInIndexOrder) {
  OneTable t({{"CODE", 'C', 3, 0}});
  WorkArea& a = t.a;
  for (const char* code : {"D", "B", "A", "C", "E"}) {
    a.append();
    a.put("CODE", Value::text(code));
  }
  a.createIndex(t.dir.file("t.ntx"), "", [](WorkArea& area, std::string& out) { out = area.table().raw(0); });
  a.goTo(2);
  const DelimitedRange range{"B", [&a] { return a.get("CODE").asText() <= "D  "; }};
  EXPECT_EQ(copyToDelimited(a, t.dir.file("out.txt"), range), 3u);
  EXPECT_EQ(testsupport::readFile(t.dir.file("out.txt")), "\"B\"\r\n\"C\"\r\n\"D\"\r\n\x1a");
  EXPECT_EQ(a.recNo(), 2u);
  const DelimitedRange none{"X", [] { return true; }};
  EXPECT_EQ(copyToDelimited(a, t.dir.file("out.txt"), none), 0u);
  EXPECT_EQ(testsupport::readFile(t.dir.file("out.txt")), "\x1a");
}

// A write or read that fails (a full disk, a failing drive) is reported for the text file, the
// last block of an export as much as any other; the table stays where it stood.
TEST(TextTransfer, AFailedWriteOrReadIsReported) {
  OneTable t({{"CODE", 'C', 250, 0}});
  const testsupport::TempDir& dir = t.dir;
  WorkArea& a = t.a;
  testsupport::writeFile(dir.file("in.txt"), "line\r\n");
  for (int r = 0; r < 400; ++r) {  // about 100 KiB of text: two blocks
    a.append();
    a.put("CODE", Value::text(std::string(240, 'x')));
  }
  a.goTo(7);
  testsupport::writeFile(dir.file("out.txt"), "older export");
  const struct {
    const char* what;
    platform::IoOp op;
    uint64_t nth;
    platform::IoFault fault;
    bool exporting;
  } cases[] = {
      {"full disk on the last block", platform::IoOp::Write, 2, platform::IoFault::NoSpace, true},
      {"short first block", platform::IoOp::Write, 1, platform::IoFault::ShortWrite, true},
      {"failing drive on import", platform::IoOp::Read, 1, platform::IoFault::IoError, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FailNth fail(c.op, c.nth, c.fault, ".txt");
    platform::ScopedFaultHook hook(fail);
    try {
      if (c.exporting) copyToDelimited(a, dir.file("out.txt"));
      else appendFromSdf(a, dir.file("in.txt"));
      ADD_FAILURE() << "not reported";
    } catch (const Error& e) {
      EXPECT_EQ(e.info().fileName, dir.file(c.exporting ? "out.txt" : "in.txt"));
      EXPECT_EQ(e.info().osCode, platform::faultErrno(c.fault));
    }
    EXPECT_TRUE(fail.fired());
    // The export went to a temporary file: the older one is whole and nothing is left beside it.
    EXPECT_EQ(testsupport::readFile(dir.file("out.txt")), "older export");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 3);
    EXPECT_EQ(a.recNo(), 7u);
    EXPECT_EQ(a.recCount(), 400u);
  }
}

}  // namespace
