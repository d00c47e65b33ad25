// Backup, deletion and restore of the working records over a small yard in one folder, the
// backups in a folder beside it: a January round trip record for record, a repeated restore,
// marks recalled or kept, set names, a damaged backup file, a table held by another process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/workstation.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/closing_lock.h"
#include "storage/record_backup.h"
#include "storage/record_deletion.h"
#include "storage/record_restore.h"
#include "support/held_elsewhere.h"
#include "support/maintenance_yard.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"

namespace {

using namespace xbase;
namespace fs = std::filesystem;
using State = storage::TableRun::State;

using testsupport::kJan1;
using testsupport::kJan31;
using testsupport::makeYard;
using testsupport::tableFile;
using Station = testsupport::MaintenanceStation;

using testsupport::rows;
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

void setMark(const std::string& path, uint32_t recno, bool marked) {
  DbfTable t;
  t.open(path, OpenMode::Exclusive);
  t.goTo(recno);
  t.setDeleted(marked);
  t.commit(Durability::Durable);
}

// Back up, delete and restore 1-31 January: after the deletion no table holds January and the
// marked February record stays; after the restore every table holds its records as before, field
// for field; a second restore adds nothing; the recalculation start goes down to 5 January.
TEST(RecordMaintenance, JanuaryRoundTripGivesTheTablesBack) {
  testsupport::TempDir dir;
  makeYard(dir.path());
  Station s(dir.path());
  std::map<std::string, std::vector<std::string>> before;
  for (const auto& t : storage::recordSetTables()) before[t.table] = sorted(rows(tableFile(dir.path(), t.table)));

  const storage::SetRun backup = s.backup(kJan1, kJan31);
  ASSERT_TRUE(backup.allDone()) << backup.refused;
  for (const auto& r : backup.tables) EXPECT_EQ(r.records, 2u) << r.table;
  EXPECT_TRUE(fs::exists(dir.path() + "/bak/jan240.dbf"));

  const storage::SetRun removed = s.remove(kJan1, kJan31);
  ASSERT_TRUE(removed.allDone());
  for (const auto& t : storage::recordSetTables()) {
    const auto left = rows(tableFile(dir.path(), t.table));
    ASSERT_EQ(left.size(), 1u) << t.table;
    EXPECT_EQ(left[0][0], '*') << t.table << ": the mark outside the range stays";
  }

  const storage::SetRun restored = s.restore();
  for (const auto& r : restored.tables) EXPECT_EQ(r.state, State::Done) << r.table << " " << r.fault;
  ASSERT_TRUE(restored.allDone()) << restored.refused;
  for (const auto& t : storage::recordSetTables())
    EXPECT_EQ(sorted(rows(tableFile(dir.path(), t.table))), before[t.table]) << t.table;
  EXPECT_EQ(s.lowered, std::vector<JulianDay>{kJan1 + 4});

  const storage::SetRun again = s.restore();
  ASSERT_TRUE(again.allDone());
  for (const auto& r : again.tables) EXPECT_EQ(r.records, 0u) << r.table;
  for (const auto& t : storage::recordSetTables())
    EXPECT_EQ(sorted(rows(tableFile(dir.path(), t.table))), before[t.table]) << t.table;
}

// A weighing marked after the backup is recalled by the restore; a deposit, a stock adjustment
// and a day record marked so stay marked.
TEST(RecordMaintenance, RestoreRecallsMarkedWeighingsOnly) {
  testsupport::TempDir dir;
  makeYard(dir.path());
  Station s(dir.path());
  ASSERT_TRUE(s.backup(kJan1, kJan31).allDone());
  const std::map<std::string, char> after = {{"WDATA1", ' '}, {"WDATA6", ' '}, {"MONEY1", '*'}, {"STOCK", '*'}, {"STATUS", '*'}};
  for (const auto& [table, flag] : after) setMark(tableFile(dir.path(), table), 1, true);
  ASSERT_TRUE(s.restore().allDone());
  for (const auto& [table, flag] : after) EXPECT_EQ(rows(tableFile(dir.path(), table))[0][0], flag) << table;
}

TEST(RecordMaintenance, SetNames) {
  const std::pair<const char*, bool> cases[] = {
      {"JAN24", true}, {"A", true}, {"Y2024-1", true}, {"_B_", true}, {"", false}, {"JANUARY", true},
      {"JANUARY1", false}, {"JAN.24", false}, {"../X", false}, {"A/B", false}, {"A\\B", false}, {"C:X", false},
      {"A B", false}, {"jan24", false}};
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(storage::validSetName(name), valid) << name;
    // A refusal says what is wrong: a missing name is not told as a name with wrong characters.
    const std::string refusal = storage::setNameRefusal(name);
    EXPECT_EQ(refusal.empty(), valid) << name;
    if (!valid) EXPECT_EQ(refusal.find(common::thai("ใช้ได้เฉพาะ")) != std::string::npos, *name != '\0') << name;
  }
  testsupport::TempDir dir;
  makeYard(dir.path());
  Station s(dir.path());
  EXPECT_FALSE(s.backup(kJan1, kJan31, "../X").refused.empty());
  EXPECT_FALSE(fs::exists(dir.path() + "/x1.dbf"));
}

// A truncated backup file is named and skipped, its live table unchanged; the others restore.
TEST(RecordMaintenance, TruncatedBackupFileIsNamedAndItsTableKept) {
  testsupport::TempDir dir;
  makeYard(dir.path());
  Station s(dir.path());
  ASSERT_TRUE(s.backup(kJan1, kJan31).allDone());
  ASSERT_TRUE(s.remove(kJan1, kJan31).allDone());
  const std::string cut = dir.path() + "/bak/jan247.dbf";
  fs::resize_file(cut, fs::file_size(cut) - 20);
  const auto money = rows(tableFile(dir.path(), "MONEY1"));
  s.ui.said.clear();
  const storage::SetRun run = s.restore();
  std::map<std::string, State> state;
  for (const auto& r : run.tables) state[r.table] = r.state;
  EXPECT_EQ(state["JAN247"], State::Damaged);
  EXPECT_EQ(state["JAN241"], State::Done);
  EXPECT_EQ(rows(tableFile(dir.path(), "MONEY1")), money);
  std::vector<std::string> messages;
  for (const auto& said : s.ui.said)
    if (said.kind == "message") messages.push_back(said.text);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("jan247.dbf"), std::string::npos) << messages[0];
}

// A restore while another process holds one live table names it and restores nothing.
TEST(RecordMaintenance, RestoreWhileATableIsHeldElsewhereRestoresNothing) {
  testsupport::TempDir dir;
  makeYard(dir.path());
  {
    Station s(dir.path());
    ASSERT_TRUE(s.backup(kJan1, kJan31).allDone());
    ASSERT_TRUE(s.remove(kJan1, kJan31).allDone());
  }
  std::map<std::string, std::vector<std::string>> before;
  for (const auto& t : storage::recordSetTables()) before[t.table] = rows(tableFile(dir.path(), t.table));
  EXPECT_EQ(testsupport::whileHeldElsewhere(tableFile(dir.path(), "STOCK"),
                                            [&] {
                                              Station s(dir.path());
                                              const storage::SetRun run = s.restore();
                                              EXPECT_NE(run.refused.find("stock.dbf"), std::string::npos) << run.refused;
                                              EXPECT_TRUE(run.tables.empty());
                                              EXPECT_TRUE(s.lowered.empty());
                                            }),
            0);
  for (const auto& t : storage::recordSetTables()) EXPECT_EQ(rows(tableFile(dir.path(), t.table)), before[t.table]) << t.table;
}

}  // namespace
