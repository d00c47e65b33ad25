// A small yard for the report tests: the report globals, the code tables (merchants M01-M03,
// products, farmers), the buy-in table WDATA1 with the weighings a test adds, and definitions
// written line by line in their columns. run() prepares and prints a report onto a recording
// surface.
#pragma once

#include <string>
#include <vector>

#include "reports/report_run.h"
#include "storage/catalogue.h"
#include "support/recording_surface.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace testsupport {

// Each fixture starts with code tables M01-M03, P01-P02 and F01, and an empty WDATA1; all the
// folder globals point to the current folder.
struct ReportFixture : YardFixture {
  ReportFixture() {
    // The globals are declared before set() assigns them. CCUTTM is 24:00 so that the 10:00
    // weighings of the tests fall on their own day.
    station.declareDefaults(app::kReportGlobals);
    station.declareDefaults({"CCUTTM"});
    set("CDRV1", ".\\");
    set("CDRV2", ".\\");
    set("CDRV4", ".\\");
    set("CUSER", "ADMIN");
    set("CCUTTM", "24:00");
    codeTable("COMPANY", {"M01", "M02", "M03"});
    codeTable("PRODUCT", {"P01", "P02"});
    codeTable("FARMER", {"F01"});
    // WDATA1 starts empty, and weighings() fills it.
    xbase::DbfTable::create(dir.file("wdata1.dbf"), storage::weighingFields());
  }
  void set(const char* name, const std::string& value) { rt.vars().declarePublic(name) = xbase::Value::text(value); }
  void codeTable(const char* name, const std::vector<std::string>& codes) {
    const std::string file = dir.file(platform::asciiLower(name) + ".dbf");
    xbase::DbfTable::create(file, storage::findTable(name)->fields);
    // Every row is written through a workspace of its own, opened exclusive and then closed, so
    // the fixture's ws starts with nothing open. The NAME of each row is NAME plus its code.
    xbase::Workspace other;
    xbase::WorkArea& a = other.area(1);
    a.use(file, xbase::OpenMode::Exclusive);
    for (const std::string& c : codes) {
      a.append();
      a.put("CODE", xbase::Value::text(c));
      a.put("NAME", xbase::Value::text("NAME " + c));
    }
    a.close();
  }
  struct Weighing {
    std::string ticket, company;
    int day = 1;  // of March 2024
    std::string out = "10:00";
    double net = 1000;
    std::string remark3;
    bool deleted = false;
  };
  // Each weighing has STAT 2 and product P01, with its in and out on the same March 2024 day. WIN
  // is net + 5000 and WOUT is 5000, so WIN - WOUT gives net back, 1000 by default. A deleted row
  // is kept but flagged.
  void weighings(const std::vector<Weighing>& list) {
    xbase::Workspace other;
    xbase::WorkArea& a = other.area(1);
    a.use(dir.file("wdata1.dbf"), xbase::OpenMode::Exclusive);
    for (const Weighing& w : list) {
      a.append();
      a.put("STAT", xbase::Value::text("2"));
      a.put("TICKET", xbase::Value::text(w.ticket));
      a.put("COMPANY", xbase::Value::text(w.company));
      a.put("PRODUCT", xbase::Value::text("P01"));
      a.put("REMARK3", xbase::Value::text(w.remark3));
      a.put("DAYIN", xbase::Value::date(xbase::julianFromYmd(2024, 3, w.day)));
      a.put("DAYOUT", xbase::Value::date(xbase::julianFromYmd(2024, 3, w.day)));
      a.put("TMOUT", xbase::Value::text(w.out));
      a.put("WIN", xbase::Value::number(w.net + 5000));
      a.put("WOUT", xbase::Value::number(5000));
      if (w.deleted) a.setDeleted(true);
    }
    a.close();
  }

  // A directive line: keyword in columns 6-10, value from column 18.
  static std::string directive(const std::string& keyword, const std::string& value) {
    return "I    " + keyword + "       " + value;
  }
  // A section line: letter, command (3-4), variant (6-10), P (12-16), then from column 18.
  static std::string section(char letter, const std::string& command, const std::string& variant,
                             const std::string& p = "00000", const std::string& rest = "") {
    // The variant is padded to five characters, so with a two-letter command P starts at column 12
    // and the rest at column 18.
    std::string v = variant;
    v.resize(5, ' ');
    return std::string(1, letter) + " " + command + " " + v + " " + p + " " + rest;
  }
  // The directives of a list of WDATA1 in ticket order, merchant by merchant, for form "2".
  static std::vector<std::string> listDirectives(const std::string& form = "2") {
    // Tests replace lines by index here: FILES at 1, ITEMS at 3 and FORMS at 5.
    return {directive("DRIVE", "CDRV2"),        directive("FILES", "WDATA1"),
            directive("INDEX", "COMPANY+TICKET"), directive("ITEMS", "DETAIL->COMPANY+DETAIL->TICKET"),
            directive("GROUP", "DETAIL->COMPANY"), directive("FORMS", form),
            directive("CODE1", "DETAIL->COMPANY"), directive("CODE2", "DTOS(DETAIL->DAYOUT)+DETAIL->TMOUT")};
  }
  void definition(const std::string& code, const std::vector<std::string>& lines) {
    std::string text;
    // Each line ends in CR LF, and the whole text is stored in code page 874 as the code's .txt
    // file.
    for (const std::string& l : lines) text += l + "\r\n";
    writeFile(dir.file(code + ".txt"), xbase::utf8ToCp874(text));
  }
  reports::ReportRange march(int from = 1, int to = 31, std::string fromCode = "M01", std::string toCode = "M03") {
    return {fromCode, toCode, xbase::julianFromYmd(2024, 3, from), xbase::julianFromYmd(2024, 3, to)};
  }
  reports::RunResult run(const std::string& code, const reports::ReportRange& range,
                         const reports::StatementBuild& build = {}) {
    reports::ReportRun r(rt, access, ui);
    // If prepare refuses, a default RunResult comes back, and the refusal shows in said().
    if (!r.prepare(code, "A REPORT")) return {};
    return r.REPCREA(range, surface, build);
  }
  // The texts drawn, "page:text" in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& d : surface.drawn)
      if (d.kind == "text") out.push_back(std::to_string(d.page) + ":" + xbase::cp874ToUtf8(d.text));
    return out;
  }
  std::string said() const { return ui.said.empty() ? std::string() : xbase::cp874ToUtf8(ui.said.back().text); }
  // Only the fixture's own workspace ws is scanned, area by area, up to kMaxAreas.
  bool anyTableOpen() {
    for (int n = 1; n <= xbase::Workspace::kMaxAreas; ++n)
      if (ws.area(n).isOpen()) return true;
    return false;
  }

  RecordingSurface surface;
};

}  // namespace testsupport
