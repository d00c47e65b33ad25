// File maintenance over a small yard in one folder: what each group touches, marked records gone,
// missing indexes made, a table held by another process left alone, Cancel, injected I/O faults,
// and the run stopped at every write of it (with and without a power cut) and run again.
#include "storage/index_rebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/workstation.h"
#include "common/thai_text.h"
#include "platform/fault_hook.h"
#include "platform/file.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/table_check.h"
#include "support/held_elsewhere.h"
#include "support/maintenance_yard.h"
#include "support/scripted_operator.h"
#include "support/stop_at.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
namespace fs = std::filesystem;

using testsupport::indexFile;
using testsupport::tableFile;

// A station over one folder that holds every table (CDRV1 = CDRV2 = ".\").
struct Station {
  static platform::PathMap folderOf(const std::string& folder) {
    platform::PathMap p;
    p.workDir = folder;
    return p;
  }
  explicit Station(const std::string& folder) : station(clock, ui, sound, folderOf(folder)) {
    station.declareDefaults({"CDRV1", "CDRV2", "CUSER"});
  }
  std::vector<storage::RebuildResult> rebuild(const storage::RebuildGroups& groups) {
    storage::IndexRebuild run(station.rt, station.access(), ui, sound,
                              [this](const std::string& s) { status.push_back(s); });
    return run.FGINDEX2(groups);
  }
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  app::Workstation station;
  std::vector<std::string> status;
};

constexpr storage::RebuildGroups kAll = {true, true, true, true};

// Every table of the catalogue with a few records, some marked, and every index built.
void makeYard(const std::string& folder) {
  Workspace ws;
  platform::SystemClock clock;
  Runtime rt(ws, clock);
  for (const storage::TableDef& t : storage::catalogue()) DbfTable::create(tableFile(folder, t.name), t.fields);
  auto fill = [&](const char* table, int count, std::vector<int> marked,
                  const std::function<void(WorkArea&, int)>& put) {
    WorkArea& a = ws.area(1);
    a.use(tableFile(folder, table), OpenMode::Exclusive);
    for (int i = 1; i <= count; ++i) {
      a.append();
      put(a, i);
      if (std::find(marked.begin(), marked.end(), i) != marked.end()) a.setDeleted(true);
    }
    a.close();
  };
  auto ticket = [](int i) { return Value::text("00000" + std::to_string(i)); };
  for (const char* w : {"WDATA1", "WDATA2", "WDATA3"})
    fill(w, 4, std::string(w) == "WDATA1" ? std::vector<int>{2} : std::vector<int>{}, [&](WorkArea& a, int i) {
      a.put("STAT", Value::text(i % 2 ? "2" : "1"));
      a.put("TICKET", ticket(i));
      a.put("TRUCK", Value::text("TRUCK " + std::to_string(5 - i)));
      a.put("DAYIN", Value::date(julianFromYmd(2024, 1, i)));
      a.put("TMIN", Value::text("08:0" + std::to_string(i)));
      a.put("WIN", Value::number(10000 + i));
    });
  for (const char* m : {"MONEY1", "MONEY2", "STOCK"})
    fill(m, 3, std::string(m) == "MONEY1" ? std::vector<int>{1, 3} : std::vector<int>{}, [&](WorkArea& a, int i) {
      a.put("TICKET", ticket(i));
      a.put("DATE", Value::date(julianFromYmd(2024, 1, 4 - i)));
      a.put("AMOUNT", Value::number(100 * i, 14, 2));
    });
  fill("STATUS", 3, {}, [&](WorkArea& a, int i) {
    a.put("DATE", Value::date(julianFromYmd(2024, 1, i)));
    a.put("CODE", Value::text("M0" + std::to_string(i)));
  });
  fill("AUDIT", 2, {2}, [&](WorkArea& a, int i) {
    a.put("DATE", Value::date(julianFromYmd(2024, 1, i)));
    a.put("TIME", Value::text("09:00:00"));
  });
  fill("COMPANY", 3, {3}, [&](WorkArea& a, int i) { a.put("CODE", Value::text("M0" + std::to_string(4 - i))); });
  fill("FARMER", 2, {}, [&](WorkArea& a, int i) { a.put("CODE", Value::text("F0" + std::to_string(i))); });
  for (const storage::TableDef& t : storage::catalogue()) {
    WorkArea& a = ws.area(1);
    a.use(tableFile(folder, t.name), OpenMode::Exclusive);
    for (const storage::IndexDef& ix : t.indexes) a.createIndex(indexFile(folder, ix.name), ix.expression);
    a.close();
  }
}

using testsupport::rows;
std::vector<std::string> unmarked(std::vector<std::string> records) {
  std::erase_if(records, [](const std::string& r) { return r[0] == '*'; });
  return records;
}

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> files(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().filename().string()] = testsupport::readFile(e.path());
  return out;
}

// The faults `check` would find: each table's records and the index files there beside it.
std::vector<std::string> checkFaults(const std::string& folder) {
  std::vector<std::string> faults;
  for (const storage::TableDef& t : storage::catalogue())
    for (std::string& f : testsupport::tableFaults(folder, t)) faults.push_back(std::move(f));
  return faults;
}

std::vector<std::string> transactionFiles(const std::map<std::string, std::string>& all) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : all)
    for (const storage::TableDef& t : storage::catalogue())
      if (t.folderGlobal == "CDRV2" && name.starts_with(platform::asciiLower(t.name))) out.push_back(name + bytes);
  return out;
}

// What each choice of groups does to the files: the tables of the groups ticked lose their marked
// records and get every index anew (a missing one made), the others stay byte for byte.
TEST(IndexRebuild, EachGroupTouchesItsTablesOnly) {
  struct Case {
    const char* name;
    storage::RebuildGroups groups;
    std::vector<const char*> touched;  // tables the run reports done
  } cases[] = {
      {"code tables alone", {false, false, false, true}, {"FARMER", "COMPANY", "PRODUCT", "EMPLOYEE", "REPLIST"}},
      {"weighings alone", {true, false, false, false}, {"WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6"}},
      {"deposits and the work log", {false, true, true, false}, {"MONEY1", "MONEY2", "STOCK", "AUDIT", "STATUS"}},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    makeYard(dir.path());
    fs::remove(indexFile(dir.path(), "WDATA12"));
    fs::remove(indexFile(dir.path(), "COMPANY"));
    const auto before = files(dir.path());
    std::map<std::string, std::vector<std::string>> recordsBefore;
    for (const storage::TableDef& t : storage::catalogue()) recordsBefore[t.name] = rows(tableFile(dir.path(), t.name));
    Station s(dir.path());
    const auto results = s.rebuild(c.groups);
    ASSERT_EQ(results.size(), 16u) << c.name;
    std::vector<std::string> done;
    for (const auto& r : results) {
      if (r.state == storage::RebuildResult::State::Done) done.push_back(r.table);
      else EXPECT_EQ(r.state, storage::RebuildResult::State::NotSelected) << c.name << " " << r.table;
    }
    EXPECT_EQ(done, std::vector<std::string>(c.touched.begin(), c.touched.end())) << c.name;
    EXPECT_TRUE(s.ui.said.empty()) << c.name << ": " << (s.ui.said.empty() ? "" : s.ui.said[0].text);
    const std::vector<std::pair<int, int>> tones(c.touched.size(), {800, 100});
    EXPECT_EQ(s.sound.tones, tones) << c.name;
    ASSERT_FALSE(s.status.empty());
    EXPECT_EQ(s.status.front(), common::thai("แฟ้ม ") + c.touched.front());
    const auto after = files(dir.path());
    for (const storage::TableDef& t : storage::catalogue()) {
      const bool ticked = std::find_if(c.touched.begin(), c.touched.end(), [&](const char* n) { return t.name == n; }) !=
                          c.touched.end();
      const std::vector<std::string> now = rows(tableFile(dir.path(), t.name));
      EXPECT_EQ(now, ticked ? unmarked(recordsBefore[t.name]) : recordsBefore[t.name]) << c.name << " " << t.name;
      for (const storage::IndexDef& ix : t.indexes) {
        const std::string name = platform::asciiLower(ix.name) + ".ntx";
        if (ticked) EXPECT_TRUE(after.count(name)) << c.name << " " << name;
        else EXPECT_EQ(after.count(name) ? after.at(name) : "none", before.count(name) ? before.at(name) : "none")
            << c.name << " " << name;
      }
      if (!ticked) EXPECT_EQ(after.at(platform::asciiLower(t.name) + ".dbf"), before.at(platform::asciiLower(t.name) + ".dbf"))
          << c.name << " " << t.name;
    }
    if (!c.groups[0] && !c.groups[1] && !c.groups[2]) EXPECT_EQ(transactionFiles(after), transactionFiles(before));
    EXPECT_EQ(checkFaults(dir.path()), std::vector<std::string>()) << c.name;
    EXPECT_EQ(after.size(), before.size() + (c.groups[0] ? 1 : 0) + (c.groups[3] ? 1 : 0)) << c.name << ": leftovers";
  }
}

