/*
 * Builds the benchmarks' sample weighing table once, on first use, in a fresh /tmp folder, and
 * strips --records=N before Google Benchmark parses the rest.
 */
#include "bench_yard.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "storage/sample_yard.h"

namespace benchyard {

uint32_t gRecords = 1000000;

Yard::Yard() {
  char templ[] = "/tmp/yardscale-bench-XXXXXX";
  dir = ::mkdtemp(templ);
  table = dir + "/wdata1.dbf";
  index = dir + "/wdata12.ntx";
  storage::SampleYard sample;
  sample.records = gRecords;
  storage::writeSampleWeighings(table, sample);
}

Yard::~Yard() { std::filesystem::remove_all(dir); }

Yard& yard() {
  static Yard y;
  return y;
}

int runBenchmarks(int argc, char** argv) {
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    // Parsing happens before any benchmark calls yard(), whose constructor reads gRecords; other
    // arguments are packed down behind argv[0].
    if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = static_cast<uint32_t>(std::stoul(argv[i] + 10));
    else argv[out++] = argv[i];
  }
  argc = out;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchyard
