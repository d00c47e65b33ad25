/*
 * Parses a DD/MM/YYYY day, giving kEmptyDate for malformed or impossible dates.
 */
#include "app/day_argument.h"

#include <cstdio>

namespace app {

xbase::JulianDay dayArgument(const std::string& text) {
  int d = 0, m = 0, y = 0;
  char end = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &end) != 3) return xbase::kEmptyDate;
  const xbase::JulianDay day = xbase::julianFromYmd(y, m, d);
  int y2 = 0, m2 = 0, d2 = 0;
  xbase::ymdFromJulian(day, y2, m2, d2);
  // An impossible day such as 31/02/2024 does not round-trip to the same figures, so it is
  // rejected.
  return y2 == y && m2 == m && d2 == d ? day : xbase::kEmptyDate;
}

}  // namespace app
