#include "accounts/status_posting.h"

#include <cmath>

#include "accounts/business_day.h"
#include "common/number_helpers.h"

namespace accounts {

double netWeight(const Transaction& t) { return t.kind == 4 ? t.win - t.wout : std::fabs(t.win - t.wout); }

double quantity(const Transaction& t) { return netWeight(t) - t.adjW; }

double weighingAmount(const Transaction& t, int decimals, bool generous) {
  return common::xround(quantity(t) * t.price / 1000.0, decimals, generous);
}

Booking bookingOf(const Transaction& t, int sign, const std::string& cutOff, int decimals, bool generous) {
  Booking b;
  b.day = businessDay(t.date, t.time, cutOff);
  const double s = sign;
  auto add = [&](const std::string& code, const char* field, double v) { b.postings.push_back({code, field, v}); };
  // Unloading, scale and other charges of a weighing, booked to one merchant.
  auto charges = [&](const std::string& code) {
    add(code, "M_MOV", t.move * s);
    add(code, "M_SCL", t.scale * s);
    add(code, "M_OTH", t.adjM * s);
  };
  static const char* const kCount[] = {"", "Q_W1", "Q_W2", "Q_W3", "Q_W4", "Q_W5", "Q_W6", "Q_R1", "Q_R2", "Q_SK"};
  if (t.kind < 1 || t.kind > 9) return b;
  const std::string& m = t.company;
  switch (t.kind) {
    case 1:
      add(m, "M_BUY", weighingAmount(t, decimals, generous) * s);
      add(m, "P_IN", quantity(t) * s);
      break;
    case 2:
      charges(m);
      add(m, "P_OUT", quantity(t) * s);
      break;
    case 3: {
      // The selling merchant first: money in, quantity out, and the ticket's charges.
      const double amount = weighingAmount(t, decimals, generous);
      add(t.farmer, "M_TRN", amount * s);
      charges(t.farmer);
      add(t.farmer, "P_TRN", -quantity(t) * s);
      add(m, "M_TRN", -amount * s);
      add(m, "P_TRN", quantity(t) * s);
      break;
    }
    case 4:
    case 5:
      charges(m);
      add(m, t.kind == 4 ? "P_MOV" : "P_INC", quantity(t) * s);
      break;
    case 6:
      add(m, "M_SCL", t.scale * s);
      break;
    default: {
      static const char* const kDocumentField[] = {"M_IN", "M_OUT", "P_ADJ"};
      add(m, kDocumentField[t.kind - 7], t.amount * s);
      break;
    }
  }
  add(m, kCount[t.kind], s);
  return b;
}

}  // namespace accounts
