// A workstation over a fresh temporary folder, for the benchmarks that need an installation: the
// folder (CDRV1's, the work folder) is made with the object and removed, its tables closed
// first, with it. What the folder holds and how the station is opened is the benchmark's.
#pragma once

#include <string>

#include "app/workstation.h"

namespace benchyard {

class BenchStation {
 public:
  // prefix names the folder: /tmp/<prefix>-XXXXXX.
  explicit BenchStation(const std::string& prefix);
  ~BenchStation();
  BenchStation(const BenchStation&) = delete;
  BenchStation& operator=(const BenchStation&) = delete;

  std::string dir;
  platform::SystemClock clock;
  platform::PathMap paths;
  common::SilentOperator ui;
  platform::SilentSound sound;
  app::Workstation station{clock, ui, sound};
  xbase::Workspace& ws = station.ws;
  xbase::Runtime& rt = station.rt;
};

}  // namespace benchyard
