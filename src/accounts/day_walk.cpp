/*
 * Works out one merchant's business day with no table access. It computes the tiered interest on a
 * debit, then walks from the opening balances and the day totals to the service fee, the interest
 * and the closing balances. All rounding goes through common::xround with the settings' decimals
 * and generous flag.
 */
#include "accounts/day_walk.h"

#include "common/number_helpers.h"

namespace accounts {

double dayInterest(double debit, const InterestTerms& t, int decimals, bool generous) {
  auto round = [&](double v) { return common::xround(v, decimals, generous); };
  double a = debit;
  // Under method "S", each band above a level is charged at its own rate, highest band first. For
  // example, with levels[0]=0, levels[1]=1000 and the upper levels above 1500, a debit of 1500
  // pays rates[2] on 500, then rates[1] on 1000, then rates[0] on 0.
  if (t.method == "S") {
    double interest = 0;
    for (int tier = 3; tier >= 0; --tier) {
      if (a > t.levels[tier]) {
        interest += round((a - t.levels[tier]) * t.rates[tier + 1] / 100);
        a = t.levels[tier];
      }
    }
    return interest + round(a * t.rates[0] / 100);
  }
  // Under any other method, the whole debit takes the rate of the highest level it exceeds, or
  // rates[0] when it exceeds none.
  double rate = t.rates[0];
  for (int tier = 3; tier >= 0; --tier)
    if (a > t.levels[tier]) {
      rate = t.rates[tier + 1];
      break;
    }
  return round(a * rate / 100);
}

DayFigures walkDay(const Balances& opening, const DayTotals& totals, const MerchantTerms& terms,
                   const ClosingSettings& s) {
  auto v = [&totals](const char* field) {
    const auto it = totals.find(field);
    return it == totals.end() ? 0.0 : it->second;
  };
  const double before = opening.money + v("M_IN") - v("M_OUT") + v("M_TRN") - v("M_BUY") - v("M_MOV") - v("M_SCL") -
                        v("M_OTH");
  const double base = s.serviceBase == "1" ? v("P_OUT") : v("P_IN") + v("P_TRN");
  DayFigures f;
  f.service = base > 0 ? common::xround(base * terms.service / 1000, s.decimals, s.generous) : 0;
  const double interestBase = s.interestBase == "1" ? before - f.service : s.interestBase == "2" ? opening.money : before;
  // Interest is charged only on a negative base, on its size.
  f.interest = interestBase < 0 ? dayInterest(-interestBase, terms.interest, s.decimals, s.generous) : 0;
  f.closing.money = before - f.interest - f.service;
  f.closing.quantity = opening.quantity + (v("P_IN") + v("P_MOV") + v("P_INC") - v("P_OUT") + v("P_ADJ") + v("P_TRN"));
  return f;
}

}  // namespace accounts
