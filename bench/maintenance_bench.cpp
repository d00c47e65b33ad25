// File maintenance on a yard holding a year (bench_year.h): the index rebuild of all groups with
// 1% of the weighings, documents and day records marked, beside a byte copy of the same files
// (the two to be compared as a ratio), and the resident high-water mark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include "bench_year.h"
#include "platform/file.h"
#include "storage/index_rebuild.h"

namespace {

benchyard::YearYard& yard() {
  static benchyard::YearYard y;
  return y;
}

// The tables and index files of the year.
std::vector<std::filesystem::path> yearFiles(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".dbf" || ext == ".ntx") out.push_back(e.path());
  }
  return out;
}

double residentMb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RebuildAllGroups(benchmark::State& state) {
  benchyard::YearYard& y = yard();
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
  state.counters["resident_MB"] = residentMb();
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

}  // namespace

BENCHMARK_MAIN();
