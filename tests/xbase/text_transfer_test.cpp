#include "xbase/text_transfer.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

TEST(TextTransfer, SdfImportCutsLinesAtTheFieldWidth) {
  testsupport::TempDir dir;
  DbfTable::create(dir.file("lines.dbf"), {{"CODE", 'C', 8, 0}});
  testsupport::writeFile(dir.file("form.txt"), "first\r\na line longer than eight\n\nlast\x1a");
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(dir.file("lines.dbf"), OpenMode::Exclusive);
  EXPECT_EQ(appendFromSdf(a, dir.file("form.txt")), 4u);
  std::vector<std::string> got;
  for (a.goTop(); !a.eof(); a.skip()) got.push_back(a.get(0).asText());
  EXPECT_EQ(got, (std::vector<std::string>{"first   ", "a line l", "        ", "last    "}));
  EXPECT_THROW(appendFromSdf(a, dir.file("missing.txt")), Error);
}

TEST(TextTransfer, DelimitedExport) {
  testsupport::TempDir dir;
  DbfTable::create(dir.file("t.dbf"), {{"CODE", 'C', 6, 0}, {"AMT", 'N', 10, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}});
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(dir.file("t.dbf"), OpenMode::Exclusive);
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

}  // namespace
