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
  const std::string& m = t.company;
  switch (t.kind) {
    case 1:
      add(m, "M_BUY", weighingAmount(t, decimals, generous) * s);
      add(m, "P_IN", quantity(t) * s);
      add(m, "Q_W1", s);
      break;
    case 2:
      add(m, "M_MOV", t.move * s);
      add(m, "M_SCL", t.scale * s);
      add(m, "M_OTH", t.adjM * s);
      add(m, "P_OUT", quantity(t) * s);
      add(m, "Q_W2", s);
      break;
    case 3: {
      const double amount = weighingAmount(t, decimals, generous);
      add(t.farmer, "M_TRN", amount * s);
      add(t.farmer, "M_MOV", t.move * s);
      add(t.farmer, "M_SCL", t.scale * s);
      add(t.farmer, "M_OTH", t.adjM * s);
      add(t.farmer, "P_TRN", -quantity(t) * s);
      add(m, "M_TRN", -amount * s);
      add(m, "P_TRN", quantity(t) * s);
      add(m, "Q_W3", s);
      break;
    }
    case 4:
    case 5:
      add(m, "M_MOV", t.move * s);
      add(m, "M_SCL", t.scale * s);
      add(m, "M_OTH", t.adjM * s);
      add(m, t.kind == 4 ? "P_MOV" : "P_INC", quantity(t) * s);
      add(m, t.kind == 4 ? "Q_W4" : "Q_W5", s);
      break;
    case 6:
      add(m, "M_SCL", t.scale * s);
      add(m, "Q_W6", s);
      break;
    case 7:
      add(m, "M_IN", t.amount * s);
      add(m, "Q_R1", s);
      break;
    case 8:
      add(m, "M_OUT", t.amount * s);
      add(m, "Q_R2", s);
      break;
    case 9:
      add(m, "P_ADJ", t.amount * s);
      add(m, "Q_SK", s);
      break;
    default:
      break;
  }
  return b;
}

}  // namespace accounts
