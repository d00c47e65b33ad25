// Stored expressions evaluated per record over the generated yard opened shared, skipping in
// natural order, and an index built from its key text.
#include <benchmark/benchmark.h>

#include "bench_yard.h"
#include "platform/clock.h"
#include "xbase/expression.h"
#include "xbase/runtime.h"

namespace {

using namespace xbase;
using namespace benchyard;

// Compiles the text once; each iteration walks the shared table from the top, evaluating per
// record and summing the result lengths so the work is kept.
void evaluateOverYard(benchmark::State& state, const char* text) {
  Yard& y = yard();
  platform::SystemClock clock;
  Workspace ws;
  Runtime rt(ws, clock);
  WorkArea& a = ws.area(1);
  // The alias is the one the expressions' wdata-> prefixes name.
  a.use(y.table, OpenMode::Shared, "WDATA");
  auto expr = rt.compile(text);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (a.goTop(); !a.eof(); a.skip()) bytes += expr->eval(rt).asText().size();
    benchmark::DoNotOptimize(bytes);
  }
  // The records counter is the configured gRecords, not a count of the walk.
  state.counters["records"] = gRecords;
}

void BM_DayKeyExpression(benchmark::State& s) {
  evaluateOverYard(s, "dtos(wdata->dayin)+wdata->Tmin+wdata->ticket");
}
void BM_TicketLineExpression(benchmark::State& s) {
  evaluateOverYard(s, "wdata->ticket+dtoc(wdata->dayin)+wdata->tmin+wdata->truck+tran(wdata->win,\"99,999\")");
}
BENCHMARK(BM_DayKeyExpression)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TicketLineExpression)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildIndexFromKeyText(benchmark::State& state) {
  Yard& y = yard();
  platform::SystemClock clock;
  for (auto _ : state) {
    // A fresh workspace and runtime each iteration, so every build opens the table anew and writes
    // the same index path.
    Workspace ws;
    Runtime rt(ws, clock);
    WorkArea& a = ws.area(1);
    a.use(y.table, OpenMode::Exclusive);
    a.createIndex(y.index, "DTOS(DAYIN)+TMIN+TICKET");
  }
}
BENCHMARK(BM_BuildIndexFromKeyText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Goes through runBenchmarks so that --records=N sets the yard's size.
int main(int argc, char** argv) { return benchyard::runBenchmarks(argc, argv); }
