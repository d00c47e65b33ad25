// The checks of a report's range as the range dialog takes it: a code of a form whose codes are
// looked up in a table must be given (an empty one finds no code), and a form with dates needs a
// day that exists at both ends. Each fault is told in the operator's words, and the dialog puts
// the focus back on its field.
#pragma once

#include <optional>
#include <string>

#include "reports/report_run.h"

namespace reports {

enum class RangeField { FromCode, ToCode, FromDay, ToDay };

struct RangeFault {
  RangeField field;
  std::string message;  // code page 874
};

// The fault of one field of the range, if any.
std::optional<RangeFault> rangeFieldFault(const ReportForm& form, const ReportRange& range, RangeField field);
// The first field of the range, in the dialog's order, that is refused.
std::optional<RangeFault> rangeFault(const ReportForm& form, const ReportRange& range);

}  // namespace reports
