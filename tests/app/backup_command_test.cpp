// The backup and restore commands as the administrator runs them, a tool process each, on an
// installation whose ten working tables hold records of 4 and 18 January and 2 February and a
// marked one of 5 February; and the questions of the runs, asked through the cores.
#include "app/backup_command.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "accounts/recalculation_start.h"
#include "app/installation.h"
#include "app/workstation.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "storage/catalogue.h"
#include "storage/closing_lock.h"
#include "storage/record_backup.h"
#include "storage/record_deletion.h"
#include "storage/record_restore.h"
#include "storage/record_set.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/runtime.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;
namespace fs = std::filesystem;
using State = storage::TableRun::State;

const JulianDay kJan1 = julianFromYmd(2024, 1, 1), kJan4 = julianFromYmd(2024, 1, 4),
                kJan31 = julianFromYmd(2024, 1, 31);

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().filename().string()] = testsupport::readFile(e.path().string());
  return files;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

struct ToolYard {
  ToolYard() {
    std::ostringstream log;
    platform::SystemClock clock;
    config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
    folders = app::foldersOf(dir.file("yard"));
    fillWorkingTables();
  }

  // The records of each working table, their indexes built anew over them.
  void fillWorkingTables() {
    Workspace ws;
    platform::SystemClock clock;
    Runtime rt(ws, clock);
    struct Entry {
      int month, day;
      bool marked;
    };
    const Entry entries[] = {{1, 4, false}, {1, 18, false}, {2, 2, false}, {2, 5, true}};
    for (const storage::SetTable& s : storage::recordSetTables()) {
      WorkArea& a = ws.area(1);
      a.use(dataTable(s.table), OpenMode::Exclusive);
      int n = 0;
      for (const Entry& e : entries) {
        const std::string number = std::to_string(++n);
        a.append();
        a.put(s.dateField, Value::date(julianFromYmd(2024, e.month, e.day)));
        if (s.mode == storage::SetMode::DayRecord) {
          a.put("CODE", Value::text("M" + number));
          a.put("M_IN", Value::number(250.5 * n, 14, 2));
        } else {
          a.put("TICKET", Value::text("10000" + number));
          a.put(s.mode == storage::SetMode::Weighing ? "TMIN" : "TIME", Value::text("09:1" + number));
          a.put(s.mode == storage::SetMode::Weighing ? "WIN" : "AMOUNT", Value::number(1000 * n));
        }
        a.setDeleted(e.marked);
      }
      for (const storage::IndexDef& ix : storage::findTable(s.table)->indexes)
        a.createIndex(folders.data + platform::asciiLower(ix.name) + ".ntx", ix.expression);
      a.close();
    }
  }

  std::string dataTable(const std::string& table) const { return folders.data + platform::asciiLower(table) + ".dbf"; }
  std::string codeTable(const std::string& table) const {
    return folders.tables + platform::asciiLower(table) + ".dbf";
  }
  std::map<std::string, std::vector<std::string>> workingRecords() const {
    std::map<std::string, std::vector<std::string>> records;
    for (const storage::SetTable& s : storage::recordSetTables())
      records[s.table] = sorted(testsupport::rows(dataTable(s.table)));
    return records;
  }
  std::map<std::string, std::string> codeFiles() const {
    std::map<std::string, std::string> files;
    for (const storage::CodeFile& f : storage::codeSetFiles()) files[f.table] = testsupport::readFile(codeTable(f.table));
    return files;
  }

  // yardscale-tool COMMAND WHAT --config INI MORE...
  platform::ProcessResult tool(const std::string& command, const std::string& what, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {command, what, "--config", config};
    args.insert(args.end(), more.begin(), more.end());
    return platform::runProcess(YARDSCALE_TOOL, args);
  }

  testsupport::TempDir dir;
  std::string config;
  app::InstallationFolders folders;
};

// The installation's station in this process, its questions answered from a script.
struct InProcess {
  explicit InProcess(const ToolYard& yard) {
    std::string problem;
    EXPECT_TRUE(station.load(yard.config, problem)) << problem;
    station.registerRoutines();
  }
  storage::SetRun deleteJanuary() { return storage::RecordDeletion(station.rt, station.access(), ui).FGDELETE(kJan1, kJan31); }
  platform::SystemClock clock;
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  app::Workstation station{clock, ui, sound};
};

