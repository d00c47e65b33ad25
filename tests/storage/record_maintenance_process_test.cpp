// Backup, deletion and restore among processes and faults: each run stopped at every write of it
// (with and without a power cut) and run again, injected faults of the disk, a backup refused over
// an interrupted closing, bookings and closings of other stations waiting for a backup, weighings
// completed while it runs, and a restore while a screen elsewhere holds a table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "accounts/period_closing.h"
#include "platform/fault_hook.h"
#include "storage/catalogue.h"
#include "support/barrier.h"
#include "support/held_elsewhere.h"
#include "support/maintenance_yard.h"
#include "support/station.h"
#include "support/stop_at.h"
#include "support/transfer_sale.h"
#include "weighing/document_save.h"

namespace {

using namespace xbase;
namespace fs = std::filesystem;
using State = storage::TableRun::State;
using testsupport::kJan1;
using testsupport::kJan31;
using testsupport::makeCodeTables;
using testsupport::makeYard;
using testsupport::rows;
using testsupport::tableFile;
using Station = testsupport::MaintenanceStation;

// Every file under the folder by its path there, with its bytes.
std::map<std::string, std::string> files(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = testsupport::readFile(e.path());
  return out;
}

// Each table file under the folder (relative path) with its records; "absent" for none.
using Tables = std::map<std::string, std::vector<std::string>>;
Tables tables(const std::string& folder) {
  Tables out;
  for (const auto& [name, bytes] : files(folder))
    if (name.ends_with(".dbf")) out[name] = rows(folder + "/" + name);
  return out;
}
const std::vector<std::string> kAbsent = {"absent"};
const std::vector<std::string>& recordsOf(const Tables& t, const std::string& name) {
  const auto it = t.find(name);
  return it == t.end() ? kAbsent : it->second;
}

// What `check` finds under the folder: each table of the catalogue there with its index files,
// each backup file alone.
std::vector<std::string> checkFaults(const std::string& folder) {
  std::vector<std::string> faults;
  for (const auto& [name, bytes] : files(folder)) {
    if (!name.ends_with(".dbf")) continue;
    const storage::TableDef* def = name.find('/') == std::string::npos
                                       ? storage::findTable(platform::asciiUpper(name.substr(0, name.size() - 4)))
                                       : nullptr;
    for (std::string& f : def ? testsupport::tableFaults(folder, *def)
                              : testsupport::fileFaults(folder + "/" + name, {}))
      faults.push_back(std::move(f));
  }
  return faults;
}

// A maintenance run: the folder it starts from and the run.
struct Maintenance {
  const char* name;
  std::function<void(const std::string& folder)> prepare;
  std::function<storage::SetRun(Station&)> go;
};

const Maintenance kRuns[] = {
    {"record backup over an earlier set",
     [](const std::string& f) {
       makeYard(f);
       ASSERT_TRUE(Station(f).backup(kJan1, kJan1 + 9).allDone());  // the earlier set: 5 January alone
     },
     [](Station& s) { return s.backup(kJan1, kJan31); }},
    {"deletion",
     [](const std::string& f) { makeYard(f); },
     [](Station& s) { return s.remove(kJan1, kJan31); }},
    {"record restore",
     [](const std::string& f) {
       makeYard(f);
       Station s(f);
       ASSERT_TRUE(s.backup(kJan1, kJan31).allDone());
       ASSERT_TRUE(s.remove(kJan1, kJan31).allDone());
     },
     [](Station& s) { return s.restore(); }},
    {"code backup over earlier copies",
     [](const std::string& f) {
       makeCodeTables(f, 1);
       ASSERT_TRUE(Station(f).backupCodes().allDone());
       makeCodeTables(f, 3);
     },
     [](Station& s) { return s.backupCodes(); }},
    {"code restore",
     [](const std::string& f) {
       makeCodeTables(f, 3);
       ASSERT_TRUE(Station(f).backupCodes().allDone());
       makeCodeTables(f, 1);
     },
     [](Station& s) { return s.restoreCodes(); }},
};

// The run stopped at its k-th write, for every k up to its last, in a child process: every table
// opens and checks sound, holds its records from before the run or those an uninterrupted run
// leaves, record for record (a backup file: the earlier one or the new one), and a second run
// leaves the files an uninterrupted run leaves.
void stopEverywhere(const Maintenance& r, bool powerCut) {
  SCOPED_TRACE(r.name);
  testsupport::TempDir dir;
  const std::string start = dir.file("start"), reference = dir.file("reference"), run = dir.file("run");
  fs::create_directory(start);
  r.prepare(start);
  const Tables old = tables(start);
  fs::copy(start, reference, fs::copy_options::recursive);
  {
    Station whole(reference);
    ASSERT_TRUE(r.go(whole).allDone());
  }
  const Tables fresh = tables(reference);
  const auto expected = files(reference);
  int interrupted = 0;
  for (uint64_t k = 1; k < 100000; ++k) {
    fs::remove_all(run);
    fs::copy(start, run, fs::copy_options::recursive);
    const int status = testsupport::runChild([&] {
      testsupport::StopAt hook(run, k, powerCut);
      platform::ScopedFaultHook installed(hook);
      Station s(run);
      return r.go(s).allDone() ? 0 : 1;
    });
    if (status == 0) break;
    ASSERT_EQ(status, 9) << "write " << k;
    ++interrupted;
    EXPECT_EQ(checkFaults(run), std::vector<std::string>()) << "write " << k;
    const Tables now = tables(run);
    for (const auto& [name, records] : now)
      EXPECT_TRUE(records == recordsOf(old, name) || records == recordsOf(fresh, name)) << "write " << k << " " << name;
    for (const auto& [name, records] : fresh)
      EXPECT_TRUE(now.count(name) || !old.count(name)) << "write " << k << " " << name << " gone";
    Station again(run);
    const storage::SetRun second = r.go(again);
    for (const auto& t : second.tables) EXPECT_EQ(t.state, State::Done) << "write " << k << " " << t.table << " " << t.fault;
    const auto after = files(run);
    for (const auto& [name, bytes] : after) EXPECT_TRUE(expected.count(name)) << "write " << k << " " << name << " left";
    for (const auto& [name, bytes] : expected)
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << "write " << k << " " << name;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GE(interrupted, 5);  // every run writes five files at least
}

TEST(RecordMaintenanceInterruption, AStoppedRunLeavesEveryTableWholeAndIsRepeated) {
  for (const Maintenance& r : kRuns) stopEverywhere(r, false);
}
TEST(RecordMaintenanceInterruption, APowerCutRunLeavesEveryTableWholeAndIsRepeated) {
  for (const Maintenance& r : kRuns) stopEverywhere(r, true);
}

// Injected faults of the disk while a run writes one table: the run names the file, leaves the
// table (a backup file: the earlier one) as it was and no file of its own behind, and goes on with
// the others.
TEST(RecordMaintenanceFaults, AFailedWriteSyncOrRenameNamesTheFileAndLeavesTheTable) {
  using platform::IoFault;
  using platform::IoOp;
  const Maintenance& backup = kRuns[0];
  const Maintenance& deletion = kRuns[1];
  const Maintenance& restore = kRuns[2];
  const Maintenance& codes = kRuns[4];
  struct Case {
    const Maintenance& run;
    IoOp op;
    const char* pathPart;
    int nth;
    IoFault fault;
    const char* file;   // the table file the fault keeps as it was
    const char* table;  // as the run's lines name it
  } cases[] = {
      {backup, IoOp::Write, "jan243.dbf.", 2, IoFault::NoSpace, "bak/jan243.dbf", "JAN243"},
      {backup, IoOp::Sync, "jan243.dbf.", 1, IoFault::IoError, "bak/jan243.dbf", "JAN243"},
      {backup, IoOp::Rename, "/jan243.dbf", 1, IoFault::IoError, "bak/jan243.dbf", "JAN243"},
      {deletion, IoOp::Write, "wdata3.dbf.rep-", 2, IoFault::NoSpace, "wdata3.dbf", "WDATA3"},
      {deletion, IoOp::Sync, "wdata3.dbf.rep-", 1, IoFault::IoError, "wdata3.dbf", "WDATA3"},
      {deletion, IoOp::Rename, "/wdata3.dbf", 1, IoFault::IoError, "wdata3.dbf", "WDATA3"},
      {restore, IoOp::Write, "wdata3.dbf.rep-", 2, IoFault::NoSpace, "wdata3.dbf", "JAN243"},
      {restore, IoOp::Sync, "wdata3.dbf.rep-", 1, IoFault::IoError, "wdata3.dbf", "JAN243"},
      {restore, IoOp::Rename, "/wdata3.dbf", 1, IoFault::IoError, "wdata3.dbf", "JAN243"},
      {codes, IoOp::Write, "company.dbf.rep-", 2, IoFault::NoSpace, "company.dbf", "COMPANY"},
      {codes, IoOp::Sync, "company.dbf.rep-", 1, IoFault::IoError, "company.dbf", "COMPANY"},
      {codes, IoOp::Rename, "/company.dbf", 1, IoFault::IoError, "company.dbf", "COMPANY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run.name) + ", " + c.pathPart + " op " + std::to_string(static_cast<int>(c.op)));
    testsupport::TempDir dir;
    c.run.prepare(dir.path());
    const auto before = files(dir.path());
    Station s(dir.path());
    s.ui.said.clear();
    storage::SetRun run;
    {
      platform::FailNth hook(c.op, static_cast<uint64_t>(c.nth), c.fault, c.pathPart);
      platform::ScopedFaultHook installed(hook);
      run = c.run.go(s);
      EXPECT_TRUE(hook.fired());
    }
    const std::string name = fs::path(c.file).filename().string();
    for (const auto& t : run.tables) {
      if (t.table != c.table) {
        EXPECT_EQ(t.state, State::Done) << t.table << " " << t.fault;
        continue;
      }
      EXPECT_EQ(t.state, State::Failed);
      EXPECT_NE(t.fault.find(name), std::string::npos) << t.fault;
    }
    std::vector<std::string> messages;
    for (const auto& said : s.ui.said)
      if (said.kind == "message") messages.push_back(said.text);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(name), std::string::npos) << messages[0];
    const auto after = files(dir.path());
    EXPECT_EQ(after.at(c.file), before.at(c.file));
    for (const auto& [file, bytes] : after)
      EXPECT_TRUE(file.find(".tmp") == std::string::npos && file.find(".rep-") == std::string::npos) << file << " left behind";
    EXPECT_EQ(checkFaults(dir.path()), std::vector<std::string>());
  }
}

// A record backup is refused while the closing lock records a closing as interrupted (its day
// records are not whole): told which, nothing written, the record left; once the closing is
// completed the backup runs.
TEST(RecordBackupProcess, RefusedWhileAClosingIsRecordedAsInterrupted) {
  testsupport::TempDir dir;
  makeYard(dir.path());
  const storage::ClosingRecord interrupted{"running", kJan1, kJan31, "KANYA", "office", "2024-02-01 08:00", 6, {}};
  {
    storage::ClosingLock lock(dir.path());
    ASSERT_TRUE(lock.write(interrupted));
  }
  const std::string lockBefore = testsupport::readFile(dir.file("closing.lck"));
  Station s(dir.path());
  const storage::SetRun run = s.backup(kJan1, kJan31);
  EXPECT_NE(run.refused.find(storage::ClosingLock::describe(interrupted)), std::string::npos) << run.refused;
  EXPECT_TRUE(run.tables.empty());
  ASSERT_EQ(s.ui.said.size(), 1u);
  EXPECT_EQ(s.ui.said[0].text, run.refused);
  EXPECT_EQ(testsupport::readFile(dir.file("closing.lck")), lockBefore);
  for (const auto& [file, bytes] : files(dir.path())) EXPECT_FALSE(file.starts_with("bak/")) << file;

  storage::ClosingRecord completed = interrupted;
  completed.state = "completed";
  {
    storage::ClosingLock lock(dir.path());
    ASSERT_TRUE(lock.write(completed));
  }
  EXPECT_TRUE(s.backup(kJan1, kJan31).allDone());
}

const char* const kDocuments = "DTOS(DATE)+TIME+TICKET";
const JulianDay kJan10 = kJan1 + 9;

// A shared yard of every table the bookings and the backup use, the counters at 000001, the
// merchants M01, the buyer M02 and the seller M03 with their day records of 10 January, and
// `sales` transfer sales of 10 January waiting for their second weighing; every index built.
void prepareBookingYard(const testsupport::TempDir& dir, int sales) {
  testsupport::prepareSharedYard(dir, {"COMPANY", "STATUS", "AUDIT", "CONSEC", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5",
                                       "WDATA6", "MONEY1", "MONEY2", "STOCK"});
  testsupport::addSaleMerchants(dir, {kJan10});
  for (int i = 1; i <= sales; ++i)
    testsupport::addWaitingSale(dir, "00000" + std::to_string(i), "T " + std::to_string(i), kJan10);
  testsupport::Station indexes(dir);
  for (const char* t : {"WDATA3", "MONEY1"}) ASSERT_TRUE(indexes.open(t, t == std::string("MONEY1") ? kDocuments : "STAT+TRUCK"));
}

// Runs hooked when the backup first writes into the backup folder (it holds the closing lock
// then).
class AtFirstBackupWrite : public platform::FaultHook {
 public:
  explicit AtFirstBackupWrite(std::function<void()> then) : then_(std::move(then)) {}
  platform::IoFault check(platform::IoOp op, const std::string& path) override {
    if (op == platform::IoOp::Write && path.find("/bak/") != std::string::npos && then_) std::exchange(then_, {})();
    return platform::IoFault::None;
  }

 private:
  std::function<void()> then_;
};

// A deposit and a closing on other stations while a record backup runs: both wait, told whose
// backup runs, and go on once it is done; the deposit is not in the set.
TEST(RecordBackupProcess, BookingsAndClosingsElsewhereWaitForTheBackup) {
  testsupport::TempDir dir;
  prepareBookingYard(dir, 0);
  testsupport::Barrier started(2);
  testsupport::Pipe told;  // per station: 'w' waited and told the backup, 'x' told something else, 's' never waited
  const storage::BackupHolder holder{"ADMIN", "host", "now"};
  const std::string named = storage::ClosingLock::describe(holder);
  std::string heard;
  storage::SetRun backup;
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(
      2,
      [&](int station) {
        testsupport::Station st(dir);
        storage::ClosingLock lock(dir.path());
        bool waited = false;
        const storage::ClosingWait wait = [&](const std::string& who) {
          if (!std::exchange(waited, true)) told.send(who == named ? 'w' : 'x');
          return true;
        };
        if (station == 0 && !st.open("MONEY1", kDocuments)) return 10;
        started.wait()();
        bool done = false;
        if (station == 0) {
          st.booking.closing = &lock;
          st.booking.closingWait = wait;
          for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
                   {"CTICKET", Value::text("000001")}, {"CCOMPANY", Value::text("M01")}, {"CREMARK1", Value::text("")},
                   {"CREMARK2", Value::text("")}, {"CDATE", Value::date(kJan10)}, {"CTIME", Value::text("10:00")},
                   {"CAMOUNT", Value::number(500)}})
            st.rt.vars().assign(name, value);
          done = weighing::saveDocument(st.save, 7, true) == weighing::SaveResult::Saved;
        } else {
          accounts::ClosingContext c{st.rt, st.access, st.ui, lock, [](JulianDay) { return true; }, {}, wait,
                                     "KANYA", "office"};
          done = accounts::CALCLOOP(c, kJan1, kJan1 + 1).done;
        }
        if (!waited) told.send('s');
        return done ? 0 : 1;
      },
      [&] {
        Station s(dir.path());
        s.holder = holder;
        AtFirstBackupWrite hook([&] {
          started.release();
          heard += told.receive();
          heard += told.receive();
        });
        platform::ScopedFaultHook installed(hook);
        backup = s.backup(kJan1, kJan31);
      });
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  EXPECT_EQ(heard, "ww");
  EXPECT_TRUE(backup.allDone()) << backup.refused;
  const std::string moneySet = dir.file("bak/jan247.dbf");  // MONEY1 of the set
  EXPECT_TRUE(rows(moneySet).empty());
  EXPECT_EQ(rows(tableFile(dir.path(), "MONEY1")).size(), 1u);
}

