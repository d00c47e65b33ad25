/*
 * Reads the station's closing settings from its globals and turns them into the named text terms a
 * run records. It also compares recorded terms with the current ones, to build the operator's
 * question or a log line. termsOf lists the settings in a fixed order, which becomes the order in
 * which termChanges reports them.
 */
#include "accounts/closing_terms.h"

#include <charconv>
#include <map>

#include "accounts/business_day.h"
#include "common/globals.h"
#include "common/thai_text.h"

namespace accounts {

ClosingSettings closingSettings(xbase::Runtime& rt) {
  ClosingSettings s;
  s.cutOff = cutOffTime(rt);
  s.decimals = static_cast<int>(common::globalNumber(rt, "CAMTFIX", 2));
  s.generous = common::globalYes(rt, "CDECCOR");
  s.service = common::globalNumber(rt, "CSERVICE", 0.1);
  s.general.method = common::globalText(rt, "CLEVELC", "S");
  const double levels[4] = {100000, 200000, 500000, 1000000};
  for (int i = 0; i < 4; ++i) s.general.levels[i] = common::globalNumber(rt, "CLEVEL" + std::to_string(i + 1), levels[i]);
  // The default rates are 0.1, 0.2, 0.3, 0.4 and 0.5 for CINT_R1..CINT_R5.
  for (int i = 0; i < 5; ++i) s.general.rates[i] = common::globalNumber(rt, "CINT_R" + std::to_string(i + 1), 0.1 * (i + 1));
  s.interestBase = common::globalText(rt, "CCALCBSER", "1");
  s.serviceBase = common::globalText(rt, "CCSERIO", "0");
  return s;
}

namespace {

// The shortest text that reads back as the same number.
std::string numberText(double v) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  // to_chars without a format gives the shortest form that reads back the same, so 0.1 is written
  // as 0.1. If it fails, to_string's six fixed decimals are used instead.
  return error == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

}  // namespace

storage::ClosingTerms termsOf(const ClosingSettings& s) {
  storage::ClosingTerms t = {{"Misc/TimeCut", s.cutOff},
                    {"Misc/Decimal", std::to_string(s.decimals)},
                    {"Calc/Decimal", s.generous ? "Y" : "N"},
                    {"Calc/Service", numberText(s.service)},
                    {"Calc/Calc", s.general.method}};
  for (int i = 0; i < 4; ++i) t.emplace_back("Calc/Level" + std::to_string(i + 1), numberText(s.general.levels[i]));
  for (int i = 0; i < 5; ++i) t.emplace_back("Calc/Rate" + std::to_string(i + 1), numberText(s.general.rates[i]));
  t.emplace_back("Calc/Calc.Ser", s.interestBase);
  t.emplace_back("Calc/I/O.Ser", s.serviceBase);
  return t;
}

std::vector<TermChange> termChanges(const storage::ClosingTerms& recorded, const storage::ClosingTerms& now) {
  std::vector<TermChange> changes;
  // An empty recorded list gives no changes at all, whatever the current list holds.
  if (recorded.empty()) return changes;
  // Every setting of either list, in the order the run records them.
  std::map<std::string, std::pair<std::string, std::string>> both;
  std::vector<std::string> order;
  // Names from now come first in their order, then names found only in the recorded list. A name
  // missing from one side keeps an empty text there and so counts as changed. A name repeated
  // within one list keeps its later value.
  for (const auto* terms : {&now, &recorded})
    for (const auto& [name, value] : *terms) {
      if (!both.count(name)) order.push_back(name);
      (terms == &now ? both[name].second : both[name].first) = value;
    }
  for (const std::string& name : order)
    if (both[name].first != both[name].second) changes.push_back({name, both[name].first, both[name].second});
  return changes;
}

std::string termsQuestion(const storage::ClosingRecord& recorded, const std::vector<TermChange>& changes) {
  using common::thai;
  std::string text = thai("เงื่อนไขการคำนวณของเครื่องนี้ต่างจากการคำนวณครั้งก่อน (") + storage::ClosingLock::describe(recorded) + ")";
  for (const TermChange& c : changes)
    text += "\n" + c.setting + thai(": ครั้งก่อน ") + c.recorded + thai(" เครื่องนี้ ") + c.now;
  return text + "\n" + thai("ต้องการคำนวณด้วยเงื่อนไขของเครื่องนี้หรือไม่");
}

std::string termsDifference(const std::vector<TermChange>& changes) {
  std::string text;
  for (const TermChange& c : changes)
    text += (text.empty() ? "" : "; ") + c.setting + " " + c.recorded + " (last closing) / " + c.now + " (this station)";
  return text;
}

}  // namespace accounts
