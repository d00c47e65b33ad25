// The generated yard the benchmarks run on: a weighing table of gRecords records (1,000,000
// unless --records=N is given) and the path of its DTOS(DAYIN)+TMIN+TICKET index, made once
// per run in a temporary folder and removed at exit.
#pragma once

#include <cstdint>
#include <string>

namespace benchyard {

extern uint32_t gRecords;

struct Yard {
  std::string dir;
  std::string table;
  std::string index;
  Yard();
  ~Yard();
};

Yard& yard();
// Takes --records=N out of the arguments and runs the registered benchmarks.
int runBenchmarks(int argc, char** argv);

}  // namespace benchyard