// M_TRN of each day record of the table at path, by DTOS(DATE)+CODE.
std::map<std::string, double> transfers(const std::string& path) {
  std::map<std::string, double> out;
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(path, OpenMode::Shared);
  for (uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    out[dtos(a.get("DATE").asDate()) + a.get("CODE").asText()] = a.get("M_TRN").asNumber();
  }
  a.close();
  return out;
}

// Transfer sales weighed out on two other stations while a record backup runs: in the set a sale
// is complete together with its amount in both merchants' day records, or it is waiting there and
// neither day record holds it.
TEST(RecordBackupProcess, WeighingsCompletedDuringABackupAreInTheSetWithTheirDayRecordsOrNotAtAll) {
  constexpr int kStations = 2, kEach = 4;
  testsupport::TempDir dir;
  prepareBookingYard(dir, kStations * kEach);
  testsupport::Barrier started(kStations);
  storage::SetRun backup;
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(
      kStations,
      [&](int station) {
        testsupport::Station st(dir);
        storage::ClosingLock lock(dir.path());
        st.booking.closing = &lock;
        st.booking.closingWait = [](const std::string&) { return true; };
        if (!st.open("WDATA3")) return 10;
        started.wait()();
        int failures = 0;
        for (int i = station + 1; i <= kStations * kEach; i += kStations)
          failures += testsupport::weighOutSale(st, static_cast<uint32_t>(i), "00000" + std::to_string(i),
                                                "T " + std::to_string(i), kJan10, kJan10) != weighing::SaveResult::Saved;
        return failures;
      },
      [&] {
        Station s(dir.path());
        s.wait = [](const std::string&) { return true; };
        started.release();
        backup = s.backup(kJan1, kJan31);
      });
  EXPECT_EQ(statuses, std::vector<int>(kStations, 0));
  ASSERT_TRUE(backup.allDone()) << backup.refused;
  std::string buyer = dtos(kJan10) + "M02", seller = dtos(kJan10) + "M03";
  buyer.resize(18, ' ');
  seller.resize(18, ' ');
  int complete = 0;
  for (const std::string& r : rows(dir.file("bak/jan243.dbf"))) complete += r[1] == '2';  // STAT, the first field
  const auto days = transfers(dir.file("bak/jan240.dbf"));
  EXPECT_EQ(days.at(seller), 50000.0 * complete);
  EXPECT_EQ(days.at(buyer), -50000.0 * complete);
  const auto live = transfers(tableFile(dir.path(), "STATUS"));
  EXPECT_EQ(live.at(seller), 50000.0 * kStations * kEach);
}

// A restore while a screen of another station holds one live table open: that table named,
// nothing restored, no table touched, the recalculation start left.
TEST(RecordRestoreProcess, RestoreWhileAScreenElsewhereHoldsATableRestoresNothing) {
  for (const char* held : {"WDATA1", "STATUS"}) {
    SCOPED_TRACE(held);
    testsupport::TempDir dir;
    kRuns[2].prepare(dir.path());
    const auto before = files(dir.path());
    std::optional<Station> screen;
    const int status = testsupport::whileHeldElsewhere(
        [&] {
          screen.emplace(dir.path());
          const storage::TableDef* t = storage::findTable(held);
          return screen->station.access().OPEN(".\\", held, t->indexes.front().expression, false, held,
                                                t->indexes.front().name);
        },
        [&] {
          Station s(dir.path());
          const storage::SetRun run = s.restore();
          EXPECT_NE(run.refused.find(platform::asciiLower(held) + ".dbf"), std::string::npos) << run.refused;
          EXPECT_TRUE(run.tables.empty());
          EXPECT_TRUE(s.lowered.empty());
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(files(dir.path()), before);
  }
}

}  // namespace
