// The process's resident memory for the benchmarks' counters: the peak since the start or since
// the mark was last lowered (getrusage's ru_maxrss), in MB.
#pragma once

namespace benchyard {

double peakResidentMb();
// Lowers the peak resident mark to what the process holds now, so that peakResidentMb() tells
// the peak of what follows; false where the system keeps the mark.
bool resetPeakResident();

}  // namespace benchyard
