/*
 * Loads a report definition. The text file is found under CDRV1 and copied line by line into the
 * per-user RepPrn table under CDRV4, which is then walked record by record. Directive lines fill
 * local slots that keep each value with its record number, and section lines are parsed, compiled
 * when their command evaluates an expression, and filed by letter. Only after the walk are the
 * directives published as run variables and checked for completeness. The key, item, group and
 * code expressions are compiled last, each error naming its directive's own line.
 */
#include "reports/report_definition.h"

#include <algorithm>

#include "common/config_number.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "xbase/text_transfer.h"

namespace reports {

using common::thai;
using xbase::Value;

std::string reportTitle() { return thai("  ส่วนจัดทำรายงาน"); }
std::string reportMakingTitle() { return thai("  ส่วนการจัดทำรายงาน"); }

namespace {

std::string userCode(xbase::Runtime& rt) {
  std::string user = common::globalText(rt, "CUSER");
  user.erase(std::remove(user.begin(), user.end(), ' '), user.end());
  return user;
}

// Opens RepPrn emptied: an existing table is opened exclusively first and then emptied, so that
// a run of the same user elsewhere keeps its definition until this one has the table.
bool openRepPrn(xbase::Runtime& rt, storage::TableAccess& access, const std::string& path) {
  xbase::Workspace& ws = rt.workspace();
  // A RepPrn still open from an earlier load is closed first, so the table can be opened again and
  // emptied.
  if (xbase::WorkArea* old = ws.find("REPPRN")) old->close();
  ws.select(ws.freeArea());
  return rt.guard("REPPRN", [&] {
    if (!platform::isFile(path)) xbase::DbfTable::create(path, {{"CODE", 'C', 200, 0}});
    // NET_USE receives the path without its four-character ".DBF" suffix.
    if (!access.NET_USE(path.substr(0, path.size() - 4), true, 5, "RepPrn")) return false;
    // zap empties the area now current, which is the one NET_USE has just opened into the free
    // area selected above.
    ws.current().zap();
    return true;
  }, false);
}

// Compiles text (an empty one as the empty text) naming the definition line on failure.
bool compileAt(xbase::Runtime& rt, const std::string& file, int line, const std::string& text, Compiled& out) {
  xbase::SourceScope source(rt, {file, line});
  try {
    // A blank X or Y still compiles, as the literal empty text.
    out = rt.compile(text.empty() ? "\"\"" : text);
    return true;
  } catch (const xbase::Error& e) {
    xbase::ErrorInfo info = e.info();
    info.fileName = file;
    info.line = line;
    // canDefault lets the handler take a default, yet this function still returns false, so the
    // load ends as Failed.
    info.canDefault = true;
    rt.raise(std::move(info));
    return false;
  }
}

bool evaluatesExpression(const std::string& command) {
  // Only these commands carry an expression: LO evaluates Y and the others evaluate X.
  return command == "LF" || command == "NF" || command == "SM" || command == "NA" || command == "LO";
}

struct Directive {
  std::string value;
  int line = 0;
};

}  // namespace

DefinitionLoad loadDefinition(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
                              const ReportCode& code, ReportDefinition& out) {
  const std::string cdrv1 = common::trimmedRight(common::globalText(rt, "CDRV1", ".\\"));
  // A code that is not a plain file name gets an empty path and is reported as Missing, just like
  // a file that does not exist.
  const std::string file = namesDefinitionFile(code) ? access.hostFile(cdrv1, code.code, ".txt") : std::string();
  if (file.empty() || !platform::isFile(file)) {
    ui.message(thai("ไม่พบรูปแบบรายงาน ") + code.code, reportTitle());
    return DefinitionLoad::Missing;
  }
  const std::string cdrv4 = common::trimmedRight(common::globalText(rt, "CDRV4", ".\\"));
  // The work table is "R_" plus the user code with its blanks removed, for example CUSER "A B"
  // gives R_AB.DBF in CDRV4.
  const std::string work = access.hostFile(cdrv4, "R_" + userCode(rt), ".DBF");
  if (work.empty() || !openRepPrn(rt, access, work)) {
    ui.message(thai("แฟ้มรายงานกำลังถูกใช้งาน"), reportMakingTitle());
    return DefinitionLoad::InUse;
  }
  xbase::WorkArea& repPrn = rt.workspace().current();
  // out is reset only after RepPrn is open, so a Missing or InUse result leaves the caller's
  // definition as it was.
  out = ReportDefinition{};
  out.file = file;
  out.repPrnArea = repPrn.number();
  if (!rt.guard("REPPRN", [&] {
        xbase::appendFromSdf(repPrn, file);
        repPrn.flushRecord();
        return true;
      }, false))
    return DefinitionLoad::Failed;

  xbase::MemVars& vars = rt.vars();
  Directive drive, files, index, items, group, form, code1, code2;
  for (repPrn.goTop(); !repPrn.eof(); repPrn.skip(1)) {
    const std::string text = repPrn.get("CODE").asText();
    // The record number equals the file line because the emptied table receives one record per
    // line. It is kept for error positions and for REPMAKE's goTo.
    const int line = static_cast<int>(repPrn.recNo());
    if (isDirective(text)) {
      const DirectiveLine d = parseDirective(text);
      const Directive at{d.value, line};
      if (d.keyword == "DRIVE") {
        // Evaluated as it is read, with RepPrn current on its own line.
        Compiled e;
        if (!compileAt(rt, file, line, d.value, e)) return DefinitionLoad::Failed;
        xbase::SourceScope source(rt, {file, line});
        // A DRIVE that fails when evaluated, or gives a value that is not text, becomes an empty
        // drive, and the definition is then Incomplete.
        const Value v = rt.guard("DRIVE", [&] { return e->eval(rt); }, Value::text(""));
        drive = {v.type() == Value::Type::Text ? common::trimmed(v.asText()) : std::string(), line};
      } else if (d.keyword == "FILES") files = at;
      else if (d.keyword == "INDEX") index = at;
      else if (d.keyword == "ITEMS") items = at;
      else if (d.keyword == "GROUP") group = at;
      else if (d.keyword == "FORMS") form = at;
      else if (d.keyword == "CODE1") code1 = at;
      else if (d.keyword == "CODE2") code2 = at;
      else if (d.keyword == "EJECT") out.eject = d.value.substr(0, 1);
      else if (d.keyword == "LEFTM") out.leftMargin = common::configNumber(d.value) / 100.0;
      else if (d.keyword == "TOTBT") out.totalLines = static_cast<int>(common::configNumber(d.value) / 100.0);
      else if (d.keyword == "SUBBT") out.subtotalLines = static_cast<int>(common::configNumber(d.value) / 100.0);
      continue;
    }
    SectionLine s = parseSection(text);
    // Lines whose first letter is not a section letter, blank lines among them, are skipped.
    if (!isSectionLetter(s.letter)) continue;
    CompiledLine c{line, std::move(s), nullptr};
    if (evaluatesExpression(c.section.command) &&
        !compileAt(rt, file, line, c.section.command == "LO" ? c.section.y : c.section.x, c.expression))
      return DefinitionLoad::Failed;
    // isSectionLetter admits only capital letters, so letter - 'A' stays within the 26 slots.
    out.sections[static_cast<size_t>(c.section.letter - 'A')].push_back(std::move(c));
  }
  out.drive = drive.value;
  out.files = files.value;
  out.index = index.value;
  out.items = items.value;
  out.group = group.value;
  out.form = form.value;
  out.code1 = code1.value;
  out.code2 = code2.value;
  const std::pair<const char*, const std::string*> texts[] = {
      {"CDRV", &out.drive},     {"CDRN", &out.files}, {"CDRX", &out.index},   {"CFMITEM", &out.items},
      {"CFGROUP", &out.group}, {"CFORM", &out.form}, {"CCODE1", &out.code1}, {"CCODE2", &out.code2}};
  // The run variables are set before the completeness check, so an Incomplete definition still
  // leaves its partial values in CDRV and the others.
  for (const auto& [name, value] : texts) vars.assign(name, Value::text(*value));
  vars.assign("CEJECT", Value::text(out.eject));
  vars.assign("COFFSET", Value::number(out.leftMargin));
  vars.assign("CREPBOT", Value::number(out.totalLines));
  vars.assign("CREPSUB", Value::number(out.subtotalLines));
  for (const Directive* d : {&drive, &files, &index, &items, &group, &form, &code1, &code2}) {
    if (d->value.empty()) {
      ui.message(thai("รูปแบบรายงานระบุเงื่อนไขไม่ครบ"), reportTitle());
      return DefinitionLoad::Incomplete;
    }
  }
  Compiled key;
  // The INDEX key is compiled only to check it and is then discarded; the other four expressions
  // are kept in out.
  if (!compileAt(rt, file, index.line, index.value, key) || !compileAt(rt, file, items.line, items.value, out.itemsExpr) ||
      !compileAt(rt, file, group.line, group.value, out.groupExpr) ||
      !compileAt(rt, file, code1.line, code1.value, out.code1Expr) ||
      !compileAt(rt, file, code2.line, code2.value, out.code2Expr))
    return DefinitionLoad::Failed;
  return DefinitionLoad::Loaded;
}

}  // namespace reports
