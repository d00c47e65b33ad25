/*
 * Checks that a frame record survives a trip through its kind's table. Each record is put into the
 * fields a frame carries and read back, and the two written frames must match, while fields
 * outside the frame keep the values seeded before. A second test checks that a stored amount too
 * wide for a frame is refused, with a fault naming the table, ticket and date. The fixture creates
 * each table empty in a temporary folder and opens it in area 1 with one blank record.
 */
#include "transfer/table_record.h"

#include <gtest/gtest.h>

#include "sample_frames.h"
#include "storage/catalogue.h"
#include "support/test_support.h"
#include "transfer/frame_writer.h"
#include "xbase/value_text.h"
#include "xbase/workspace.h"

namespace transfer {
namespace {

using namespace transfer::test;

struct TableRecord : ::testing::Test {
  testsupport::TempDir dir;
  xbase::Workspace ws;

  // The kind's table, empty, open in area 1 with one blank record whose fields outside the
  // frame hold something.
  xbase::WorkArea& table(const std::string& name) {
    const storage::TableDef* def = storage::findTable(name);
    xbase::DbfTable::create(dir.file(name + ".dbf"), def->fields);
    xbase::WorkArea& area = ws.area(1);
    area.use(dir.file(name + ".dbf"), xbase::OpenMode::Exclusive);
    area.append();
    // Only fields the table has are seeded: text gets RICE, numbers 77.5, so any overwrite by
    // putFrameFields would show.
    for (const char* kept : {"PRODUCT", "M_TRN", "P_TRN"}) {
      if (area.fieldIndex(kept) < 0) continue;
      area.put(kept, area.get(kept).type() == xbase::Value::Type::Text ? xbase::Value::text("RICE")
                                                                        : xbase::Value::number(77.5, 12, 2));
    }
    return area;
  }
};

TEST_F(TableRecord, EachKindGoesIntoItsTableAndBackLeavingWhatNoFrameCarries) {
  struct Case {
    const char* table;
    FrameRecord record;
    const char* kept;
  };
  const Case cases[] = {{"WDATA2", sampleWeighing(2), "PRODUCT"},
                        {"MONEY2", sampleDocument(8), nullptr},
                        {"STOCK", sampleDocument(9), "PRODUCT"},
                        {"STATUS", sampleDayRecord(), "M_TRN"}};
  for (const Case& c : cases) {
    xbase::WorkArea& area = table(c.table);
    const xbase::Value before = c.kept ? area.get(c.kept) : xbase::Value();
    putFrameFields(c.record, area);
    const FrameRecord back = frameFromArea(c.record.kind, area);
    // Comparing written frame lines compares exactly what a frame carries, no more.
    EXPECT_EQ(writeFrame(back).line, writeFrame(c.record).line) << c.table;
    if (c.kept) {
      EXPECT_EQ(xbase::displayText(area.get(c.kept)), xbase::displayText(before)) << c.table;
    }
    if (area.fieldIndex("P_TRN") >= 0) {
      EXPECT_EQ(area.get("P_TRN").asNumber(), 77.5);
    }
    area.close();
  }
}

TEST_F(TableRecord, AStoredAmountPastTenColumnsIsRefusedNamingTheRecord) {
  xbase::WorkArea& area = table("MONEY1");
  putFrameFields(sampleDocument(7), area);
  // 12345678.91 with two decimals takes 11 columns, one past the frame's ten.
  area.put("AMOUNT", xbase::Value::number(12345678.91, 14, 2));
  const WrittenFrame frame = writeFrame(frameFromArea(7, area));
  EXPECT_FALSE(frame.ok());
  // Only the first 45 characters are pinned: the record's naming, then the field.
  EXPECT_EQ(frame.fault.substr(0, 45), "MONEY1 TICKET 000045 DATE 15/01/2024: AMOUNT ");
}

}  // namespace
}  // namespace transfer
