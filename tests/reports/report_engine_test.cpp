/*
 * Runs the report engine end to end. Definition lines are parsed into directives and section
 * lines, ReportFixture writes the tables and the definition file, and run() prints onto a
 * recording surface whose texts come back as page:text. H lines print at the head, D lines for
 * each detail, S lines after each group and T lines at the end. F lines appear only where a page
 * breaks before the run ends. SM lines add into the CSUM and CTOT slots that S and T print.
 */
#include "reports/report_engine.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "reports/definition_line.h"
#include "reports/report_fixture.h"

namespace {

using testsupport::ReportFixture;
using Lines = std::vector<std::string>;

// Appends to a copy, so a shared base list such as smallList() stays intact for later cases.
Lines with(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Command and variant are upper-cased; P, Q and R are five-digit hundredths, so 00150 reads 1.5,
// 00050 reads 0.5 and 00300 reads 3. x is the text from column 18 on, and y the text from column
// 24 on.
TEST(DefinitionLine, NumbersAreHundredthsAndTextsEndAtColumn200) {
  const reports::SectionLine s = reports::parseSection("d lf sayr1 00150 00050 00300 X");
  EXPECT_EQ(s.letter, 'D');
  EXPECT_EQ(s.command, "LF");
  EXPECT_EQ(s.variant, "SAYR1");
  EXPECT_DOUBLE_EQ(s.p, 1.5);
  EXPECT_DOUBLE_EQ(s.q, 0.5);
  EXPECT_DOUBLE_EQ(s.r, 3);
  EXPECT_EQ(s.x, "00050 00300 X");
  EXPECT_EQ(s.y, "00300 X");
  EXPECT_DOUBLE_EQ(reports::parseSection("D LF SAYR1       X").p, 0);  // a blank field reads as 0
  // The prefix is 17 characters, and the quoted text adds 185 more. x keeps columns 18 to 200,
  // which is 183 characters, so the tail of CUT and the closing quote are cut off.
  const std::string longLine = "D LF SAYR1 00100 \"" + std::string(180, 'A') + "CUT\"";
  EXPECT_EQ(reports::parseSection(longLine).x.size(), 200u - 17u);
  // The keyword, from columns 6-10, and the value, from column 18, are upper-cased; the trailing
  // blanks of the value are dropped.
  const reports::DirectiveLine d = reports::parseDirective("i    files       wdata1  ");
  EXPECT_EQ(d.keyword, "FILES");
  EXPECT_EQ(d.value, "WDATA1");
}

// A small list: the header names the run's code, each detail its ticket, the totals count.
Lines smallList(const std::string& form = "2") {
  // The D SM line adds the value 1 into slot 1 (P 1.00) for each detail, so S prints the count of
  // its group and T the count of the whole run.
  return with(ReportFixture::listDirectives(form),
              {ReportFixture::section('H', "LF", "SAYR1", "00100", "CREPCODE"),
               ReportFixture::section('D', "LF", "SAYR1", "00100", "DETAIL->TICKET"),
               ReportFixture::section('D', "SM", "", "00100", "1"),
               ReportFixture::section('S', "LF", "SAYR1", "00100", "\"S \"+ALLTRIM(STR(CSUM[1]))"),
               ReportFixture::section('F', "LF", "SAYR1", "00100", "\"F\""),
               ReportFixture::section('T', "LF", "SAYR1", "00100", "\"T \"+ALLTRIM(STR(CTOT[1]))")});
}

TEST(ReportRun, PrintsQualifyingWeighingsGroupByGroup) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}, {"000002", "M02"}, {"000003", "M01", 2, "10:00", 1000, "", true},
               {"000004", "M03", 5}, {"000005", "M02", 1}});
  f.definition("TRNLIST", smallList());
  // Only 1 March counts, and only codes M01 to M02. The details are 000001 in M01, and 000002 and
  // 000005 in M02, which gives S 1, then S 2, then T 3.
  const reports::RunResult r = f.run("TRNLIST", f.march(1, 1, "M01", "M02"));
  EXPECT_EQ(r.outcome, reports::RunOutcome::Printed);
  EXPECT_EQ(r.details, 3);
  // The deleted weighing and M03's (outside both ranges) are left out.
  EXPECT_EQ(f.texts(), (Lines{"1:TRNLIST", "1:000001", "1:S 1", "1:000002", "1:000005", "1:S 2", "1:T 3"}));
  // After the run no table stays open, every variable frame is popped, and run variables such as
  // NLINE and CREPCODE are gone.
  EXPECT_FALSE(f.anyTableOpen());
  EXPECT_EQ(f.rt.vars().frameDepth(), 0u);
  EXPECT_EQ(f.rt.vars().find("NLINE"), nullptr);
  EXPECT_EQ(f.rt.vars().find("CREPCODE"), nullptr);
}

TEST(ReportRun, DirectivesAreUpperCasedAndTheLastOneCounts) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}});
  Lines lines = smallList();
  // The first FILES names a table that does not exist. The run still prints, so the later FILES,
  // lower-cased, wins and is read as WDATA1.
  lines[1] = "i    files       wdata9";
  lines.insert(lines.begin() + 2, "i    files       wdata1");
  lines.push_back(ReportFixture::section('T', "LF", "SAYR1", "00100", "\"lower\""));
  f.definition("TRNLIST", lines);
  EXPECT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  EXPECT_EQ(f.texts().back(), "1:lower");  // section lines keep their case
}

TEST(ReportRun, MarginsAndPositionsAreInchesOnTheSurface) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}});
  Lines lines = with(smallList(), {ReportFixture::directive("LEFTM", "00050"),
                                   ReportFixture::section('T', "LO", "SAYL2", "00200", "00150 \"RIGHT\"")});
  f.definition("TRNLIST", lines);
  ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  // 300 dots an inch; NLSPACE = whole part of 3508 / (60 + 5) = 53.
  const auto& first = f.surface.drawn.front();
  // Header line at P 1.00 inch, 300 dots, plus the LEFTM margin of 0.50 inch, 150 dots.
  EXPECT_DOUBLE_EQ(first.x, 1.0 * 300 + 150);
  EXPECT_DOUBLE_EQ(first.y, 53);
  const auto& right = f.surface.drawn.back();
  EXPECT_EQ(right.text, "RIGHT");
  EXPECT_EQ(right.align, common::TextAlign::Right);
  // LO places its text at a fixed spot: the row comes from P (2.00 inches, 600 dots), and the
  // column from the number that leads its text (1.50 inches), plus the margin.
  EXPECT_DOUBLE_EQ(right.x, 1.5 * 300 + 150);
  EXPECT_DOUBLE_EQ(right.y, 2.0 * 300);
  // Font 2 at the default -10 x 2.0: 20 pixels of a 180 dpi printer, 8 points.
  EXPECT_DOUBLE_EQ(right.font.height, 8);
}

struct Refusal {
  const char* name;
  std::string code;
  Lines lines;
  const char* message;
};

TEST(ReportRun, RefusesWhatItCannotPrint) {
  const Lines list = smallList();
  // Indexes follow listDirectives: 0 DRIVE, 1 FILES, 3 ITEMS and 5 FORMS, so without(3) drops
  // ITEMS and replaced(5) changes FORMS.
  auto without = [&](size_t i) {
    Lines l = list;
    l.erase(l.begin() + static_cast<long>(i));
    return l;
  };
  auto replaced = [&](size_t i, const std::string& line) {
    Lines l = list;
    l[i] = line;
    return l;
  };
  const std::vector<Refusal> cases = {
      {"no definition file", "TRNNONE", {}, "ไม่พบรูปแบบรายงาน TRNNONE"},
      {"a code leaving the folder", "../TRNLIST", list, "ไม่พบรูปแบบรายงาน ../TRNLIST"},
      {"no ITEMS", "TRNLIST", without(3), "รูปแบบรายงานระบุเงื่อนไขไม่ครบ"},
      {"DRIVE evaluating empty", "TRNLIST", replaced(0, ReportFixture::directive("DRIVE", "\"\"")),
       "รูปแบบรายงานระบุเงื่อนไขไม่ครบ"},
      {"form 5", "TRNLIST", replaced(5, ReportFixture::directive("FORMS", "5")), "ไม่พบรูปแบบเงื่อนไขที่ระบุ"},
      {"a statement with form 1", "STALIST", replaced(5, ReportFixture::directive("FORMS", "1")),
       "รูปแบบรายงานระบุเงื่อนไขไม่ครบ"},
      {"FILES leaving the folder", "TRNLIST", replaced(1, ReportFixture::directive("FILES", "../WDATA1")),
       "ไม่พบแฟ้ม ../WDATA1"},
      {"an unknown class", "XYZLIST", list, "ไม่พบเงื่อนไขรายงานที่ระบุ"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFixture f;
    f.weighings({{"000001", "M01"}});
    // For ../TRNLIST a valid TRNLIST definition is written, so the refusal can only come from the
    // code reaching outside the folder.
    if (!c.lines.empty()) f.definition(c.code == "../TRNLIST" ? "TRNLIST" : c.code, c.lines);
    const reports::RunResult r = f.run(c.code, f.march());
    // A refusal draws nothing, closes every table and pops every frame; said() gives the last
    // message shown, converted to UTF-8.
    EXPECT_NE(r.outcome, reports::RunOutcome::Printed);
    EXPECT_EQ(f.said(), c.message);
    EXPECT_TRUE(f.surface.drawn.empty());
    EXPECT_FALSE(f.anyTableOpen());
    EXPECT_EQ(f.rt.vars().frameDepth(), 0u);
  }
}

TEST(ReportRun, AnExpressionThatDoesNotCompileNamesItsLineAndPrintsNothing) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}});
  Lines lines = smallList();
  // Appended last, the faulty line is number lines.size() when counted from 1, which is the number
  // the error must carry.
  lines.push_back(ReportFixture::section('T', "LF", "SAYR1", "00100", "\"T\" + ("));
  f.definition("TRNLIST", lines);
  try {
    f.run("TRNLIST", f.march());
    ADD_FAILURE() << "no error";
  } catch (const xbase::Error& e) {
    EXPECT_NE(e.info().fileName.find("TRNLIST.txt"), std::string::npos);
    EXPECT_EQ(e.info().line, static_cast<int>(lines.size()));
  }
  // The error comes before anything is drawn, so the expressions are compiled before printing
  // starts.
  EXPECT_TRUE(f.surface.drawn.empty());
  EXPECT_FALSE(f.anyTableOpen());
  EXPECT_EQ(f.rt.vars().frameDepth(), 0u);
}

