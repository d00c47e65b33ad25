// The merge among stations and across crashes: bookings of the same merchant's days meanwhile
// never make two day records of one key; a second merge waits for the first; a merge that meets
// a closing waits, and cancelled writes nothing; a merge stopped at any write, or cut by a power
// failure, the indexes it builds among them, is completed by the next one, its tables and indexes
// as one uninterrupted merge leaves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/fault_hook.h"
#include "storage/table_check.h"
#include "support/station.h"
#include "support/stop_at.h"
#include "transfer/merge_yard.h"
#include "weighing/document_save.h"

namespace transfer::test {
namespace {

namespace fs = std::filesystem;
using testsupport::Station;
using xbase::Value;

xbase::JulianDay march(int d) { return day(d, 3); }

void prepare(const testsupport::TempDir& dir) {
  testsupport::prepareSharedYard(dir, {"COMPANY", "STATUS", "AUDIT", "CONSEC", "WDATA1", "WDATA2", "WDATA3", "WDATA4",
                                       "WDATA5", "WDATA6", "MONEY1", "MONEY2", "STOCK"});
}

MergeResult mergeOn(Station& st, const std::string& folder, const std::string& spool,
                    storage::ClosingWait closingWait = {}, storage::RunRecord::Wait mergeWait = {}) {
  storage::ClosingLock lock(folder);
  accounts::BookingContext c{st.rt, st.access, st.ui, [](xbase::JulianDay) {}, &lock, std::move(closingWait)};
  return mergeSpool(c, folder, spool, mergeWait);
}

// M01's day records of March 1..days.
std::vector<FrameRecord> dayRecords(int days) {
  std::vector<FrameRecord> out;
  for (int d = 1; d <= days; ++d) {
    FrameRecord r = sampleDayRecord();
    r.set("CODE", Value::text("M01"));
    r.set("DATE", Value::date(march(d)));
    out.push_back(r);
  }
  return out;
}

// What verifying each table's index files that exist against the table finds.
std::vector<std::string> indexFaults(const std::string& folder) {
  std::vector<std::string> faults;
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    const storage::TableDef* def = storage::findTable(frameLayout(kind)->table);
    xbase::Workspace w;
    platform::SystemClock clock;
    xbase::Runtime rt(w, clock);
    xbase::WorkArea& a = w.area(1);
    a.use(folder + "/" + platform::asciiLower(def->name) + ".dbf", xbase::OpenMode::Shared);
    std::vector<std::string> files;
    for (const storage::IndexDef& i : def->indexes)
      if (platform::isFile(folder + "/" + platform::asciiLower(i.name) + ".ntx"))
        files.push_back(folder + "/" + platform::asciiLower(i.name) + ".ntx");
    const storage::TableVerdict verdict = storage::verifyTable(a, files);
    for (const auto& index : verdict.indexes)
      for (const std::string& f : index.faults) faults.push_back(index.path + ": " + f);
  }
  return faults;
}

TEST(MergeProcesses, BookingsOfTheSameMerchantsDaysMeanwhileMakeOneDayRecordAKey) {
  constexpr int kDays = 20, kStations = 2;
  testsupport::TempDir dir, spoolDir;
  prepare(dir);
  const std::string spool = writeSpool(spoolDir.file("pull.spl"), dayRecords(kDays));
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(kStations + 1, [&](int s) {
    Station st(dir);
    if (s == kStations) return mergeOn(st, dir.path(), spool).outcome == MergeResult::Outcome::Merged ? 0 : 1;
    if (!st.open("MONEY1", "DTOS(DATE)+TIME+TICKET")) return 100;
    storage::ClosingLock lock(dir.path());
    st.booking.closing = &lock;
    int failures = 0;
    for (int d = 1; d <= kDays; ++d) {
      for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
               {"CTICKET", Value::text("000001")}, {"CCOMPANY", Value::text("M01")}, {"CREMARK1", Value::text("")},
               {"CREMARK2", Value::text("")}, {"CDATE", Value::date(march(d))}, {"CTIME", Value::text("10:00")},
               {"CAMOUNT", Value::number(100)}})
        st.rt.vars().assign(name, value);
      failures += weighing::saveDocument(st.save, 7, true) != weighing::SaveResult::Saved;
    }
    return failures;
  });
  EXPECT_EQ(statuses, std::vector<int>(kStations + 1, 0));
  xbase::Workspace w;
  xbase::WorkArea& a = w.area(1);
  a.use(dir.file("status.dbf"), xbase::OpenMode::Shared);
  std::set<std::string> keys;
  for (uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    if (a.deleted()) continue;
    EXPECT_TRUE(keys.insert(xbase::dtos(a.get("DATE").asDate()) + a.get("CODE").asText()).second)
        << "two day records of " << xbase::dtos(a.get("DATE").asDate());
  }
  EXPECT_EQ(keys.size(), static_cast<size_t>(kDays));
  EXPECT_EQ(indexFaults(dir.path()), std::vector<std::string>());
}