// Back up January, delete it (the core: deletion is no tool command), restore it: every table as
// it was, record for record; a second restore adds nothing.
TEST(BackupCommand, JanuaryRecordsComeBackAsTheyWere) {
  ToolYard yard;
  const auto before = yard.workingRecords();
  platform::ProcessResult p = yard.tool("backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JAN24"});
  ASSERT_EQ(p.exitCode, 0) << p.output;
  for (const storage::SetTable& s : storage::recordSetTables())
    EXPECT_NE(p.output.find(storage::setTableName("JAN24", s) + ": done, 2 records\n"), std::string::npos) << p.output;
  {
    InProcess station(yard);
    station.ui.answers.assign(10, true);
    ASSERT_TRUE(station.deleteJanuary().allDone());
  }
  for (const storage::SetTable& s : storage::recordSetTables())
    ASSERT_EQ(testsupport::rows(yard.dataTable(s.table)).size(), 2u) << s.table << ": January deleted";

  p = yard.tool("restore", "records", {"--set", "JAN24"});
  ASSERT_EQ(p.exitCode, 0) << p.output;
  for (const storage::SetTable& s : storage::recordSetTables())
    EXPECT_NE(p.output.find(storage::setTableName("JAN24", s) + ": done, 2 records\n"), std::string::npos) << p.output;
  EXPECT_EQ(yard.workingRecords(), before);

  p = yard.tool("restore", "records", {"--set", "JAN24"});
  EXPECT_EQ(p.exitCode, 0) << p.output;
  EXPECT_EQ(count(p.output, ": done, 0 records\n"), 10u) << p.output;
  EXPECT_EQ(yard.workingRecords(), before);
}

// The record restore lowers the installation's recalculation start to the earliest day it brings
// back, 4 January; a start already before it stays.
TEST(BackupCommand, RecordRestoreLowersTheRecalculationStart) {
  ToolYard yard;
  ASSERT_EQ(yard.tool("backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JAN24"}).exitCode, 0);
  const accounts::RecalculationStart start(yard.folders.data);
  const std::pair<JulianDay, JulianDay> cases[] = {
      {julianFromYmd(2024, 3, 1), kJan4},  // after the days restored: lowered
      {julianFromYmd(2024, 1, 2), julianFromYmd(2024, 1, 2)},  // before them: kept
  };
  for (const auto& [recorded, expected] : cases) {
    start.closed(recorded, recorded);
    ASSERT_EQ(start.read().day, recorded);
    {
      InProcess station(yard);
      station.ui.answers.assign(10, true);
      ASSERT_TRUE(station.deleteJanuary().allDone());
    }
    const platform::ProcessResult p = yard.tool("restore", "records", {"--set", "JAN24"});
    ASSERT_EQ(p.exitCode, 0) << p.output;
    const accounts::RecalculationStart::Reading r = start.read();
    EXPECT_EQ(r.state, accounts::RecalculationStart::State::Known);
    EXPECT_EQ(r.day, expected) << dateToText(recorded);
  }
}

// The code tables into the backup folder and back with --overwrite: every file byte for byte.
// Without --overwrite neither an existing backup file nor a live table is written over: exit 1,
// each line says skipped, the files as they were.
TEST(BackupCommand, CodeTablesRoundTripAndAreKeptWithoutOverwrite) {
  ToolYard yard;
  {
    DbfTable farmer;
    ASSERT_EQ(farmer.open(yard.codeTable("FARMER"), OpenMode::Exclusive), OpenResult::Opened);
    ASSERT_TRUE(farmer.appendBlank());
    farmer.put(farmer.fieldIndex("CODE"), Value::text("F01"));
    farmer.commit(Durability::Durable);
  }
  const auto original = yard.codeFiles();
  platform::ProcessResult p = yard.tool("backup", "codes");
  ASSERT_EQ(p.exitCode, 0) << p.output;
  for (const auto& [table, bytes] : original) {
    EXPECT_NE(p.output.find(table + ": done"), std::string::npos) << p.output;
    EXPECT_EQ(testsupport::readFile(yard.folders.backup + platform::asciiLower(table) + ".dbf"), bytes) << table;
  }
  // The live tables change after the backup.
  {
    DbfTable farmer;
    ASSERT_EQ(farmer.open(yard.codeTable("FARMER"), OpenMode::Exclusive), OpenResult::Opened);
    farmer.goTo(1);
    farmer.put(farmer.fieldIndex("CODE"), Value::text("F99"));
    farmer.commit(Durability::Durable);
  }
  const auto changed = yard.codeFiles();
  ASSERT_NE(changed, original);
  const auto backups = filesOf(yard.folders.backup);

  p = yard.tool("backup", "codes");
  EXPECT_EQ(p.exitCode, 1) << p.output;
  EXPECT_EQ(count(p.output, ": skipped, the backup file exists"), 5u) << p.output;
  EXPECT_EQ(filesOf(yard.folders.backup), backups);

  p = yard.tool("restore", "codes");
  EXPECT_EQ(p.exitCode, 1) << p.output;
  EXPECT_EQ(count(p.output, ": skipped, the table was kept"), 5u) << p.output;
  EXPECT_EQ(yard.codeFiles(), changed);

  p = yard.tool("restore", "codes", {"--overwrite"});
  EXPECT_EQ(p.exitCode, 0) << p.output;
  EXPECT_EQ(count(p.output, ": done"), 5u) << p.output;
  EXPECT_EQ(yard.codeFiles(), original);
}