TEST(ReportEngine, CommandsThatChangeNothing) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}});
  // Only slots 1 to 30 take SM sums and 1 to 10 take NA names. P 00000 and 03100 add nothing and
  // 01100 is dropped. CTOT[1]+CTOT[30] is 0 + 7 and CDNAME[10] is TEN, which gives 7 TEN 1.
  Lines lines = with(ReportFixture::listDirectives(),
                     {ReportFixture::section('D', "SM", "", "00000", "5"), ReportFixture::section('D', "SM", "", "03100", "5"),
                      ReportFixture::section('D', "SM", "", "03000", "7"), ReportFixture::section('D', "NA", "", "01100", "\"X\""),
                      ReportFixture::section('D', "NA", "", "01000", "\"TEN\""),
                      // A rule before any horizontal one runs from 99999 up to the top.
                      ReportFixture::section('D', "LV", "LINE1", "00100"),
                      // An unknown variant prints nothing and still moves down a line.
                      ReportFixture::section('D', "LF", "SAYX1", "00100", "\"NOT PRINTED\""),
                      ReportFixture::section('T', "LF", "SAYR1", "00100",
                                             "ALLTRIM(STR(CTOT[1]+CTOT[30]))+\" \"+CDNAME[10]+\" \"+STR(NLINE,1)")});
  f.definition("TRNLIST", lines);
  ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  EXPECT_EQ(f.texts(), (Lines{"1:7 TEN 1"}));
  // The LV rule is drawn first, from y 99999 up to 0.
  ASSERT_EQ(f.surface.drawn.front().kind, "line");
  EXPECT_DOUBLE_EQ(f.surface.drawn.front().y, 99999);
  EXPECT_DOUBLE_EQ(f.surface.drawn.front().y2, 0);
}

TEST(ReportEngine, ReplineMovesThePrintPositionDown) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}});
  f.definition("TRNLIST", with(ReportFixture::listDirectives(),
                               {ReportFixture::section('H', "LF", "SAYR1", "00100", "REPLINE(2)"),
                                ReportFixture::section('H', "LF", "SAYR1", "00100", "\"AFTER\"")}));
  ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  ASSERT_EQ(f.texts(), (Lines{"1:AFTER"}));
  EXPECT_DOUBLE_EQ(f.surface.drawn.front().y, 4 * 53);
}

TEST(ReportEngine, ABareCodeIsTheLineItself) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}});
  f.definition("TRNLIST", with(ReportFixture::listDirectives(),
                               {ReportFixture::section('H', "LF", "SAYR1", "00100", "SUBSTR(CODE,1,4)")}));
  ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  EXPECT_EQ(f.texts(), (Lines{"1:H LF"}));
}

