// The period closing on a yard holding a year: 500 merchants, 200,000 weighings of the six kinds
// and the documents of the year, and the day records as a year of closings leaves them. Closing
// the last 60 days; re-closing the same period is a valid iteration (the run stores, it never
// adds). On the same year, file maintenance of all groups with 1% of the records marked, beside a
// byte copy of the same files (to be compared as a ratio), and the resident high-water mark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "accounts/period_closing.h"
#include "app/workstation.h"
#include "common/program_functions.h"
#include "platform/host_path.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/index_rebuild.h"
#include "xbase/runtime.h"

namespace {

using xbase::JulianDay;
using xbase::Value;

constexpr int kMerchants = 500, kWeighings = 200000;

struct Yard {
  std::string dir;
  platform::SystemClock clock;
  platform::PathMap paths;
  common::SilentOperator ui;
  platform::SilentSound sound;
  app::Workstation station{clock, ui, sound};
  xbase::Workspace& ws = station.ws;
  xbase::Runtime& rt = station.rt;
  const JulianDay first = xbase::julianFromYmd(2025, 1, 1), last = xbase::julianFromYmd(2025, 12, 31);

  Yard() {
    char templ[] = "/tmp/yardscale-closing-XXXXXX";
    dir = ::mkdtemp(templ);
    paths.workDir = dir;
    for (const char* t : {"COMPANY", "STATUS", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6", "MONEY1",
                          "MONEY2", "STOCK"})
      xbase::DbfTable::create(dir + "/" + platform::asciiLower(t) + ".dbf", storage::findTable(t)->fields);
    generate();
    station.open(paths);
    station.declareDefaults({"CDRV1", "CDRV2", "CCUTTM", "CAMTFIX", "CDECCOR", "CUSER"});
    // Amounts rounded strictly.
    rt.vars().assign("CDECCOR", Value::text("N"));
    rt.vars().assign("CUSER", Value::text("ADMIN"));
    common::registerProgramFunctions(rt, station.services());
    // A year of closings, 60 days at a time.
    for (JulianDay from = first; from < last; from += 59)
      if (const accounts::ClosingResult r = close(from, std::min(last, from + 59)); !r.done)
        throw std::runtime_error("the year's closings failed: " + r.problem);
  }
  ~Yard() {
    ws.closeAll();
    std::filesystem::remove_all(dir);
  }
  std::string code(int n) const { return "M" + std::to_string(1000 + n); }
  void generate() {
    std::mt19937 rng(42);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    xbase::WorkArea& a = ws.area(1);
    a.use(dir + "/company.dbf", xbase::OpenMode::Exclusive);
    for (int i = 0; i < kMerchants; ++i) {
      a.append();
      a.put("CODE", Value::text(code(i)));
      a.put("LEVELC", Value::text(i % 10 == 0 ? "F" : "-"));
    }
    a.close();
    const int days = static_cast<int>(last - first) + 1;
    for (int kind = 1; kind <= 6; ++kind) {
      a.use(dir + "/wdata" + std::to_string(kind) + ".dbf", xbase::OpenMode::Exclusive);
      const int count = kind == 1 ? kWeighings / 2 : kWeighings / 10;
      for (int i = 0; i < count; ++i) {
        const JulianDay day = first + static_cast<JulianDay>(static_cast<long>(i) * days / count);
        char time[8];
        std::snprintf(time, sizeof time, "%02d:%02d", 7 + pick(11), pick(60));
        a.append();
        a.put("STAT", Value::text("2"));
        a.put("TICKET", Value::text(std::to_string(100000 + i)));
        a.put("COMPANY", Value::text(code(pick(kMerchants))));
        a.put("FARMER", Value::text(kind == 3 ? code(pick(kMerchants)) : "F01"));
        a.put("DAYIN", Value::date(day));
        a.put("DAYOUT", Value::date(day));
        a.put("TMIN", Value::text("07:00"));
        a.put("TMOUT", Value::text(time));
        const double full = 12000 + pick(20000), empty = 6000 + pick(3000);
        a.put("WIN", Value::number(kind == 2 ? empty : full));
        a.put("WOUT", Value::number(kind == 2 ? full : empty));
        a.put("PRICE", Value::number(kind == 1 || kind == 3 ? 8000 + pick(5000) : 0));
        a.put("MOVE", Value::number(kind == 1 ? 0 : 50));
        a.put("SCALE", Value::number(kind == 1 ? 0 : 30));
      }
      a.close();
    }
    const char* documents[] = {"money1", "money2", "stock"};
    for (int d = 0; d < 3; ++d) {
      a.use(dir + "/" + documents[d] + ".dbf", xbase::OpenMode::Exclusive);
      for (int i = 0; i < days * 20; ++i) {
        a.append();
        a.put("TICKET", Value::text(std::to_string(100000 + i)));
        a.put("COMPANY", Value::text(code(pick(kMerchants))));
        a.put("DATE", Value::date(first + i / 20));
        a.put("TIME", Value::text("10:00"));
        // Deposits keep the merchants' balances near what they buy, as they do in a yard.
        a.put("AMOUNT", Value::number(d == 0 ? 1000000 + pick(800000) : d == 1 ? 1000 * (1 + pick(50)) : pick(1000) - 500));
      }
      a.close();
    }
  }
  accounts::ClosingResult close(JulianDay from, JulianDay to) {
    storage::ClosingLock lock(dir);
    accounts::ClosingContext c{rt, station.access(), ui, lock, [](JulianDay) { return true; }, {}, {}, "ADMIN", "bench"};
    return accounts::CALCLOOP(c, from, to);
  }
};

Yard& yard() {
  static Yard y;
  return y;
}

void BM_CloseTheLast60Days(benchmark::State& state) {
  Yard& y = yard();
  for (auto _ : state) {
    const accounts::ClosingResult r = y.close(y.last - 59, y.last);
    if (!r.done) state.SkipWithError(r.problem.c_str());
    state.counters["merchants"] = static_cast<double>(r.merchants);
    state.counters["day_records"] = static_cast<double>(r.records);
  }
}
BENCHMARK(BM_CloseTheLast60Days)->Unit(benchmark::kMillisecond)->Iterations(5);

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
  Yard& y = yard();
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
  Yard& y = yard();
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