// A record set that exists is kept without --overwrite (exit 1, every table skipped, the files
// as they were) and written anew with it.
TEST(BackupCommand, AnExistingRecordSetIsWrittenOverOnlyWithOverwrite) {
  ToolYard yard;
  const std::vector<std::string> january = {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JAN24"};
  ASSERT_EQ(yard.tool("backup", "records", january).exitCode, 0);
  const auto set = filesOf(yard.folders.backup);
  std::vector<std::string> all = january;
  all[3] = "29/02/2024";  // February too: two more records a table
  platform::ProcessResult p = yard.tool("backup", "records", all);
  EXPECT_EQ(p.exitCode, 1) << p.output;
  EXPECT_EQ(count(p.output, ": skipped, the backup file exists (--overwrite writes over it)\n"), 10u) << p.output;
  EXPECT_EQ(filesOf(yard.folders.backup), set);
  all.push_back("--overwrite");
  p = yard.tool("backup", "records", all);
  EXPECT_EQ(p.exitCode, 0) << p.output;
  EXPECT_EQ(count(p.output, ": done, 3 records\n"), 10u) << p.output;
}

// A closing recorded as interrupted leaves the day records unsure: the record backup is refused
// (exit 1, the closing named) and writes nothing.
TEST(BackupCommand, RecordBackupIsRefusedAfterAnInterruptedClosing) {
  ToolYard yard;
  {
    storage::ClosingLock lock(yard.folders.data);
    ASSERT_TRUE(lock.write({"running", kJan1, kJan31, "CLERK", "scale2", "2024-02-01 17:00", 0, {}}));
  }
  const platform::ProcessResult p =
      yard.tool("backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JAN24"});
  EXPECT_EQ(p.exitCode, 1) << p.output;
  EXPECT_NE(p.output.find("CLERK@scale2"), std::string::npos) << p.output;
  EXPECT_TRUE(filesOf(yard.folders.backup).empty());
}

// While another station's backup holds the closing lock, the record backup waits, names that
// backup on stderr, and runs once it ends.
TEST(BackupCommand, RecordBackupWaitsForTheRunUnderWayAndNamesIt) {
  ToolYard yard;
  storage::ClosingLock held(yard.folders.data);
  ASSERT_TRUE(held.acquireRun([](const std::string&) { return false; }));
  ASSERT_TRUE(held.writeBackup(storage::BackupHolder{"CLERK", "scale2", "2024-02-01 17:00"}));
  const std::string command = std::string("'") + YARDSCALE_TOOL + "' backup records --config '" + yard.config +
                              "' --from 01/01/2024 --to 31/01/2024 --set JAN24 2>&1";
  FILE* tool = ::popen(command.c_str(), "r");
  ASSERT_NE(tool, nullptr);
  std::string output;
  char line[1024];
  // Its standard error is unbuffered: the line is there while it waits.
  while (output.find("waiting") == std::string::npos && std::fgets(line, sizeof line, tool)) output += line;
  EXPECT_NE(output.find("waiting for the run under way: สำรองข้อมูลโดย CLERK@scale2 (2024-02-01 17:00)"), std::string::npos)
      << output;
  EXPECT_TRUE(filesOf(yard.folders.backup).empty());
  held.writeBackup(std::nullopt);
  held.releaseAll();
  while (std::fgets(line, sizeof line, tool)) output += line;
  const int status = ::pclose(tool);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(count(output, ": done, 2 records\n"), 10u) << output;
}

