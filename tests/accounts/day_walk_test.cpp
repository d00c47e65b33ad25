// One merchant's day of the closing's walk, figures written out: the service fee, the interest and
// the balances the day closes with, for each base of the service and of the interest, the
// merchant's own terms and the rounding.
#include "accounts/day_walk.h"

#include <gtest/gtest.h>

namespace {

using accounts::Balances;
using accounts::DayTotals;
using accounts::MerchantTerms;

// The configuration's defaults: stepped interest 0.1 % a day up to 100,000, 0.2 % to 200,000 …;
// 0.1 baht a 1000 of the quantity in; interest on the balance after the service fee.
accounts::ClosingSettings defaults() {
  accounts::ClosingSettings s;
  s.decimals = 2;
  s.generous = false;
  s.service = 0.1;
  s.general.method = "S";
  const double levels[4] = {100000, 200000, 500000, 1000000};
  for (int i = 0; i < 4; ++i) s.general.levels[i] = levels[i];
  for (int i = 0; i < 5; ++i) s.general.rates[i] = 0.1 * (i + 1);
  s.interestBase = "1";
  s.serviceBase = "0";
  return s;
}

MerchantTerms general(const accounts::ClosingSettings& s) { return {s.general, s.service}; }

TEST(DayWalk, ServiceInterestAndClosingBalances) {
  const accounts::ClosingSettings s = defaults();
  struct Case {
    const char* name;
    Balances opening;
    DayTotals totals;
    double service, interest, money, quantity;
  } cases[] = {
      {"a credit and a quiet day", {1000, 50}, {}, 0, 0, 1000, 50},
      {"a debit carried", {-50000, 0}, {}, 0, 50.00, -50050.00, 0},
      {"a purchase: the fee on the quantity in, interest on the debit after it",
       {0, 0}, {{"P_IN", 12345}, {"M_BUY", 30000}}, 1.23, 30.00, -30031.23, 12345},
      {"money paid out of a credit, quantity out: no fee on quantity out",
       {100000, 500}, {{"M_OUT", 50000}, {"P_OUT", 200}}, 0, 0, 50000, 300},
      {"money in pays a debit off", {-20000, 0}, {{"M_IN", 25000}}, 0, 0, 5000, 0},
      {"every money movement, with its sign",
       {500, 0}, {{"M_IN", 10000}, {"M_OUT", 1000}, {"M_MOV", 2000}, {"M_SCL", 3000}, {"M_OTH", 4000}}, 0, 0, 500, 0},
      {"a transfer in: money and quantity, the fee on the quantity",
       {0, 0}, {{"M_TRN", 5000}, {"P_TRN", 1000}}, 0.10, 0, 4999.90, 1000},
      {"every quantity movement, with its sign",
       {0, 100}, {{"P_MOV", 10}, {"P_INC", 20}, {"P_ADJ", -5}, {"P_OUT", 3}}, 0, 0, 0, 122},
      {"a debit above the first step: each step at its rate",
       {-150000, 0}, {}, 0, 200.00, -150200.00, 0},
      {"fields the walk does not read change nothing",
       {1000, 0}, {{"Q_W1", 7}, {"M_SER", 99}, {"M_INT", 99}, {"M_BEG", 5}}, 0, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const accounts::DayFigures f = accounts::walkDay(c.opening, c.totals, general(s), s);
    EXPECT_DOUBLE_EQ(f.service, c.service);
    EXPECT_DOUBLE_EQ(f.interest, c.interest);
    EXPECT_DOUBLE_EQ(f.closing.money, c.money);
    EXPECT_DOUBLE_EQ(f.closing.quantity, c.quantity);
  }
}

TEST(DayWalk, TheBasesOfServiceAndInterest) {
  struct Case {
    const char* serviceBase;
    const char* interestBase;
    Balances opening;
    DayTotals totals;
    double service, interest, money;
  } cases[] = {
      // The fee on the quantity in and transferred, or on the quantity out.
      {"0", "1", {0, 0}, {{"P_IN", 4000}, {"P_TRN", 1000}, {"P_OUT", 9000}}, 0.50, 0, -0.50},
      {"1", "1", {0, 0}, {{"P_IN", 4000}, {"P_TRN", 1000}, {"P_OUT", 9000}}, 0.90, 0, -0.90},
      // Interest on the balance after the fee (1,010.00 owed), before it (1,000.00), or on the
      // opening balance (none owed in the morning).
      {"0", "1", {0, 0}, {{"P_IN", 100000}, {"M_BUY", 1000}}, 10.00, 1.01, -1011.01},
      {"0", "0", {0, 0}, {{"P_IN", 100000}, {"M_BUY", 1000}}, 10.00, 1.00, -1011.00},
      {"0", "2", {0, 0}, {{"P_IN", 100000}, {"M_BUY", 1000}}, 10.00, 0, -1010.00},
      // On the opening balance: a debit of the morning paid off by noon still bears interest.
      {"0", "2", {-10000, 0}, {{"M_IN", 20000}}, 0, 10.00, 9990.00},
      {"0", "1", {-10000, 0}, {{"M_IN", 20000}}, 0, 0, 10000.00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("service base ") + c.serviceBase + ", interest base " + c.interestBase);
    accounts::ClosingSettings s = defaults();
    s.serviceBase = c.serviceBase;
    s.interestBase = c.interestBase;
    const accounts::DayFigures f = accounts::walkDay(c.opening, c.totals, general(s), s);
    EXPECT_DOUBLE_EQ(f.service, c.service);
    EXPECT_DOUBLE_EQ(f.interest, c.interest);
    EXPECT_DOUBLE_EQ(f.closing.money, c.money);
  }
}

TEST(DayWalk, AMerchantsOwnTermsAndTheRounding) {
  const accounts::ClosingSettings s = defaults();
  MerchantTerms flat = general(s);
  flat.interest.method = "";  // one rate for the whole debit: that of its step
  MerchantTerms dearService = general(s);
  dearService.service = 0.5;
  MerchantTerms none{{}, 0};  // no interest terms, no service rate
  struct Case {
    const char* name;
    MerchantTerms terms;
    int decimals;
    bool generous;
    Balances opening;
    DayTotals totals;
    double service, interest, money;
  } cases[] = {
      {"stepped", general(s), 2, false, {-150000, 0}, {}, 0, 200.00, -150200.00},
      {"flat: 0.2 % on the whole", flat, 2, false, {-150000, 0}, {}, 0, 300.00, -150300.00},
      {"its own service rate", dearService, 2, false, {0, 0}, {{"P_IN", 12345}}, 6.17, 0.01, -6.18},
      {"blank terms: no interest, no fee", none, 2, false, {-150000, 0}, {{"P_IN", 12345}}, 0, 0, -150000},
      {"whole baht", general(s), 0, false, {0, 0}, {{"P_IN", 12345}, {"M_BUY", 30000}}, 1, 30, -30031},
      {"half a satang kept down", general(s), 2, false, {-1005, 0}, {}, 0, 1.00, -1006.00},
      {"half a satang, generous: up", general(s), 2, true, {-1005, 0}, {}, 0, 1.01, -1006.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    accounts::ClosingSettings settings = s;
    settings.decimals = c.decimals;
    settings.generous = c.generous;
    const accounts::DayFigures f = accounts::walkDay(c.opening, c.totals, c.terms, settings);
    EXPECT_DOUBLE_EQ(f.service, c.service);
    EXPECT_DOUBLE_EQ(f.interest, c.interest);
    EXPECT_DOUBLE_EQ(f.closing.money, c.money);
  }
}

}  // namespace