TEST(ReportEngine, LeavesOutWeighingsWithAThirdRemarkUnderTrn0101) {
  for (const std::string code : {"TRN0101", "TRN0102"}) {
    SCOPED_TRACE(code);
    ReportFixture f;
    f.weighings({{"000001", "M01"}, {"000002", "M01", 1, "10:00", 1000, "REMARK"}});
    f.definition(code, smallList());
    ASSERT_EQ(f.run(code, f.march()).outcome, reports::RunOutcome::Printed);
    // Under TRN0101 the weighing with REMARK3 is left out and the total counts 1; under TRN0102 it
    // counts, giving 2.
    EXPECT_EQ(f.texts().back(), code == "TRN0101" ? "1:T 1" : "1:T 2");
  }
}

TEST(ReportEngine, TheBusinessDayEndsAtTheCutOff) {
  struct Case {
    int day;
    const char* tickets;
  };
  for (const Case c : {Case{1, "000001"}, Case{2, "000002"}}) {
    ReportFixture f;
    f.set("CCUTTM", "18:00");
    // With the cut-off at 18:00, 18:00 still belongs to 1 March, while 18:01 counts on 2 March. So
    // each one-day range finds exactly one ticket.
    f.weighings({{"000001", "M01", 1, "18:00"}, {"000002", "M01", 1, "18:01"}});
    f.definition("TRNLIST", with(ReportFixture::listDirectives(),
                                 {ReportFixture::section('D', "LF", "SAYR1", "00100", "DETAIL->TICKET")}));
    ASSERT_EQ(f.run("TRNLIST", f.march(c.day, c.day)).outcome, reports::RunOutcome::Printed);
    EXPECT_EQ(f.texts(), (Lines{std::string("1:") + c.tickets}));
  }
}

TEST(ReportEngine, ASubtotalThatDoesNotFitGoesOnTheNextPageWithoutHeader) {
  ReportFixture f;
  f.set("CPAGEL", "10");
  // M01's six details leave 4 of 10 lines after the header's... none: the header takes none.
  std::vector<ReportFixture::Weighing> list;
  for (int i = 1; i <= 6; ++i) list.push_back({"00000" + std::to_string(i), "M01"});
  list.push_back({"000007", "M02"});
  f.weighings(list);
  // CPAGEL 10: the header and six details fill 7 lines, leaving 3, fewer than SUBBT's 6. So F
  // closes page 1, and S 6 opens page 2 with no header before it.
  Lines lines = with(smallList(), {ReportFixture::directive("SUBBT", "00600")});
  f.definition("TRNLIST", lines);
  ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  EXPECT_EQ(f.texts(), (Lines{"1:TRNLIST", "1:000001", "1:000002", "1:000003", "1:000004", "1:000005", "1:000006",
                              "1:F", "2:S 6", "2:000007", "2:S 1", "2:T 7"}));
}

TEST(ReportEngine, TheGrandTotalMovesToANewPageWhenItsLinesAreMissing) {
  for (const char* totbt : {"00500", "00300"}) {
    SCOPED_TRACE(totbt);
    ReportFixture f;
    f.set("CPAGEL", "10");
    std::vector<ReportFixture::Weighing> list;
    for (int i = 1; i <= 5; ++i) list.push_back({"00000" + std::to_string(i), "M01"});
    f.weighings(list);
    f.definition("TRNLIST", with(smallList(), {ReportFixture::directive("TOTBT", totbt)}));
    ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
    // Header 1 line, 5 details, the subtotal: 3 lines left.
    const Lines t = f.texts();
    // With TOTBT 5 the 3 lines left are too few, so F ends page 1 and T goes to page 2; with TOTBT
    // 3 the total fits on page 1.
    if (std::string(totbt) == "00500") EXPECT_EQ(Lines(t.end() - 3, t.end()), (Lines{"1:S 5", "1:F", "2:T 5"}));
    else EXPECT_EQ(Lines(t.end() - 2, t.end()), (Lines{"1:S 5", "1:T 5"}));
  }
}

