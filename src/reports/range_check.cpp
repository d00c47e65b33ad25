/*
 * Checks a range field by field. rangeFieldFault judges one field from the form's lookup table
 * number and its dates flag, and rangeFault asks it about each field in a fixed order and stops at
 * the first fault.
 */
#include "reports/range_check.h"

#include "common/day_entry.h"
#include "common/thai_text.h"
#include "common/trim.h"

namespace reports {

std::optional<RangeFault> rangeFieldFault(const ReportForm& form, const ReportRange& range, RangeField field) {
  std::string message;
  switch (field) {
    case RangeField::FromCode:
    case RangeField::ToCode: {
      // Only lookup tables 1 to 5 require a code; with table 0 an empty code passes.
      const bool lookedUp = form.lookupTable >= 1 && form.lookupTable <= 5;
      const std::string& code = field == RangeField::FromCode ? range.fromCode : range.toCode;
      if (lookedUp && common::trimmed(code).empty()) message = common::thai("กรุณาระบุรหัส");
      break;
    }
    case RangeField::FromDay:
    case RangeField::ToDay:
      // An empty text from dayEntryFault leaves message empty, and so the day passes.
      if (form.dates) message = common::dayEntryFault(field == RangeField::FromDay ? range.fromDay : range.toDay);
      break;
  }
  if (message.empty()) return std::nullopt;
  return RangeFault{field, message};
}

std::optional<RangeFault> rangeFault(const ReportForm& form, const ReportRange& range) {
  for (RangeField f : {RangeField::FromCode, RangeField::ToCode, RangeField::FromDay, RangeField::ToDay})
    if (auto fault = rangeFieldFault(form, range, f)) return fault;
  return std::nullopt;
}

}  // namespace reports
