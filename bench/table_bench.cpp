// Table engine figures on a generated yard: 1,000,000 weighings shaped like WDATA1.
//   table_bench [--records=N] [google benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_yard.h"
#include "storage/sample_yard.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;
using namespace benchyard;

// DTOS(DAYIN)+TMIN+TICKET from the raw fields.
KeyFunction dayKey() {
  // The returned key function appends each key field's raw text, unconverted, to whatever out
  // already holds.
  return [](WorkArea& a, std::string& out) {
    // Field positions are resolved at the first call on each thread and then reused by every key
    // function dayKey() returns, whichever work area it is given.
    static thread_local int f[3] = {-1, -1, -1};
    if (f[0] < 0) {
      f[0] = a.fieldIndex("DAYIN");
      f[1] = a.fieldIndex("TMIN");
      f[2] = a.fieldIndex("TICKET");
    }
    // The fields go in the order DAYIN, TMIN, TICKET, so the key is their raw texts laid end to
    // end.
    for (int i : f) out.append(a.table().raw(i));
  };
}

}  // namespace

// Heap accounting for the memory figure: bytes in use now and the peak since the last reset.
static std::atomic<long long> gHeapInUse{0};
// buildAndMeasure sets this to the bytes in use just before a build, so it then holds the highest
// total reached during that build.
static std::atomic<long long> gHeapPeak{0};

