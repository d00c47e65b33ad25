/*
 * Widens a character field of a table that already holds data, then checks that nothing else
 * changed. Three records with high bytes in PASS_W, one record marked and an index on CODE are
 * made first. The table is then reopened to check the new width, the index, the values and the
 * mark.
 */
#include "storage/field_widening.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

TEST(FieldWidening, KeepsRecordsMarksAndIndexes) {
  testsupport::TempDir dir;
  const std::string path = dir.file("employee.dbf");
  DbfTable::create(path, {{"CODE", 'C', 10, 0}, {"PASS_W", 'C', 6, 0}, {"TRUSTEE", 'C', 30, 0}});
  {
    Workspace ws;
    WorkArea& a = ws.area(1);
    a.use(path, OpenMode::Exclusive);
    for (const char* code : {"B", "A", "C"}) {
      a.append();
      a.put("CODE", Value::text(code));
      a.put("PASS_W", Value::text("\x91\x92\x93\x94\x95\x96"));
      a.put("TRUSTEE", Value::text("123"));
    }
    // Only the current record is marked, the third appended (code C), which goTo(3) later checks.
    a.setDeleted(true);
    a.createIndex(dir.file("employee.ntx"), "CODE", testsupport::concatKey({"CODE"}));
  }
  // The field name matches without regard to case.
  EXPECT_TRUE(storage::widenCharacterField(path, "pass_w", 128));
  // The field is already 128 wide, so the second call reports that nothing was changed.
  EXPECT_FALSE(storage::widenCharacterField(path, "PASS_W", 128));
  EXPECT_THROW(storage::widenCharacterField(path, "NOSUCH", 20), Error);
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(path, OpenMode::Shared);
  a.openIndex(dir.file("employee.ntx"), testsupport::concatKey({"CODE"}));
  EXPECT_EQ(a.table().fields()[1].len, 128);
  EXPECT_TRUE(a.index(1).verify(3).empty());
  a.goTop();
  // The CODE index is still in use: goTop lands on A rather than on B, the first record written.
  EXPECT_EQ(a.get("CODE").asText(), "A         ");
  EXPECT_EQ(a.get("TRUSTEE").asText().substr(0, 3), "123");
  // The six old bytes are kept unchanged, and the added width is filled with blanks.
  EXPECT_EQ(a.get("PASS_W").asText().substr(0, 7), "\x91\x92\x93\x94\x95\x96 ");
  a.goTo(3);
  EXPECT_TRUE(a.deleted());
}

}  // namespace