// A table missing and a table another process holds: each told once with the maintenance title,
// its files as they were; the run goes on with the others. A Cancel stops the run after the table
// under way.
TEST(IndexRebuild, MissingHeldAndCancelledTablesStayAsTheyWere) {
  testsupport::TempDir dir;
  makeYard(dir.path());
  fs::remove(tableFile(dir.path(), "WDATA6"));
  const auto before = files(dir.path());
  const int status = testsupport::whileHeldElsewhere(
      tableFile(dir.path(), "WDATA1"),
      [&] {
        Station s(dir.path());
        s.ui.cancelAfterProgress = 9;  // the operator cancels while STOCK, the ninth table, is under way
        const auto results = s.rebuild(kAll);
        using State = storage::RebuildResult::State;
        std::map<std::string, State> state;
        for (const auto& r : results) state[r.table] = r.state;
        EXPECT_EQ(state["WDATA1"], State::InUse);
        EXPECT_EQ(state["WDATA6"], State::Missing);
        EXPECT_EQ(state["WDATA2"], State::Done);
        EXPECT_EQ(state["STOCK"], State::Done);
        EXPECT_EQ(state["AUDIT"], State::Cancelled);
        EXPECT_EQ(state["REPLIST"], State::Cancelled);
        const std::string title = common::thai("ส่วนบำรุงรักษาแฟ้มข้อมูล");
        ASSERT_EQ(s.ui.said.size(), 2u);
        EXPECT_EQ(s.ui.said[0].text, "WDATA1" + common::thai("ถูกใช้งานอยู่"));
        EXPECT_EQ(s.ui.said[0].title, title);
        EXPECT_EQ(s.ui.said[1].text, common::thai("ไม่พบแฟ้ม") + "WDATA6");
        EXPECT_EQ(s.ui.said[1].title, title);
      });
  ASSERT_EQ(status, 0);
  const auto after = files(dir.path());
  for (const char* same : {"wdata1.dbf", "wdata1.ntx", "wdata12.ntx", "wdata13.ntx", "audit.dbf", "audit.ntx",
                           "company.dbf", "company.ntx"})
    EXPECT_EQ(after.at(same), before.at(same)) << same;
  EXPECT_FALSE(after.count("wdata6.dbf"));
  EXPECT_EQ(rows(tableFile(dir.path(), "MONEY1")).size(), 1u);
}

