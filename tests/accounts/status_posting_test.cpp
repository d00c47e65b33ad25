#include "accounts/status_posting.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace accounts;

// The additions of one booking, by merchant and field.
std::map<std::string, double> additions(const Transaction& t, int sign) {
  std::map<std::string, double> out;
  for (const Posting& p : bookingOf(t, sign, "24:00", 2, true).postings) out[p.code + "." + p.field] += p.delta;
  return out;
}

// A weighing of merchant C1 (the seller of a transfer sale: C2) with every fee.
Transaction aWeighing() {
  Transaction w;
  w.company = "C1";
  w.farmer = "C2";
  w.date = xbase::julianFromYmd(2024, 3, 1);
  w.time = "10:00";
  w.win = 10000;
  w.wout = 4000;
  w.adjW = 100;
  w.price = 5000;
  w.move = 50;
  w.scale = 30;
  w.adjM = 20;
  return w;
}

TEST(StatusPosting, EveryKindBooksAsThePostingTableSays) {
  Transaction w = aWeighing();
  using M = std::map<std::string, double>;
  const M charges = {{"C1.M_MOV", 50}, {"C1.M_SCL", 30}, {"C1.M_OTH", 20}};
  auto with = [](M m, M more) {
    m.insert(more.begin(), more.end());
    return m;
  };
  struct Case {
    int kind;
    M expected;
  } cases[] = {
      {1, {{"C1.M_BUY", 29500}, {"C1.P_IN", 5900}, {"C1.Q_W1", 1}}},
      {2, with(charges, {{"C1.P_OUT", 5900}, {"C1.Q_W2", 1}})},
      {3, {{"C2.M_TRN", 29500}, {"C2.M_MOV", 50}, {"C2.M_SCL", 30}, {"C2.M_OTH", 20}, {"C2.P_TRN", -5900},
           {"C1.M_TRN", -29500}, {"C1.P_TRN", 5900}, {"C1.Q_W3", 1}}},
      {4, with(charges, {{"C1.P_MOV", 5900}, {"C1.Q_W4", 1}})},
      {5, with(charges, {{"C1.P_INC", 5900}, {"C1.Q_W5", 1}})},
      {6, {{"C1.M_SCL", 30}, {"C1.Q_W6", 1}}},
  };
  for (const auto& c : cases) {
    w.kind = c.kind;
    EXPECT_EQ(additions(w, +1), c.expected) << c.kind;
    M taken;
    for (const auto& [k, v] : c.expected) taken[k] = -v;
    EXPECT_EQ(additions(w, -1), taken) << c.kind;
  }
  // Drying keeps the sign of the weights: taken away is minus.
  w.kind = 4;
  w.win = 4000;
  w.wout = 10000;
  EXPECT_EQ(additions(w, +1).at("C1.P_MOV"), -6100);
  Transaction d;
  d.company = "C1";
  d.date = w.date;
  d.time = "23:00";
  d.amount = 1500;
  const std::pair<int, M> documents[] = {{7, {{"C1.M_IN", 1500}, {"C1.Q_R1", 1}}},
                                         {8, {{"C1.M_OUT", 1500}, {"C1.Q_R2", 1}}},
                                         {9, {{"C1.P_ADJ", 1500}, {"C1.Q_SK", 1}}}};
  for (const auto& [kind, expected] : documents) {
    d.kind = kind;
    EXPECT_EQ(additions(d, +1), expected) << kind;
  }
  // The business day follows the cut-off.
  EXPECT_EQ(bookingOf(d, +1, "18:00", 2, true).day, xbase::julianFromYmd(2024, 3, 2));
  d.kind = 0;
  EXPECT_TRUE(bookingOf(d, +1, "24:00", 2, true).postings.empty());
}

// The seller's day record is written before the buyer's: a station stopped between the two leaves
// the seller booked, which the next closing replays.
TEST(StatusPosting, TheSellerOfATransferSaleIsPostedFirst) {
  Transaction t = aWeighing();
  t.kind = 3;
  std::vector<std::string> order;
  for (const Posting& p : bookingOf(t, +1, "24:00", 2, true).postings) order.push_back(p.code + "." + p.field);
  const std::vector<std::string> expected = {"C2.M_TRN", "C2.M_MOV", "C2.M_SCL", "C2.M_OTH",
                                             "C2.P_TRN", "C1.M_TRN", "C1.P_TRN", "C1.Q_W3"};
  EXPECT_EQ(order, expected);
}

}  // namespace
