// What a report code says by itself: its class (the first three characters), whether a
// statement prints through the generic engine (fourth character "0"), which code table the code
// fields of form "1" look up (fifth character), and whether the report leaves out weighings with
// a third remark (codes beginning with "TRN0101").
#pragma once

#include <string>

namespace reports {

enum class ReportClass {
  Transactions,  // "TRN": straight over one table
  Statement,     // "STA": over the statement work tables
  Codes,         // "COD": over one table opened shared
  Unknown,
};

struct ReportCode {
  std::string code;  // trimmed
  ReportClass reportClass = ReportClass::Unknown;
  bool statementLayout = false;  // STA printed by the statement layout, not the generic engine
  // The code table of form "1"'s lookup: 1 farmers, 2 merchants, 3 employees, 4 report codes,
  // 5 products; 0 when the fifth character is none of these (codes are taken without a lookup).
  int lookupTable = 0;
  bool dropsThirdRemark = false;
};

ReportCode parseReportCode(const std::string& code);

// Whether the code can name a definition file: a plain file name, nothing that leaves the
// code-table folder.
bool namesDefinitionFile(const ReportCode& code);

}  // namespace reports