// Bad arguments: exit 2, the message names the argument, nothing written anywhere.
TEST(BackupCommand, BadArgumentsAreNamedAndWriteNothing) {
  ToolYard yard;
  const auto records = yard.workingRecords();
  const auto codes = yard.codeFiles();
  struct Case {
    std::string command, what;
    std::vector<std::string> more;
    std::string named;
  };
  const Case cases[] = {
      {"backup", "records", {"--from", "31/02/2024", "--to", "31/03/2024", "--set", "FEB"}, "--from 31/02/2024"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "1/2/2024", "--set", "JAN"}, "--to 1/2/2024"},
      {"backup", "records", {"--from", "02/01/2024", "--to", "01/01/2024", "--set", "JAN"}, "--from 02/01/2024 lies after"},
      {"backup", "records", {"--to", "31/01/2024", "--set", "JAN"}, "--from"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024"}, "--set"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set"}, "--set"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JAN.24"}, "--set JAN.24"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "../X"}, "--set ../X"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "A/B"}, "--set A/B"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "C:X"}, "--set C:X"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "A B"}, "--set A B"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JANUARY1"}, "--set JANUARY1"},
      {"backup", "records", {"--from", "01/01/2024", "--to", "31/01/2024", "--set", "JAN", "--all"}, "--all"},
      {"backup", "codes", {"--from", "01/01/2024"}, "--from"},
      {"backup", "everything", {}, "unknown command everything"},
      {"restore", "records", {}, "--set"},
      {"restore", "records", {"--set", "jan24"}, "--set jan24"},
      {"restore", "records", {"--set", "JAN24", "--overwrite"}, "--overwrite"},
      {"restore", "codes", {"--set", "JAN24"}, "--set"},
  };
  for (const Case& c : cases) {
    const platform::ProcessResult p = yard.tool(c.command, c.what, c.more);
    EXPECT_EQ(p.exitCode, 2) << c.command << " " << c.what << " " << c.named << "\n" << p.output;
    EXPECT_NE(p.output.find(c.named), std::string::npos) << p.output;
  }
  EXPECT_TRUE(filesOf(yard.folders.backup).empty());
  EXPECT_EQ(yard.workingRecords(), records);
  EXPECT_EQ(yard.codeFiles(), codes);
}

// Answering No to the deletion question of one table leaves that table alone; the others lose
// January.
TEST(BackupCommand, NoSkipsOneTableOnly) {
  for (size_t no : {size_t{0}, size_t{6}, size_t{9}}) {
    ToolYard yard;
    InProcess station(yard);
    station.ui.answers.assign(10, true);
    station.ui.answers[no] = false;
    const storage::SetRun run = station.deleteJanuary();
    ASSERT_EQ(run.tables.size(), 10u);
    for (size_t i = 0; i < run.tables.size(); ++i) {
      const storage::SetTable& s = storage::recordSetTables()[i];
      EXPECT_EQ(run.tables[i].state, i == no ? State::Kept : State::Done) << s.table << ", No to " << no;
      EXPECT_EQ(testsupport::rows(yard.dataTable(s.table)).size(), i == no ? 4u : 2u) << s.table << ", No to " << no;
    }
  }
}

// Writing over the code tables asks once a file, each question naming its file: the backup over
// an existing set, and the restore.
TEST(BackupCommand, OneQuestionPerCodeFile) {
  ToolYard yard;
  ASSERT_EQ(yard.tool("backup", "codes").exitCode, 0);
  InProcess station(yard);
  const std::vector<std::pair<const char*, std::function<storage::SetRun()>>> runs = {
      {"backup", [&] { return storage::RecordBackup(station.station.rt, station.station.access(), station.ui).codes(); }},
      {"restore", [&] { return storage::RecordRestore(station.station.rt, station.station.access(), station.ui).codes(); }},
  };
  for (const auto& [name, run] : runs) {
    station.ui.said.clear();
    const storage::SetRun done = run();
    std::vector<std::string> questions;
    for (const auto& said : station.ui.said)
      if (said.kind == "question") questions.push_back(said.text);
    ASSERT_EQ(questions.size(), storage::codeSetFiles().size()) << name;
    for (size_t i = 0; i < questions.size(); ++i)
      EXPECT_NE(questions[i].find(platform::asciiLower(storage::codeSetFiles()[i].table) + ".dbf"), std::string::npos)
          << name << ": " << questions[i];
    for (const storage::TableRun& t : done.tables) EXPECT_EQ(t.state, State::Kept) << name << " " << t.table;
  }
}

}  // namespace
