// The day walk of a period closing: one merchant's business day, from the day's opening balances,
// the day totals the replay of its transactions gave and the terms, to what the day charges and
// carries: the service fee on the day's quantity, the interest on a debit, and the closing
// balances that open the next day. Nothing here reads or writes a table.
#pragma once

#include <map>
#include <string>

#include "accounts/closing_terms.h"

namespace accounts {

// The interest of one day on a debit of `debit` baht (positive), rounded piece by piece.
double dayInterest(double debit, const InterestTerms& terms, int decimals, bool generous);

// A merchant's terms: its own interest terms or the general ones, its own service rate per 1000
// or the general one.
struct MerchantTerms {
  InterestTerms interest;
  double service = 0;
};

// The totals of a day by field of the day record (M_IN, M_BUY, P_IN, …); a field not there is 0,
// and fields the walk does not read are passed over.
using DayTotals = std::map<std::string, double>;

// Money (M_BEG: positive a credit, negative a debit) and quantity (P_BEG).
struct Balances {
  double money = 0;
  double quantity = 0;
};

struct DayFigures {
  double service = 0;   // M_SER
  double interest = 0;  // M_INT
  Balances closing;     // the next day's opening
};

// The day of a merchant. The settings give the service base (CCSERIO "1": the quantity out,
// otherwise in and transferred), the interest base (CCALCBSER "1": the balance after the day's
// movements less the service fee, "2": the opening balance, otherwise the balance after the
// movements) and the rounding.
DayFigures walkDay(const Balances& opening, const DayTotals& totals, const MerchantTerms& terms,
                   const ClosingSettings& settings);

}  // namespace accounts
