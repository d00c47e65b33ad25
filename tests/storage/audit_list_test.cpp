#include "storage/audit_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/trim.h"
#include "platform/file.h"

#include "common/thai_text.h"
#include "storage/audit_trail.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/date.h"

namespace {

using namespace xbase;
using common::thai;
using Outcome = storage::AuditList::Outcome;

struct Entry {
  int y, m, d;
  const char* time;
  const char* ticket;
  const char* descrip;
  const char* oldData;
  const char* newData;
};

// An audit table of the entries (written in the order given) and the list over it at a level.
class AuditListTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  void make(const std::vector<Entry>& entries, int level = 9) {
    DbfTable::create(dir.file("audit.dbf"), storage::findTable("AUDIT")->fields);
    DbfTable t;
    t.open(dir.file("audit.dbf"), OpenMode::Exclusive);
    for (const Entry& e : entries) {
      ASSERT_TRUE(t.appendBlank());
      t.put(t.fieldIndex("DATE"), Value::date(julianFromYmd(e.y, e.m, e.d)));
      t.put(t.fieldIndex("TIME"), Value::text(e.time));
      t.put(t.fieldIndex("TICKET"), Value::text(e.ticket));
      t.put(t.fieldIndex("STAFF"), Value::text("ADMIN"));
      t.put(t.fieldIndex("DESCRIP"), Value::text(e.descrip));
      t.put(t.fieldIndex("OLDDATA"), Value::text(e.oldData));
      t.put(t.fieldIndex("NEWDATA"), Value::text(e.newData));
    }
    t.commit(Durability::Deferred);
    t.close();
    list.emplace(rt, access, ui, level);
    ASSERT_TRUE(list->open());
  }
  std::vector<std::string> tickets() {
    std::vector<std::string> got;
    WorkArea& a = list->area();
    for (a.goTop(); !a.eof(); a.skip()) got.push_back(common::trimmedRight(a.get("TICKET").asText()));
    return got;
  }
  std::optional<storage::AuditList> list;
};

const std::vector<Entry> kYearEnd = {
    {2024, 2, 1, "00:00:00", "1-000004", "a", "1", "2"}, {2023, 12, 31, "23:59:59", "1-000001", "a", "1", "2"},
    {2024, 1, 1, "00:00:00", "1-000002", "a", "1", "2"}, {2024, 1, 31, "23:59:59", "1-000003", "a", "1", "2"}};

// A changed weigh-in weight is recorded five wide and listed as it was written.
TEST_F(AuditListTest, AChangedWeightIsListedAsWritten) {
  make({});
  ASSERT_TRUE(access.OPEN(".\\", "Audit", "DTOS(DATE)+TIME", false, "AUDIT", "Audit", "AUDIT"));
  storage::AUDITADD(rt, access, "1-000123", "str(12500,5)", "str(12350,5)", thai("น้ำหนักชั่งเข้า"), "123456   ");
  ASSERT_TRUE(list->open());
  EXPECT_EQ(common::trimmedRight(list->area().get("OLDDATA").asText()), "12500");
  EXPECT_EQ(common::trimmedRight(list->area().get("NEWDATA").asText()), "12350");
}

// The list opens at the oldest entry, in date and time order whatever the order of writing.
TEST_F(AuditListTest, OpensAtTheOldestEntry) {
  make(kYearEnd);
  EXPECT_EQ(list->area().get("TICKET").asText(), "1-000001");
  EXPECT_EQ(tickets(), (std::vector<std::string>{"1-000001", "1-000002", "1-000003", "1-000004"}));
}

// A January purge takes the first and last moments of January and leaves the days around it.
TEST_F(AuditListTest, AJanuaryPurgeKeepsTheDaysAroundIt) {
  make(kYearEnd);
  ui.answers = {true};
  EXPECT_EQ(list->AUDITDEL({julianFromYmd(2024, 1, 1), julianFromYmd(2024, 1, 31)}), Outcome::Done);
  EXPECT_EQ(tickets(), (std::vector<std::string>{"1-000001", "1-000004"}));
  ASSERT_EQ(ui.said.size(), 2u);
  EXPECT_EQ(ui.said[0].text, thai("คุณยืนยันการสั่งลบข้อมูลการแก้ไข ?"));
  EXPECT_EQ(ui.said[0].title, thai("  คำเตือน !"));
  EXPECT_EQ(ui.said[1].text, thai("ทำการลบบันทึกข้อมูลการแก้ไขแล้ว !"));
  EXPECT_EQ(ui.said[1].title, thai("  ส่วนลบบันทึกการแก้ไข"));
  // The index was built for the new table: a seek finds February.
  EXPECT_TRUE(list->area().seek("20240201"));
}

// The confirmation defaults to No, and No removes nothing.
TEST_F(AuditListTest, APurgeNotConfirmedRemovesNothing) {
  make(kYearEnd);
  EXPECT_EQ(list->AUDITDEL({julianFromYmd(2024, 1, 1), julianFromYmd(2024, 1, 31)}), Outcome::Declined);
  EXPECT_EQ(tickets().size(), 4u);
}

