/*
 * Splits a trimmed report code into the flags the report run branches on. It compares an
 * upper-cased copy, so the class and the flags do not depend on case.
 */
#include "reports/report_code.h"

#include "common/trim.h"
#include "platform/host_path.h"

namespace reports {

ReportCode parseReportCode(const std::string& text) {
  ReportCode c;
  c.code = common::trimmed(text);
  const std::string upper = platform::asciiUpper(c.code);
  // substr takes fewer characters from a short code, so "TR" matches no class and stays Unknown.
  const std::string cls = upper.substr(0, 3);
  if (cls == "TRN") c.reportClass = ReportClass::Transactions;
  else if (cls == "STA") c.reportClass = ReportClass::Statement;
  else if (cls == "COD") c.reportClass = ReportClass::Codes;
  c.statementLayout = c.reportClass == ReportClass::Statement && upper.size() > 3 && upper[3] != '0';
  if (upper.size() > 4 && upper[4] >= '1' && upper[4] <= '5') c.lookupTable = upper[4] - '0';
  c.dropsThirdRemark = upper.rfind("TRN0101", 0) == 0;
  return c;
}

bool namesDefinitionFile(const ReportCode& code) {
  return !code.code.empty() && platform::isPlainFileName(code.code + ".txt");
}

}  // namespace reports
