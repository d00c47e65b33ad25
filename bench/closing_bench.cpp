// The period closing on a yard holding a year (bench_year.h): 500 merchants, 200,000 buy-ins and
// 20,000 weighings of each other kind, the documents of the year, and the day records as a year
// of closings leaves them. Closing the last 60 days; re-closing the same period is a valid
// iteration (the run stores, it never adds).
#include <benchmark/benchmark.h>

#include "bench_year.h"

namespace {

benchyard::YearYard& yard() {
  static benchyard::YearYard y;
  return y;
}

void BM_CloseTheLast60Days(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  for (auto _ : state) {
    const accounts::ClosingResult r = y.close(y.last - 59, y.last);
    if (!r.done) state.SkipWithError(r.problem.c_str());
    state.counters["merchants"] = static_cast<double>(r.merchants);
    state.counters["day_records"] = static_cast<double>(r.records);
  }
}
BENCHMARK(BM_CloseTheLast60Days)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
