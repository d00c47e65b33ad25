/*
 * Measures process memory for the benchmarks: the peak resident size from getrusage, a reset of
 * that peak through /proc/self/clear_refs, and the anonymous resident size from /proc/self/status,
 * read once or sampled for its peak by a thread.
 */
#include "resident_memory.h"

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

namespace benchyard {

double peakResidentMb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool resetPeakResident() {
  // Writing 5 resets the peak mark; the result is false when the file cannot be opened or written.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

namespace {

long anonymousKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "RssAnon:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

}  // namespace

double anonymousResidentMb() { return static_cast<double>(anonymousKb()) / 1024.0; }

AnonymousPeak::AnonymousPeak()
    : sampler_([this] {
        while (!stop_.load()) {
          const long kb = anonymousKb();
          if (kb > peakKb_.load()) peakKb_.store(kb);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }) {}

AnonymousPeak::~AnonymousPeak() {
  stop_.store(true);
  sampler_.join();
}

}  // namespace benchyard
