// A year of a yard for the benchmarks that need a whole installation (the closing, the reports):
// merchants, products and farmers, the weighings of the six kinds weighed out over the year, the
// deposits, withdrawals and stock adjustments of every day, and the day records as a year of
// closings leaves them, in a temporary folder removed with the object, with a workstation over
// it (bench_station.h; CDRV1, CDRV2 and CDRV4 the folder itself, amounts rounded strictly, user ADMIN).
//
// The figures are drawn from fixed seeds: the same shape gives the same year on every run. The
// values the closing reads come from a draw of their own, apart from the products and farmers,
// so that adding to those never changes a closing's figures.
#pragma once

#include <string>

#include "accounts/period_closing.h"
#include "bench_station.h"
#include "xbase/date.h"

namespace benchyard {

struct YearShape {
  int merchants = 500;
  int products = 30;
  int farmers = 1000;
  int buyIns = 200000;        // weighings of the buy-in kind
  int otherWeighings = 20000; // weighings of each other kind
  int documentsPerDay = 20;   // of each document kind
};

class YearYard : public BenchStation {
 public:
  explicit YearYard(const YearShape& shape = {});

  // The period closing of from..to on this yard (terms of the configuration's defaults).
  accounts::ClosingResult close(xbase::JulianDay from, xbase::JulianDay to);
  static std::string merchant(int n);

  const YearShape shape;
  const xbase::JulianDay first = xbase::julianFromYmd(2025, 1, 1), last = xbase::julianFromYmd(2025, 12, 31);

 private:
  void generate();
};

}  // namespace benchyard
