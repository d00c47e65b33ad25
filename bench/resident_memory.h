// The process's resident memory for the benchmarks' counters: the peak since the start or since
// the mark was last lowered (getrusage's ru_maxrss), in MB.
#pragma once

#include <atomic>
#include <thread>

namespace benchyard {

double peakResidentMb();
// Lowers the peak resident mark to what the process holds now, so that peakResidentMb() tells
// the peak of what follows; false where the system keeps the mark.
bool resetPeakResident();

// The process's anonymous resident memory now (its heap and stacks, not the pages of the files
// it maps), in MB.
double anonymousResidentMb();

// The peak of that while the object lives, in MB: the system keeps no such mark, so a thread reads
// it every few milliseconds.
class AnonymousPeak {
 public:
  AnonymousPeak();
  ~AnonymousPeak();
  AnonymousPeak(const AnonymousPeak&) = delete;
  AnonymousPeak& operator=(const AnonymousPeak&) = delete;
  double peakMb() const { return static_cast<double>(peakKb_.load()) / 1024.0; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peakKb_{0};
  std::thread sampler_;
};

}  // namespace benchyard
