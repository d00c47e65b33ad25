#include "storage/work_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_operator.h"
#include "support/test_support.h"

namespace {

using namespace xbase;
using testsupport::TempDir;

class WorkTableTest : public ::testing::Test {
 protected:
  WorkTableTest() { paths.workDir = dir.path(); }
  TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  platform::PathMap paths;
  Workspace ws;
  Runtime rt{ws, clock};
  testsupport::ScriptedOperator ui;
  storage::TableAccess access{rt, ui, clock, paths};
};

// An older table of the name (another structure, other lines) is replaced: the text's lines
// alone, one a record, in a table this run holds alone, current under its alias.
TEST_F(WorkTableTest, MadeAnewFromTheTextAndHeldAlone) {
  DbfTable::create(dir.file("d_adm.dbf"), {{"OLD", 'N', 5, 0}});
  testsupport::writeFile(dir.file("rep.txt"), "H LF SAYR1 00100 \"first\"\r\n\r\nD NF\r\n");
  storage::WorkTable table(rt, access);
  ASSERT_TRUE(table.make(".\\", "D_ADM", {{"CODE", 'C', 200, 0}}, "RepPrn", dir.file("rep.txt")));
  EXPECT_EQ(&ws.current(), &table.area());
  EXPECT_EQ(table.area().alias(), "REPPRN");
  std::vector<std::string> lines;
  for (table.area().goTop(); !table.area().eof(); table.area().skip(1)) {
    std::string code = table.area().get("CODE").asText();
    code.erase(code.find_last_not_of(' ') + 1);
    lines.push_back(code);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"H LF SAYR1 00100 \"first\"", "", "D NF"}));
  DbfTable other;
  EXPECT_EQ(other.open(table.path(), OpenMode::Shared), OpenResult::Refused);
  const std::string file = table.path();
  WorkArea& area = table.area();
  table.release();
  EXPECT_FALSE(area.isOpen());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A name that leaves its folder, or a folder that is not there, makes nothing and leaves
// nothing open; an area of the alias open before is closed all the same.
TEST_F(WorkTableTest, RefusedNamesLeaveNothing) {
  struct Case {
    const char* folder;
    const char* name;
  } cases[] = {{".\\", "..\\D_ADM"}, {".\\", "sub/D_ADM"}, {".\\NOSUCH\\", "D_ADM"}};
  for (const Case& c : cases) {
    storage::WorkTable table(rt, access);
    EXPECT_FALSE(table.make(c.folder, c.name, {{"CODE", 'C', 200, 0}}, "RepPrn")) << c.name;
    EXPECT_EQ(ws.find("RepPrn"), nullptr) << c.name;
    EXPECT_TRUE(table.path().empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