// Every scalar allocation is counted by the allocator's usable size, rounding included, not the
// size asked for; a zero-byte request becomes one byte so a distinct non-null pointer comes back.
void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  // The atomic += yields the new total, so this thread compares the figure its own allocation
  // produced.
  long long now = gHeapInUse += static_cast<long long>(malloc_usable_size(p));
  long long peak = gHeapPeak.load();
  // On a failed exchange, peak is reloaded with the current mark and the test repeats, so
  // concurrent allocations leave the largest total and never lower it.
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
// The same usable size that new added is taken off, so an allocate-and-free pair leaves the in-use
// count where it was.
void operator delete(void* p) noexcept {
  if (!p) return;
  gHeapInUse -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
// The given size is ignored because the accounting uses the allocator's usable size.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
// The array forms go through the scalar ones, so array allocations are counted too.
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

// Builds an index over the yard and reports the heap it needed beyond what was in use.
void buildAndMeasure(benchmark::State& state, const std::string& path, const char* expression,
                     const std::vector<const char*>& fields) {
  Yard& y = yard();
  double extraMb = 0;
  for (auto _ : state) {
    Workspace ws;
    WorkArea& a = ws.area(1);
    a.use(y.table, OpenMode::Exclusive);
    std::vector<int> idx;
    // Field positions are looked up before the baseline is taken, so that lookup is not charged to
    // the build.
    for (const char* f : fields) idx.push_back(a.fieldIndex(f));
    const long long before = gHeapInUse.load();
    // For example, 300 MB in use here and 420 MB at the build's highest point gives extra_MB =
    // 120.
    gHeapPeak = before;
    a.createIndex(path, expression, [idx](WorkArea& w, std::string& out) {
      for (int i : idx) out.append(w.table().raw(i));
    });
    // Each iteration overwrites this, so the counter reports the last of the three builds.
    extraMb = static_cast<double>(gHeapPeak.load() - before) / (1024.0 * 1024.0);
  }
  state.counters["extra_MB"] = extraMb;
  state.counters["records"] = gRecords;
}

void BM_BuildDayIndex(benchmark::State& state) {
  // This rebuilds the index file that openYard later opens with dayKey(), whose key is made from
  // the same three fields.
  buildAndMeasure(state, yard().index, "DTOS(DAYIN)+TMIN+TICKET", {"DAYIN", "TMIN", "TICKET"});
}
BENCHMARK(BM_BuildDayIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same build on keys in no useful order (STAT+TRUCK), where the sort does real work.
void BM_BuildTruckIndex(benchmark::State& state) {
  buildAndMeasure(state, yard().dir + "/wdata1.ntx", "STAT+TRUCK", {"STAT", "TRUCK"});
}
BENCHMARK(BM_BuildTruckIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table goes in area 1; its index, when asked for, is opened with the key function that built
// it.
WorkArea& openYard(Workspace& ws, OpenMode mode, bool withIndex) {
  Yard& y = yard();
  WorkArea& a = ws.area(1);
  a.use(y.table, mode);
  if (withIndex) a.openIndex(y.index, dayKey());
  return a;
}

void seeks(benchmark::State& state, OpenMode mode) {
  Workspace ws;
  WorkArea& a = openYard(ws, mode, true);
  // The fixed seed draws the same records on every run.
  std::mt19937 rng(11);
  std::vector<std::string> keys;
  keys.reserve(200000);
  for (int i = 0; i < 200000; ++i) {
    // rng() % gRecords lies in 0..gRecords-1, so the record numbers run from 1 to gRecords; a
    // record can be drawn more than once.
    a.table().goTo(1 + rng() % gRecords);
    std::string k;
    // Each key is built as the index builds it, so every seek should land on an exact match.
    dayKey()(a, k);
    keys.push_back(k);
  }
  NtxIndex& ix = a.index(1);
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    bool exact;
    // A loop of lookups, as a report makes them: one read batch (no effect when exclusive).
    NtxIndex::ReadBatch batch(ix);
    // Only exact matches count; found starts again at zero each iteration, so the check below
    // tests the last pass.
    for (const auto& k : keys) found += ix.seek(k, exact) && exact;
  }
  if (found != keys.size()) state.SkipWithError("a seek missed");
  state.counters["seeks"] = static_cast<double>(keys.size());
}
void BM_Seek200k_Exclusive(benchmark::State& s) { seeks(s, OpenMode::Exclusive); }
void BM_Seek200k_Shared(benchmark::State& s) { seeks(s, OpenMode::Shared); }
BENCHMARK(BM_Seek200k_Exclusive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek200k_Shared)->Unit(benchmark::kMillisecond)->Iterations(3);

void skipAll(benchmark::State& state, OpenMode mode) {
  Workspace ws;
  WorkArea& a = openYard(ws, mode, true);
  NtxIndex& ix = a.index(1);
  uint32_t n = 0;
  // This first positioning happens outside the timed loop, so the timed passes do not pay for cold
  // pages.
  ix.first();  // warm the page cache once
  for (auto _ : state) {
    n = 0;
    NtxIndex::ReadBatch batch(ix);
    for (bool ok = ix.first(); ok; ok = ix.next()) ++n;
  }
  // Walking from the first key to the last must meet one key per record.
  if (n != gRecords) state.SkipWithError("skip count differs");
}
void BM_SkipAllKeys_Exclusive(benchmark::State& s) { skipAll(s, OpenMode::Exclusive); }
void BM_SkipAllKeys_Shared(benchmark::State& s) { skipAll(s, OpenMode::Shared); }
BENCHMARK(BM_SkipAllKeys_Exclusive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipAllKeys_Shared)->Unit(benchmark::kMillisecond)->Iterations(3);

void naturalScan(benchmark::State& state, OpenMode mode) {
  Workspace ws;
  WorkArea& a = openYard(ws, mode, false);
  const int win = a.fieldIndex("WIN"), wout = a.fieldIndex("WOUT");
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    // This pass follows record order with no index open; DoNotOptimize keeps the sum, and so the
    // reads, from being dropped.
    for (a.goTop(); !a.eof(); a.skip()) sum += a.table().getNumber(win) - a.table().getNumber(wout);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_NaturalScan_Exclusive(benchmark::State& s) { naturalScan(s, OpenMode::Exclusive); }
void BM_NaturalScan_Shared(benchmark::State& s) { naturalScan(s, OpenMode::Shared); }
BENCHMARK(BM_NaturalScan_Exclusive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NaturalScan_Shared)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 appends by one station of a shared table with three indexes open: append lock, field
// writes, commit, unlock. Run durable and deferred; the difference is the time in fsync.
void sharedAppends(benchmark::State& state, Durability durability) {
  char templ[] = "/tmp/yardscale-append-XXXXXX";
  std::string dir = ::mkdtemp(templ);
  const std::string table = dir + "/wdata1.dbf";
  storage::SampleYard seed;
  seed.records = 1000;
  // A 1,000-record table is written first, and the 20,000 appends land on top of it.
  storage::writeSampleWeighings(table, seed);
  auto concat = [](std::vector<std::string> names) {
    // Unlike dayKey(), this looks up each field by name on every key it builds.
    return KeyFunction([names](WorkArea& a, std::string& out) {
      for (const auto& n : names) out.append(a.table().raw(a.fieldIndex(n)));
    });
  };
  {
    Workspace ws;
    WorkArea& a = ws.area(1);
    a.use(table, OpenMode::Exclusive);
    a.createIndex(dir + "/wdata1.ntx", "STAT+TRUCK", concat({"STAT", "TRUCK"}));
    a.createIndex(dir + "/wdata12.ntx", "DTOS(DAYIN)+TMIN+TICKET", concat({"DAYIN", "TMIN", "TICKET"}));
    a.createIndex(dir + "/wdata13.ntx", "STAT+DTOS(DAYOUT)+TMOUT", concat({"STAT", "DAYOUT", "TMOUT"}));
  }
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(table, OpenMode::Shared);
  // Each key function must match the expression its index was created with.
  a.openIndex(dir + "/wdata1.ntx", concat({"STAT", "TRUCK"}));
  a.openIndex(dir + "/wdata12.ntx", concat({"DAYIN", "TMIN", "TICKET"}));
  a.openIndex(dir + "/wdata13.ntx", concat({"STAT", "DAYOUT", "TMOUT"}));
  const int stat = a.fieldIndex("STAT"), ticket = a.fieldIndex("TICKET"), truck = a.fieldIndex("TRUCK"),
            dayin = a.fieldIndex("DAYIN"), tmin = a.fieldIndex("TMIN"), win = a.fieldIndex("WIN");
  const JulianDay today = julianFromYmd(2026, 12, 15);
  char buf[32];
  for (auto _ : state) {
    for (int i = 0; i < 20000; ++i) {
      // The loop retries until the append succeeds.
      while (!a.append()) {
      }
      // For example, i = 42 gives ticket "000042".
      std::snprintf(buf, sizeof buf, "%06d", i);
      a.put(stat, Value::text("1"));
      a.put(ticket, Value::text(buf));
      // For i = 42 the truck is "7K-0042": 42 % 9 + 1 = 7 and 42 % 9973 = 42.
      std::snprintf(buf, sizeof buf, "%dK-%04d", i % 9 + 1, i % 9973);
      a.put(truck, Value::text(buf));
      // Each 300 appends move to the next day, so i = 19999 falls on today + 66.
      a.put(dayin, Value::date(today + i / 300));
      // For example, i = 125 gives "02:05".
      std::snprintf(buf, sizeof buf, "%02d:%02d", (i / 60) % 24, i % 60);
      a.put(tmin, Value::text(buf));
      a.put(win, Value::number(10000 + i % 20000));
      a.commit(durability);
      // The commit comes before the unlock, so each record is written at the chosen durability
      // before the next append.
      a.unlock();
    }
  }
  // The tables are closed before their folder is removed.
  ws.closeAll();
  std::filesystem::remove_all(dir);
}
void BM_SharedAppends20k_Durable(benchmark::State& s) { sharedAppends(s, Durability::Durable); }
void BM_SharedAppends20k_Deferred(benchmark::State& s) { sharedAppends(s, Durability::Deferred); }
BENCHMARK(BM_SharedAppends20k_Durable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SharedAppends20k_Deferred)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return benchyard::runBenchmarks(argc, argv); }