// A merge in a child that meets a lock the parent holds: it says so on the pipe when it first
// waits, and the parent then checks that nothing was written and either releases the lock or lets
// the child give up. Returns the child's exit status: 0 when the outcome was the expected one.
TEST(MergeProcesses, ASecondMergeOrAClosingIsWaitedForAndCancelWritesNothing) {
  enum class Held { Merge, Closing };
  struct Case {
    const char* name;
    Held held;
    bool cancel;
    MergeResult::Outcome outcome;
  };
  const Case cases[] = {
      {"second merge waits", Held::Merge, false, MergeResult::Outcome::Merged},
      {"second merge cancelled", Held::Merge, true, MergeResult::Outcome::Cancelled},
      {"closing waited for", Held::Closing, false, MergeResult::Outcome::Merged},
      {"closing met, cancelled", Held::Closing, true, MergeResult::Outcome::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir, spoolDir;
    prepare(dir);
    const std::string spool = writeSpool(spoolDir.file("pull.spl"), dayRecords(3));
    const auto before = tableRows(dir.path());
    storage::RunRecord run(dir.path(), "merge");
    storage::ClosingLock closing(dir.path());
    if (c.held == Held::Merge) ASSERT_TRUE(run.acquire({}));
    else ASSERT_TRUE(closing.acquireRun({}) && closing.acquireBookings({}));
    testsupport::Pipe waiting;
    const std::vector<int> statuses = testsupport::runChildrenAtOnce(1, [&](int) {
      Station st(dir);
      auto wait = [&, told = false](const std::string&) mutable {
        if (!std::exchange(told, true)) waiting.send('w');
        return !c.cancel;
      };
      const MergeResult r = c.held == Held::Merge ? mergeOn(st, dir.path(), spool, {}, wait)
                                                  : mergeOn(st, dir.path(), spool, wait, {});
      return r.outcome == c.outcome ? 0 : 1;
    }, [&] {
      EXPECT_EQ(waiting.receive(), 'w');
      EXPECT_EQ(tableRows(dir.path()), before);
      run.release();
      closing.releaseAll();
    });
    EXPECT_EQ(statuses, std::vector<int>{0});
    const auto after = tableRows(dir.path());
    if (c.cancel) EXPECT_EQ(after, before);
    else EXPECT_EQ(after.at(10).size(), 3u);
  }
}

// Records of every kind: some new, one changing a client's record, one recalling a marked one.
std::vector<FrameRecord> yardRecords() {
  std::vector<FrameRecord> out;
  for (int kind = 1; kind <= 6; ++kind)
    if (kind % 2 == 0) {
      FrameRecord r = sampleWeighing(kind);
      r.set("TICKET", Value::text("000001"));
      r.set("COMPANY", Value::text("M01"));
      out.push_back(r);
    }
  out.push_back(sampleDocument(7));
  for (const FrameRecord& r : dayRecords(2)) out.push_back(r);
  return out;
}

void copyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::copy(from, to);
}

// How a merge is interrupted, at each of its writes in turn, and what the client lacks before it.
struct Interruption {
  const char* name;
  bool powerCut;                            // else the process only stops
  std::vector<const char*> missingIndexes;  // removed first, so the merge builds them
};