TEST(ReportEngine, AHeaderThatFillsThePageStillTakesARecord) {
  ReportFixture f;
  // The three header lines alone exceed a two-line page, yet each page still prints one detail,
  // giving 3 pages for 3 details.
  f.set("CPAGEL", "2");
  f.weighings({{"000001", "M01"}, {"000002", "M01"}, {"000003", "M01"}});
  f.definition("TRNLIST", with(ReportFixture::listDirectives(),
                               {ReportFixture::section('H', "LF", "SAYR1", "00100", "\"H1\""),
                                ReportFixture::section('H', "LF", "SAYR1", "00100", "\"H2\""),
                                ReportFixture::section('H', "LF", "SAYR1", "00100", "\"H3\""),
                                ReportFixture::section('D', "LF", "SAYR1", "00100", "DETAIL->TICKET")}));
  const reports::RunResult r = f.run("TRNLIST", f.march());
  EXPECT_EQ(r.pages, 3);
  EXPECT_EQ(r.details, 3);
}

TEST(ReportEngine, CancelPrintsNothingAndClosesEveryTable) {
  ReportFixture f;
  f.weighings({{"000001", "M01"}, {"000002", "M01"}, {"000003", "M01"}});
  f.definition("TRNLIST", smallList());
  // The run is cancelled at the second progress report. No table stays open and no t_admin.ntx,
  // named after user ADMIN, is left behind.
  f.ui.cancelAfterProgress = 2;
  EXPECT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Cancelled);
  EXPECT_FALSE(f.anyTableOpen());
  EXPECT_FALSE(platform::isFile(f.dir.file("t_admin.ntx")));
  EXPECT_EQ(f.rt.vars().frameDepth(), 0u);
}

TEST(ReportRun, TransactionsUseAPrivateOrderAndLeaveTheTablesIndexAlone) {
  ReportFixture f;
  f.weighings({{"000002", "M01"}, {"000001", "M01"}});
  f.definition("TRNLIST", smallList());
  // Another station has the table open meanwhile.
  xbase::Workspace other;
  // The table is held open in shared mode elsewhere, so the run has to share it. The tickets,
  // appended as 000002 then 000001, still print in ticket order, and no index file is made for the
  // table.
  other.area(1).use(f.dir.file("wdata1.dbf"), xbase::OpenMode::Shared);
  ASSERT_EQ(f.run("TRNLIST", f.march()).outcome, reports::RunOutcome::Printed);
  EXPECT_EQ(f.texts(), (Lines{"1:TRNLIST", "1:000001", "1:000002", "1:S 2", "1:T 2"}));
  EXPECT_FALSE(platform::isFile(f.dir.file("detail.ntx")));
  EXPECT_FALSE(platform::isFile(f.dir.file("wdata1.ntx")));
}

TEST(ReportRun, FormOneDefaultsToTheFirstAndLastCodeAndCodeReportsKeepTheirIndex) {
  ReportFixture f;
  Lines lines = {ReportFixture::directive("DRIVE", "CDRV1"),      ReportFixture::directive("FILES", "COMPANY"),
                 ReportFixture::directive("INDEX", "CODE"),       ReportFixture::directive("ITEMS", "DETAIL->CODE"),
                 ReportFixture::directive("GROUP", "DETAIL->CODE"), ReportFixture::directive("FORMS", "1"),
                 ReportFixture::directive("CODE1", "DETAIL->CODE"), ReportFixture::directive("CODE2", "\"\""),
                 ReportFixture::section('D', "LF", "SAYR1", "00100", "DETAIL->NAME")};
  f.definition("COD02", lines);
  {
    // The run lives in its own scope, so it is gone before the folder is checked for its index.
    reports::ReportRun run(f.rt, f.access, f.ui);
    ASSERT_TRUE(run.prepare("COD02", "MERCHANTS"));
    EXPECT_EQ(run.form().form, '1');
    EXPECT_EQ(run.form().lookupTable, 2);
    // Form 1 fills the default range from the first and last codes of the table the fifth
    // character selects (2, COMPANY), padded to ten characters.
    EXPECT_EQ(run.form().defaults.fromCode, "M01       ");
    EXPECT_EQ(run.form().defaults.toCode, "M03       ");
    EXPECT_EQ(run.REPCREA({"M02", "M03"}, f.surface).outcome, reports::RunOutcome::Printed);
  }
  EXPECT_EQ(f.texts(), (Lines{"1:NAME M02", "1:NAME M03"}));
  // The table had no index of its own: the run's private one served and went with it.
  EXPECT_FALSE(platform::isFile(f.dir.file("company.ntx")));
  // A fifth character outside 1-5: the codes are taken as typed.
  EXPECT_EQ(reports::parseReportCode("COD09").lookupTable, 0);
}

}  // namespace