// Another station with the audit list open: the exclusive open fails after its retries, the open's
// message tells it, and the table is as it was.
TEST_F(AuditListTest, APurgeWhileAnotherStationHasTheTableRemovesNothing) {
  make(kYearEnd);
  const std::string before = testsupport::readFile(dir.file("audit.dbf"));
  testsupport::Pipe holding, done;
  testsupport::runChildrenAtOnce(
      1,
      [&](int) {
        DbfTable held;
        if (held.open(dir.file("audit.dbf"), OpenMode::Shared) != OpenResult::Opened) return 1;
        holding.send('h');
        done.receive();
        return 0;
      },
      [&] {
        holding.receive();
        ui.answers = {true};
        EXPECT_EQ(list->AUDITDEL({julianFromYmd(2024, 1, 1), julianFromYmd(2024, 1, 31)}), Outcome::Failed);
        done.send('d');
      });
  ASSERT_GE(ui.said.size(), 2u);
  EXPECT_EQ(ui.said[1].text, thai("ไม่สามารถเปิดแฟ้ม บันทึกการแก้ไข"));
  EXPECT_EQ(testsupport::readFile(dir.file("audit.dbf")), before);
  EXPECT_EQ(tickets().size(), 4u);
}

// Export: the entries of the range in index order, every field in table order, as bytes.
TEST_F(AuditListTest, ExportWritesTheRangeInTheEnginesDelimitedText) {
  make({{2024, 3, 2, "10:00:00", "7-000009", "R1", "cash", "bank"},
        {2024, 3, 1, "09:15:30", "1-000123", "W", "12500", "12350"},
        {2024, 3, 3, "08:00:00", "1-000200", "X", "1", "2"}});
  list->area().skip();
  const uint32_t current = list->area().recNo();
  EXPECT_EQ(list->AUDITSAVE({julianFromYmd(2024, 3, 1), julianFromYmd(2024, 3, 2)}, dir.file("out.txt")),
            Outcome::Done);
  EXPECT_EQ(testsupport::readFile(dir.file("out.txt")),
            "20240301,\"09:15:30\",\"1-000123\",\"ADMIN\",\"W\",\"12500\",\"12350\"\r\n"
            "20240302,\"10:00:00\",\"7-000009\",\"ADMIN\",\"R1\",\"cash\",\"bank\"\r\n\x1a");
  EXPECT_EQ(list->area().recNo(), current);
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(ui.said[0].text, thai("ทำสำเนาบันทึกการแก้ไขแล้ว !"));
  EXPECT_EQ(ui.said[0].title, thai("  ส่วนทำสำเนาบันทึกการแก้ไข"));
}

// An existing file is asked about (default No): No keeps it byte for byte, Yes writes over it.
TEST_F(AuditListTest, AnExistingFileIsWrittenOverOnlyOnYes) {
  make({{2024, 3, 1, "09:15:30", "1-000123", "W", "1", "2"}});
  const storage::AuditRange march{julianFromYmd(2024, 3, 1), julianFromYmd(2024, 3, 31)};
  const std::string file = dir.file("05032024.TXT");
  testsupport::writeFile(file, "kept");
  EXPECT_EQ(list->AUDITSAVE(march, file), Outcome::Declined);
  EXPECT_EQ(testsupport::readFile(file), "kept");
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(ui.said[0].text, thai("บันทึกทับแฟ้ม ") + file + thai(" เดิม ?"));
  EXPECT_EQ(ui.said[0].title, thai("  ส่วนการบันทึกการแก้ไข"));
  ui.answers = {true};
  EXPECT_EQ(list->AUDITSAVE(march, file), Outcome::Done);
  EXPECT_NE(testsupport::readFile(file), "kept");
}

// The search begins after the current entry, so a second search finds the next match; a miss
// tells so and goes back to the entry it started from. Letters match without case; the date is
// searched as shown.
TEST_F(AuditListTest, SearchGoesOnFromTheCurrentEntry) {
  make({{2024, 3, 1, "09:00:00", "1-000001", "W", "truck ab", "x"},
        {2024, 3, 2, "09:00:00", "1-000002", "W", "x", "y"},
        {2024, 3, 3, "09:00:00", "1-000003", "W", "x", "TRUCK CD"}});
  WorkArea& a = list->area();
  const struct {
    const char* text;
    bool found;
    const char* ticket;
  } steps[] = {
      {"  Truck ", true, "1-000003"},  // not the current entry itself
      {"truck", false, "1-000003"},    // nothing after it: back where it was
      {"", false, "1-000003"},         // nothing to look for
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    ui.said.clear();
    EXPECT_EQ(list->AUDITFIND(s.text), s.found);
    EXPECT_EQ(a.get("TICKET").asText(), s.ticket);
    if (!s.found && *s.text) {
      ASSERT_EQ(ui.said.size(), 1u);
      EXPECT_EQ(ui.said[0].text, thai("ไม่พบข้อมูลตามที่ระบุ !"));
      EXPECT_EQ(ui.said[0].title, thai("  ส่วนการค้นหาข้อมูลการแก้ไข"));
    } else {
      EXPECT_TRUE(ui.said.empty());
    }
  }
  a.goTop();
  EXPECT_TRUE(list->AUDITFIND("02/03/2024"));
  EXPECT_EQ(a.get("TICKET").asText(), "1-000002");
}

// Below level 6 export and purge are refused before any question, nothing written or removed.
TEST_F(AuditListTest, Level5IsRefusedExportAndPurge) {
  make(kYearEnd, 5);
  ui.answers = {true, true};
  const storage::AuditRange all{julianFromYmd(2023, 1, 1), julianFromYmd(2024, 12, 31)};
  EXPECT_EQ(list->AUDITSAVE(all, dir.file("out.txt")), Outcome::Refused);
  EXPECT_EQ(list->AUDITDEL(all), Outcome::Refused);
  EXPECT_FALSE(platform::isFile(dir.file("out.txt")));
  EXPECT_EQ(tickets().size(), 4u);
  EXPECT_TRUE(ui.said.empty());
}

}  // namespace
