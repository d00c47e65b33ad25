/*
 * Decides which entry fields each dialog kind has, checks those fields one at a time, and builds
 * the RequestScope a pull asks for from the entries. fault applies fieldFault in dialog order and
 * returns the first refusal, and fieldFault never refuses a field the kind lacks.
 */
#include "transfer/pull_form.h"

#include "common/day_entry.h"
#include "common/thai_text.h"
#include "common/trim.h"

namespace transfer {

using common::thai;

bool PullForm::has(PullField field) const {
  switch (field) {
    case PullField::Code: return true;
    case PullField::Password: return kind_ == PullFormKind::Modem || kind_ == PullFormKind::Cable;
    case PullField::First:
    case PullField::Last: return kind_ != PullFormKind::DiskRead;
    case PullField::Telephone: return kind_ == PullFormKind::Modem;
  }
  // Reached only for a value outside the enum; such a field counts as absent.
  return false;
}

std::optional<PullFault> PullForm::fieldFault(const PullEntry& entry, PullField field) const {
  if (!has(field)) return std::nullopt;
  std::string message;
  switch (field) {
    case PullField::Code:
      if (common::trimmed(entry.code).empty()) message = thai("กรุณาระบุรหัสพ่อค้า");
      break;
    case PullField::Password:
      if (common::trimmed(entry.password).empty()) message = thai("กรุณาระบุ Password");
      break;
    case PullField::First:
      message = common::dayEntryFault(entry.first);
      // The day limit is checked only once the date itself reads, and not for the diskette-writing
      // dialog. With today_ at day 1000, a first day of 910 is refused and 911 is accepted; the
      // message names 89 days.
      if (message.empty() && kind_ != PullFormKind::DiskWrite && entry.first <= today_ - kPullDaysBack)
        message = thai("วันที่เริ่มต้นย้อนหลังได้ไม่เกิน ") + std::to_string(kPullDaysBack - 1) + thai(" วัน");
      break;
    // The last date gets only the day check: no limit and no comparison with the first date.
    case PullField::Last: message = common::dayEntryFault(entry.last); break;
    case PullField::Telephone:
      message = readLinkAddress(entry.telephone).fault;
      break;
  }
  if (message.empty()) return std::nullopt;
  return PullFault{field, message};
}

std::optional<PullFault> PullForm::fault(const PullEntry& entry) const {
  for (PullField f : {PullField::Code, PullField::Password, PullField::First, PullField::Last, PullField::Telephone})
    if (auto found = fieldFault(entry, f)) return found;
  return std::nullopt;
}

RequestScope PullForm::scope(const PullEntry& entry, const std::string& allMerchantsCode) {
  RequestScope s;
  s.code = common::trimmed(entry.code);
  const std::string all = common::trimmed(allMerchantsCode);
  // An empty all-merchants code never matches, so an empty entered code never asks for every
  // merchant. Both sides are trimmed and compared whole.
  s.everyMerchant = !all.empty() && s.code == all;
  s.first = entry.first;
  s.last = entry.last;
  return s;
}

}  // namespace transfer
