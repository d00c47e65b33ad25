/*
 * Groups every STATUS record by its stored DATE and CODE text, reading records 1 upward, and
 * returns only the groups holding more than one record, ordered by date and then code.
 */
#include "accounts/day_record_duplicates.h"

#include <map>

namespace accounts {

std::vector<DuplicateDay> duplicateDays(xbase::DbfTable& status) {
  const int date = status.fieldIndex("DATE"), code = status.fieldIndex("CODE");
  std::map<std::pair<std::string, std::string>, std::vector<uint32_t>> keys;
  // A table lacking either field gives an empty result.
  for (uint32_t r = 1; date >= 0 && code >= 0 && r <= status.recCount(); ++r) {
    status.goTo(r);
    const std::string day(status.raw(date));
    if (day.find_first_not_of(' ') == std::string::npos) continue;
    keys[{day, std::string(status.raw(code))}].push_back(r);
  }
  std::vector<DuplicateDay> out;
  for (auto& [key, records] : keys)
    if (records.size() > 1) out.push_back({key.first, key.second, std::move(records)});
  return out;
}

}  // namespace accounts
