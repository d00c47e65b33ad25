// What booking one transaction adds to the merchants' daily status records: the business day,
// and per merchant the amounts added to each total. Shared by the booking of the screens and by
// whatever must reproduce it (the demo installation, the period closing).
#pragma once

#include <string>
#include <vector>

#include "xbase/date.h"

namespace accounts {

struct Transaction {
  int kind = 0;  // 1..9
  xbase::JulianDay date = xbase::kEmptyDate;  // DAYOUT of a weighing, DATE of a document
  std::string time;                           // TMOUT or TIME
  std::string company;                        // the transaction's merchant
  std::string farmer;                         // kind 3: the selling merchant
  double win = 0, wout = 0, adjW = 0, price = 0, move = 0, scale = 0, adjM = 0;
  double amount = 0;  // documents (kinds 7..9)
};

struct Posting {
  std::string code;   // merchant
  std::string field;  // STATUS field
  double delta;
  bool seller = false;  // the selling merchant's share of a transfer sale (FARMER)
};

struct Booking {
  xbase::JulianDay day;
  std::vector<Posting> postings;  // the seller's first (kind 3)
};

// The postings of a transaction booked with sign +1 or taken out with -1.
Booking bookingOf(const Transaction& t, int sign, const std::string& cutOff, int decimals, bool generousRounding);

}  // namespace accounts
