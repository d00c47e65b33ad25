/*
 * Makes a unique /tmp folder and points the workstation's work folder at it; on destruction it
 * closes the workspace's tables, then deletes the folder and everything in it.
 */
#include "bench_station.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace benchyard {

BenchStation::BenchStation(const std::string& prefix) {
  std::string templ = "/tmp/" + prefix + "-XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) throw std::runtime_error("no temporary folder for " + prefix);
  dir = name.data();
  paths.workDir = dir;
}

BenchStation::~BenchStation() {
  ws.closeAll();
  std::filesystem::remove_all(dir);
}

}  // namespace benchyard
