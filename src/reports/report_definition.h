// A report definition, read once per run: the file CDRV1 + code + ".txt" appended into the
// definition work table RepPrn (CDRV4 + "R_" + user, one record per line, opened exclusively
// for the run), its directive lines applied to the run variables and its section lines parsed
// and compiled. Every expression is compiled before anything is printed: a definition with one
// that does not compile prints nothing, and the error (through the runtime's handler) names the
// file and the line.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/operator_interface.h"
#include "reports/definition_line.h"
#include "reports/report_code.h"
#include "storage/table_access.h"
#include "xbase/expression.h"

namespace reports {

using Compiled = std::shared_ptr<const xbase::Expression>;

struct CompiledLine {
  int line = 0;  // in the file, the record of RepPrn
  SectionLine section;
  Compiled expression;  // X or Y, for the commands that evaluate one
};

struct ReportDefinition {
  std::string file;  // host path
  int repPrnArea = 0;
  // The directive values, as the run variables of the same meaning hold them.
  std::string drive, files, index, items, group, form, code1, code2, eject = "N";
  double leftMargin = 0;  // inches
  int totalLines = 0, subtotalLines = 0;
  Compiled itemsExpr, groupExpr, code1Expr, code2Expr;
  // Section lines by letter, in file order.
  const std::vector<CompiledLine>& section(char letter) const { return sections[static_cast<size_t>(letter - 'A')]; }
  std::array<std::vector<CompiledLine>, 26> sections;
};

enum class DefinitionLoad { Loaded, Missing, InUse, Incomplete, Failed };

// Loads the definition of the report code and sets the directive run variables (CDRV, CDRN,
// CDRX, CFMITEM, CFGROUP, CFORM, CCODE1, CCODE2, CEJECT, COFFSET, CREPBOT, CREPSUB: they must
// be declared). The operator is told of Missing ("ไม่พบรูปแบบรายงาน " + code, also for a code
// that is no plain file name), InUse ("แฟ้มรายงานกำลังถูกใช้งาน") and Incomplete
// ("รูปแบบรายงานระบุเงื่อนไขไม่ครบ"); Failed: an expression did not compile (the handler had
// it). RepPrn stays open after Loaded.
DefinitionLoad loadDefinition(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
                              const ReportCode& code, ReportDefinition& out);

// Box titles of the report operation's messages.
std::string reportTitle();        // "  ส่วนจัดทำรายงาน"
std::string reportMakingTitle();  // "  ส่วนการจัดทำรายงาน"

}  // namespace reports
