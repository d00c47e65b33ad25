// The terms of a period closing: the settings of the closing station's configuration that its
// results depend on (cut-off, rounding, the general service rate, the general interest method,
// thresholds and rates, the interest and service bases). Each run records the terms it used in
// closing.lck; a station whose terms differ from the recorded run's would give other results for
// the same days, so the difference is put to the operator before it closes.
#pragma once

#include <string>
#include <vector>

#include "storage/closing_lock.h"
#include "xbase/runtime.h"

namespace accounts {

// The interest terms: method "S" stepped, anything else one rate for the whole amount; four
// thresholds in baht and five rates in percent per day.
struct InterestTerms {
  std::string method;
  double levels[4] = {0, 0, 0, 0};
  double rates[5] = {0, 0, 0, 0, 0};
};

struct ClosingSettings {
  std::string cutOff;             // CCUTTM
  int decimals = 2;               // CAMTFIX
  bool generous = false;          // CDECCOR
  double service = 0.1;           // CSERVICE
  InterestTerms general;          // CLEVELC, CLEVEL1..4, CINT_R1..5
  std::string interestBase;       // CCALCBSER
  std::string serviceBase;        // CCSERIO
};

// The settings as the station's globals hold them (the configuration's defaults where one is
// missing).
ClosingSettings closingSettings(xbase::Runtime& rt);

// The settings as recorded, by section and key, each value as text that gives it back exactly.
storage::ClosingTerms termsOf(const ClosingSettings& s);

struct TermChange {
  std::string setting, recorded, now;
};

// The settings whose value differs between the recorded run and now; none when the record holds
// no terms (an older run).
std::vector<TermChange> termChanges(const storage::ClosingTerms& recorded, const storage::ClosingTerms& now);

// The question the closing dialog asks (code page 874): the recorded run, each setting with its
// recorded value and this station's, and whether to close with this station's.
std::string termsQuestion(const storage::ClosingRecord& recorded, const std::vector<TermChange>& changes);

// The same for a log or a terminal (plain ASCII but for the run's description):
// "Calc/Rate2 0.2 (last closing) / 0.3 (this station)", the settings parted by "; ".
std::string termsDifference(const std::vector<TermChange>& changes);

}  // namespace accounts
