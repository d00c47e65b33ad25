/*
 * Turns one transaction into what its booking adds to the merchants' day records: the business day
 * from date, time and cut-off, and per party the amount, fees and quantity, each multiplied by the
 * sign. The kind's posting rule picks the fields and whether a seller's share comes first. A
 * weighing kind derives its amount and quantity from its weights and price.
 */
#include "accounts/status_posting.h"

#include "accounts/business_day.h"
#include "storage/weighing_figures.h"

namespace accounts {

Booking bookingOf(const Transaction& t, int sign, const std::string& cutOff, int decimals, bool generous) {
  Booking b;
  b.day = businessDay(t.date, t.time, cutOff);
  const storage::TransactionKind* kind = storage::transactionKind(t.kind);
  // An unknown kind yields the day with no postings.
  if (!kind) return b;
  const storage::PostingRule& rule = kind->posting;
  const double s = sign;
  bool seller = false;
  auto add = [&](const std::string& code, const char* field, double v) {
    b.postings.push_back({code, field, v, seller});
  };
  double amount = t.amount, quantity = 0;
  if (kind->weighing) {
    const storage::WeighingFigures f =
        storage::weighingFigures(*kind, storage::bookedNet(*kind, t.win, t.wout), t.adjW, t.price, decimals, generous);
    amount = f.amount;
    quantity = f.quantity;
  }
  // One party's share: the amount, the ticket's fees, the quantity, each with the party's sign.
  auto party = [&](const std::string& code, double partySign, bool charges) {
    if (rule.amountField) add(code, rule.amountField, rule.amountSign * partySign * amount * s);
    if (charges && rule.charges == storage::Charges::All) {
      add(code, "M_MOV", t.move * s);
      add(code, "M_SCL", t.scale * s);
      add(code, "M_OTH", t.adjM * s);
    } else if (charges && rule.charges == storage::Charges::ScaleOnly) {
      add(code, "M_SCL", t.scale * s);
    }
    if (rule.quantityField) add(code, rule.quantityField, rule.quantitySign * partySign * quantity * s);
  };
  if (rule.sellerFirst) {
    seller = true;
    party(t.farmer, -1, true);
    seller = false;
  }
  // After a seller's share the fees are not added again, so the company gets the amount and
  // quantity only.
  party(t.company, +1, !rule.sellerFirst);
  add(t.company, rule.countField, s);
  return b;
}

}  // namespace accounts
