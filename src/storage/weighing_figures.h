// The figures of a weighing that are computed, never stored: the net weight, the quantity and the
// amount. The screens and the booking both take them from here, so a ticket's amount is the same
// wherever it is computed.
#pragma once

#include "storage/transaction_kind.h"

namespace storage {

struct WeighingFigures {
  double net = 0;
  double quantity = 0;  // net − ADJ_W
  double amount = 0;    // of a priced kind: quantity × PRICE / 1000, XROUND to decimals; else 0
};

// The net weight as booked: WIN − WOUT for a kind whose posting keeps the sign, else |WIN − WOUT|.
double bookedNet(const TransactionKind& kind, double win, double wout);

// Quantity and amount of the kind from a net weight (the screens pass the net they show, the
// booking its booked net). generousRounding is XROUND's rule (CDECCOR "Y").
WeighingFigures weighingFigures(const TransactionKind& kind, double net, double adjW, double price, int decimals,
                                bool generousRounding);

}  // namespace storage