// Injected faults on the way: the run names the file and the fault, leaves the table's records as
// they were (or, once the new table is in place, the new ones with an index to be made), leaves
// no file of its own behind, and the next run completes the work.
TEST(IndexRebuild, AnInjectedFaultNamesTheFileAndLeavesTheTable) {
  struct Case {
    const char* name;
    platform::IoOp op;
    const char* pathPart;
    int nth;
    platform::IoFault fault;
    bool replaced;  // the new table was in place before the fault
  } cases[] = {
      {"disk full writing the new table", platform::IoOp::Write, "wdata1.dbf.rep-", 2, platform::IoFault::NoSpace, false},
      {"short write of the new table", platform::IoOp::Write, "wdata1.dbf.rep-", 2, platform::IoFault::ShortWrite, false},
      {"sync of the new table fails", platform::IoOp::Sync, "wdata1.dbf.rep-", 2, platform::IoFault::IoError, false},
      {"disk full building an index", platform::IoOp::Write, "wdata13.ntx.rep-", 1, platform::IoFault::NoSpace, false},
      {"built index not put beside", platform::IoOp::Rename, "/wdata13.ntx", 1, platform::IoFault::IoError, false},
      {"rename of the table fails", platform::IoOp::Rename, "/wdata1.dbf", 1, platform::IoFault::IoError, false},
      {"removal of an old index fails", platform::IoOp::Remove, "/wdata12.ntx", 1, platform::IoFault::IoError, false},
      {"rename of an index into place fails", platform::IoOp::Rename, "/wdata13.ntx", 2, platform::IoFault::IoError, true},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    makeYard(dir.path());
    const std::vector<std::string> old = rows(tableFile(dir.path(), "WDATA1"));
    const auto before = files(dir.path());
    Station s(dir.path());
    {
      platform::FailNth hook(c.op, static_cast<uint64_t>(c.nth), c.fault, c.pathPart);
      platform::ScopedFaultHook installed(hook);
      const auto results = s.rebuild({true, false, false, false});
      EXPECT_TRUE(hook.fired()) << c.name;
      ASSERT_EQ(results[0].state, storage::RebuildResult::State::Failed) << c.name;
      EXPECT_NE(results[0].fault.find("wdata1"), std::string::npos) << c.name << ": " << results[0].fault;
      EXPECT_EQ(results[1].state, storage::RebuildResult::State::Done) << c.name;
    }
    ASSERT_EQ(s.ui.said.size(), 1u) << c.name;
    EXPECT_NE(s.ui.said[0].text.find("wdata1"), std::string::npos) << c.name << ": " << s.ui.said[0].text;
    EXPECT_EQ(s.ui.said[0].title, common::thai("ส่วนบำรุงรักษาแฟ้มข้อมูล")) << c.name;
    EXPECT_EQ(rows(tableFile(dir.path(), "WDATA1")), c.replaced ? unmarked(old) : old) << c.name;
    if (!c.replaced) EXPECT_EQ(files(dir.path()).at("wdata1.dbf"), before.at("wdata1.dbf")) << c.name;
    EXPECT_EQ(checkFaults(dir.path()), std::vector<std::string>()) << c.name;
    for (const auto& [name, bytes] : files(dir.path()))
      EXPECT_EQ(name.find(".rep-"), std::string::npos) << c.name << ": " << name << " left behind";
    Station again(dir.path());
    EXPECT_EQ(again.rebuild({true, false, false, false})[0].state, storage::RebuildResult::State::Done) << c.name;
    EXPECT_EQ(rows(tableFile(dir.path(), "WDATA1")), unmarked(old)) << c.name;
    EXPECT_EQ(files(dir.path()).size(), before.size()) << c.name;
  }
}

// The rebuild of every group stopped at its k-th write, for every k up to its last, in a child
// process: every table opens and checks sound, holds its old records or the new ones record for
// record, and a second run leaves the files an uninterrupted run leaves.
void stopEverywhere(bool powerCut) {
  testsupport::TempDir dir;
  const std::string start = dir.file("start"), reference = dir.file("reference"), run = dir.file("run");
  fs::create_directory(start);
  makeYard(start);
  std::map<std::string, std::vector<std::string>> old;
  for (const storage::TableDef& t : storage::catalogue()) old[t.name] = rows(tableFile(start, t.name));
  fs::copy(start, reference);
  Station(reference).rebuild(kAll);
  const auto expected = files(reference);
  int interrupted = 0;
  for (uint64_t k = 1; k < 100000; ++k) {
    fs::remove_all(run);
    fs::copy(start, run);
    const int status = testsupport::runChild([&] {
      testsupport::StopAt hook(run, k, powerCut);
      platform::ScopedFaultHook installed(hook);
      Station s(run);
      for (const auto& r : s.rebuild(kAll))
        if (r.state != storage::RebuildResult::State::Done && r.state != storage::RebuildResult::State::NotSelected)
          return 1;
      return 0;
    });
    if (status == 0) break;
    ASSERT_EQ(status, 9) << "write " << k;
    ++interrupted;
    EXPECT_EQ(checkFaults(run), std::vector<std::string>()) << "write " << k;
    for (const storage::TableDef& t : storage::catalogue()) {
      const std::vector<std::string> now = rows(tableFile(run, t.name));
      EXPECT_TRUE(now == old[t.name] || now == unmarked(old[t.name])) << "write " << k << " " << t.name;
    }
    Station again(run);
    for (const auto& r : again.rebuild(kAll)) EXPECT_EQ(r.state, storage::RebuildResult::State::Done) << r.table;
    const auto after = files(run);
    EXPECT_EQ(after.size(), expected.size()) << "write " << k;
    for (const auto& [name, bytes] : expected)
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << "write " << k << " " << name;
  }
  EXPECT_GT(interrupted, 30);
}

TEST(IndexRebuildInterruption, AStoppedRunLeavesEveryTableWholeAndIsRepeated) { stopEverywhere(false); }
TEST(IndexRebuildInterruption, APowerCutRunLeavesEveryTableWholeAndIsRepeated) { stopEverywhere(true); }

}  // namespace
