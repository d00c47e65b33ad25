/*
 * Derives a weighing's net, quantity and amount from its weights, so that the screens and the
 * booking share one computation.
 */
#include "storage/weighing_figures.h"

#include <cmath>

#include "common/number_helpers.h"

namespace storage {

double bookedNet(const TransactionKind& kind, double win, double wout) {
  return kind.posting.signedNet ? win - wout : std::fabs(win - wout);
}

WeighingFigures weighingFigures(const TransactionKind& kind, double net, double adjW, double price, int decimals,
                                bool generous) {
  WeighingFigures f;
  f.net = net;
  f.quantity = net - adjW;
  // For example, a quantity of 1500 at PRICE 20 gives 30 before XROUND, while an unpriced kind
  // keeps amount 0.
  if (kind.priced) f.amount = common::xround(f.quantity * price / 1000.0, decimals, generous);
  return f;
}

}  // namespace storage