void interruptEverywhere(const Interruption& how) {
  SCOPED_TRACE(how.name);
  const bool powerCut = how.powerCut;
  testsupport::TempDir start, reference, run, spoolDir;
  prepare(start);
  {
    // The client's indexes exist (the merge under test appends into indexed tables); it holds a
    // record the pull changes, one marked, and one of another ticket of each kind. The change
    // moves the changed record in every index but the one it is found by (truck, status, day and
    // time weighed out), so each of them must follow the rewrite.
    Station st(start);
    FrameRecord old = sampleWeighing(2);
    old.set("TICKET", Value::text("000001"));
    old.set("COMPANY", Value::text("M01"));
    old.set("WIN", Value::number(1));
    old.set("STAT", Value::text("1"));
    old.set("TRUCK", Value::text("70-0001"));
    old.set("DAYOUT", Value::date(day(20)));
    old.set("TMOUT", Value::text("06:00"));
    FrameRecord marked = dayRecords(1).front();
    marked.set("M_IN", Value::number(3));
    std::vector<FrameRecord> held{old, marked};
    for (int kind = kFirstKind; kind < kLastKind; ++kind) {
      FrameRecord other = kind <= 6 ? sampleWeighing(kind) : sampleDocument(kind);
      other.set("TICKET", Value::text("000009"));
      held.push_back(other);
    }
    ASSERT_EQ(mergeOn(st, start.path(), writeSpool(spoolDir.file("old.spl"), held)).outcome,
              MergeResult::Outcome::Merged);
    xbase::Workspace w;
    xbase::WorkArea& a = w.area(1);
    a.use(start.file("status.dbf"), xbase::OpenMode::Shared);
    a.goTo(1);
    ASSERT_TRUE(a.lockRecord());
    a.setDeleted(true);
    a.commit(xbase::Durability::Durable);
  }
  for (const char* index : how.missingIndexes)
    ASSERT_TRUE(fs::remove(start.file(std::string(index) + ".ntx"))) << index;
  const std::string spool = writeSpool(spoolDir.file("pull.spl"), yardRecords());
  copyFolder(start.path(), reference.path());
  {
    Station st(reference);
    ASSERT_EQ(mergeOn(st, reference.path(), spool).outcome, MergeResult::Outcome::Merged);
  }
  const auto expected = tableRows(reference.path());
  ASSERT_TRUE(indexFaults(reference.path()).empty());
  for (const char* index : how.missingIndexes)
    ASSERT_TRUE(fs::exists(reference.file(std::string(index) + ".ntx"))) << index;
  int interrupted = 0;
  for (uint64_t k = 1; k < 100000; ++k) {
    copyFolder(start.path(), run.path());
    const int status = testsupport::runChild([&] {
      testsupport::StopAt hook(run.path(), k, powerCut);
      platform::ScopedFaultHook installed(hook);
      Station st(run);
      return mergeOn(st, run.path(), spool).outcome == MergeResult::Outcome::Merged ? 0 : 1;
    });
    if (status == 0) break;  // k lies past the merge's last write
    ASSERT_EQ(status, 9) << "at write " << k;
    ++interrupted;
    Station next(run);
    const MergeResult r = mergeOn(next, run.path(), spool);
    ASSERT_EQ(r.outcome, MergeResult::Outcome::Merged) << "at write " << k << ": " << r.fault;
    EXPECT_EQ(tableRows(run.path()), expected) << "at write " << k;
    EXPECT_EQ(indexFaults(run.path()), std::vector<std::string>()) << "at write " << k;
    for (const char* index : how.missingIndexes)
      EXPECT_TRUE(fs::exists(run.file(std::string(index) + ".ntx"))) << index << " at write " << k;
  }
  EXPECT_GT(interrupted, 10);
}

TEST(MergeInterruption, AStoppedMergeIsCompletedByTheNext) { interruptEverywhere({"stopped", false, {}}); }
TEST(MergeInterruption, AMergeCutByAPowerFailureIsCompletedByTheNext) { interruptEverywhere({"power cut", true, {}}); }
// The merge builds the indexes it finds missing (a date index, another, the day records' only
// one) before it writes; an interruption while it builds them leaves them to the next merge.
TEST(MergeInterruption, AMergeInterruptedWhileItBuildsMissingIndexesIsCompletedByTheNext) {
  for (const bool powerCut : {false, true})
    interruptEverywhere({powerCut ? "power cut" : "stopped", powerCut, {"wdata42", "wdata23", "status"}});
}

}  // namespace
}  // namespace transfer::test
