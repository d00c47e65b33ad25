/*
 * Checks the range a report dialog hands over before a run. reports::rangeFault returns the first
 * field it refuses, with its message, or nothing when it accepts the range, and
 * reports::rangeFieldFault must agree about that field. Each case pairs a report form with a range
 * typed as text. The days go through the same conversion a date field uses, so impossible days
 * such as 31 February reach the check in that form.
 */
#include "reports/range_check.h"

#include <gtest/gtest.h>

#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace {

using reports::RangeField;

// The range as typed in the dialog: days read as a date field reads them.
reports::ReportRange typed(const char* fromCode, const char* toCode, const char* fromDay, const char* toDay) {
  // Default settings read the typed days as day/month/year; the 31 February and month 13 cases
  // depend on that order.
  const xbase::Settings settings;
  return {fromCode, toCode, xbase::textToDate(fromDay, settings), xbase::textToDate(toDay, settings)};
}

TEST(ReportRangeCheck, EmptyLookedUpCodesAndDaysThatDoNotExistAreRefused) {
  // asTyped differs from farmers only in its third field, 0, and with it even empty codes pass;
  // merchants is the only form that has its dates checked.
  const reports::ReportForm merchants{'2', true, 2, {}};
  const reports::ReportForm farmers{'1', false, 1, {}};
  const reports::ReportForm asTyped{'1', false, 0, {}};
  const char* kDay = "กรุณาระบุวันที่ให้ถูกต้อง";
  const char* kCode = "กรุณาระบุรหัส";
  // In the empty first code case the first day is empty too, yet FromCode is reported, so a code
  // fault is found before a day fault.
  struct Case {
    const char* what;
    const reports::ReportForm& form;
    reports::ReportRange range;
    std::optional<RangeField> field;
    const char* message;
  } cases[] = {
      {"a whole range", merchants, typed("M01", "M09", "01/02/2026", "28/02/2026"), {}, ""},
      {"31 February", merchants, typed("M01", "M09", "31/02/2026", "28/02/2026"), RangeField::FromDay, kDay},
      {"29 February of a common year", merchants, typed("M01", "M09", "01/02/2026", "29/02/2026"), RangeField::ToDay, kDay},
      {"29 February of a leap year", merchants, typed("M01", "M09", "29/02/2028", "29/02/2028"), {}, ""},
      {"month 13", merchants, typed("M01", "M09", "01/13/2026", "01/01/2026"), RangeField::FromDay, kDay},
      {"an empty last day", merchants, typed("M01", "M09", "01/02/2026", "  /  /    "), RangeField::ToDay, kDay},
      {"an empty first code", merchants, typed("   ", "M09", "  /  /    ", "01/02/2026"), RangeField::FromCode, kCode},
      {"an empty last code", farmers, typed("F01", "", "", ""), RangeField::ToCode, kCode},
      {"no dates on form 1", farmers, typed("F01", "F09", "", ""), {}, ""},
      {"codes taken as typed", asTyped, typed("", "", "", ""), {}, ""},
  };
  // A refused range must match on field and message, with the message converted back from code
  // page 874; an accepted range only needs rangeFault to return nothing.
  for (const Case& c : cases) {
    const auto fault = reports::rangeFault(c.form, c.range);
    ASSERT_EQ(fault.has_value(), c.field.has_value()) << c.what;
    if (!fault) continue;
    EXPECT_EQ(fault->field, *c.field) << c.what;
    EXPECT_EQ(xbase::cp874ToUtf8(fault->message), c.message) << c.what;
    EXPECT_TRUE(reports::rangeFieldFault(c.form, c.range, *c.field)) << c.what;
  }
}

}  // namespace
