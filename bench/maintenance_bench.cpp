// File maintenance on a yard holding a year (bench_year.h): the index rebuild of all groups with
// 1% of the weighings, documents and day records marked, beside a byte copy of the same files
// (the two to be compared as a ratio); the backup of January's working records into a set, their
// deletion and their restore from that set; and the resident high-water mark of each (the mark
// lowered first where the system allows).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_year.h"
#include "platform/file.h"
#include "resident_memory.h"
#include "storage/closing_lock.h"
#include "storage/index_rebuild.h"
#include "storage/record_backup.h"
#include "storage/record_deletion.h"
#include "storage/record_restore.h"

namespace {

using benchyard::peakResidentMb;
using benchyard::resetPeakResident;

// The year, with a backup folder (CDRV3).
benchyard::YearYard& yard() {
  static benchyard::YearYard y;
  static const bool withBackups = [] {
    y.station.declareDefaults({"CDRV3"});
    y.rt.vars().assign("CDRV3", xbase::Value::text("bak\\"));
    std::filesystem::create_directory(y.dir + "/bak");
    return true;
  }();
  (void)withBackups;
  return y;
}

// An operator who answers Yes to every question (replace the set's files, delete each table's
// records).
class ConsentingOperator : public common::SilentOperator {
 public:
  bool askYesNo(const std::string&, const std::string&, bool) override { return true; }
};

// The tables and index files of the year.
std::vector<std::filesystem::path> yearFiles(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".dbf" || ext == ".ntx") out.push_back(e.path());
  }
  return out;
}

// The peak resident memory of the benchmark from here on, as a counter when it ends.
class ResidentMark {
 public:
  ResidentMark() : reset_(resetPeakResident()) {}
  // Where the mark could not be lowered it is the process's since it began (the year's
  // generation included), and mark_kept says so.
  void report(benchmark::State& state) const {
    state.counters["resident_MB"] = peakResidentMb();
    if (!reset_) state.counters["mark_kept"] = 1;
  }

 private:
  bool reset_;
};

void tableResults(benchmark::State& state, const storage::SetRun& run) {
  if (!run.refused.empty()) state.SkipWithError(run.refused.c_str());
  uint32_t records = 0;
  for (const storage::TableRun& t : run.tables) {
    if (t.state != storage::TableRun::State::Done && t.state != storage::TableRun::State::Missing)
      state.SkipWithError((t.table + ": " + t.fault).c_str());
    records += t.records;
  }
  state.counters["records"] = records;
}

void BM_RebuildAllGroups(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  const ResidentMark mark;
  for (auto _ : state) {
    state.PauseTiming();
    // 1% of the weighings, documents and day records marked, as cancellations leave them.
    for (const char* t : {"wdata1", "wdata2", "wdata3", "wdata4", "wdata5", "wdata6", "money1", "money2", "stock", "status"}) {
      xbase::WorkArea& a = y.ws.area(1);
      a.use(y.dir + "/" + t + ".dbf", xbase::OpenMode::Exclusive);
      for (uint32_t r = 50; r <= a.recCount(); r += 100) {
        a.goTo(r);
        a.setDeleted(true);
      }
      a.close();
    }
    state.ResumeTiming();
    common::SilentOperator quiet;
    storage::IndexRebuild run(y.rt, y.station.access(), quiet, y.sound);
    uint32_t removed = 0;
    for (const storage::RebuildResult& r : run.FGINDEX2({true, true, true, true})) {
      if (r.state == storage::RebuildResult::State::Failed) state.SkipWithError(r.fault.c_str());
      removed += r.removed;
    }
    state.counters["removed"] = removed;
  }
  mark.report(state);
}
BENCHMARK(BM_RebuildAllGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same files copied byte for byte and synced: the floor a rebuild is measured against.
void BM_ByteCopyOfTheSameFiles(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  const std::string copy = y.dir + "/copy";
  for (auto _ : state) {
    std::filesystem::create_directory(copy);
    for (const auto& f : yearFiles(y.dir)) {
      const std::filesystem::path to = copy / f.filename();
      std::filesystem::copy_file(f, to, std::filesystem::copy_options::overwrite_existing);
      platform::File out;
      if (out.open(to.string(), platform::File::Access::ReadWrite)) out.sync();
    }
    state.PauseTiming();
    std::filesystem::remove_all(copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ByteCopyOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

const char* const kSet = "JAN25";

storage::SetRun backUpJanuary(benchyard::YearYard& y, common::OperatorInterface& ui) {
  y.ws.closeAll();
  storage::ClosingLock lock(y.dir);
  storage::RecordBackup run(y.rt, y.station.access(), ui);
  return run.records(y.first, y.first + 30, kSet, lock, [](const std::string&) { return false; },
                     {"ADMIN", "bench", "now"});
}

storage::SetRun deleteJanuary(benchyard::YearYard& y, common::OperatorInterface& ui) {
  y.ws.closeAll();
  return storage::RecordDeletion(y.rt, y.station.access(), ui).FGDELETE(y.first, y.first + 30);
}

storage::SetRun restoreJanuary(benchyard::YearYard& y, common::OperatorInterface& ui) {
  y.ws.closeAll();
  return storage::RecordRestore(y.rt, y.station.access(), ui).records(kSet);
}

// January's records of the ten tables into a set of the backup folder (the set replaced on the
// later iterations).
void BM_BackupOfJanuary(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  ConsentingOperator yes;
  const ResidentMark mark;
  for (auto _ : state) tableResults(state, backUpJanuary(y, yes));
  mark.report(state);
}
BENCHMARK(BM_BackupOfJanuary)->Unit(benchmark::kMillisecond)->Iterations(3);

using JanuaryRun = storage::SetRun (*)(benchyard::YearYard&, common::OperatorInterface&);

// Times run on every iteration; each iteration after the first undoes the one before, untimed.
void timedWithUndo(benchmark::State& state, JanuaryRun run, JanuaryRun undo) {
  benchyard::YearYard& y = yard();
  ConsentingOperator yes;
  const ResidentMark mark;
  bool done = false;
  for (auto _ : state) {
    if (done) {
      state.PauseTiming();
      tableResults(state, undo(y, yes));
      state.ResumeTiming();
    }
    tableResults(state, run(y, yes));
    done = true;
  }
  mark.report(state);
}

// January's records deleted from the ten tables.
void BM_DeletionOfJanuary(benchmark::State& state) { timedWithUndo(state, deleteJanuary, restoreJanuary); }
BENCHMARK(BM_DeletionOfJanuary)->Unit(benchmark::kMillisecond)->Iterations(2);

// January restored from the set into the ten tables (following the deletion).
void BM_RestoreOfJanuary(benchmark::State& state) { timedWithUndo(state, restoreJanuary, deleteJanuary); }
BENCHMARK(BM_RestoreOfJanuary)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
