// Report runs of several workstations over one folder, each in its own process: runs of two
// users at once on one table or on two tables of the folder, while a weighing station holds the
// table open, print what each prints alone; a cancelled run leaves no table open and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "reports/report_fixture.h"
#include "support/barrier.h"

namespace {

using testsupport::Barrier;
using testsupport::ReportFixture;

// An operator that meets the other runs once, at the first record its run has read (the table
// open and ordered), before going on.
class MeetingOperator : public testsupport::ScriptedOperator {
 public:
  explicit MeetingOperator(std::function<void()> meet) : meet_(std::move(meet)) {}
  bool cancelRequested() override {
    meet_();
    return false;
  }

 private:
  std::function<void()> meet_;
};

class ReportProcesses : public ::testing::Test, public ReportFixture {
 protected:
  ReportProcesses() {
    // WDATA2 holds the first weighings, WDATA1 those and more.
    weighings({{"000001", "M01", 1, "10:00", 1000, ""},
               {"000002", "M02", 1, "18:30", 2500, ""},
               {"000003", "M01", 2, "08:00", 700, ""}});
    std::filesystem::copy_file(dir.file("wdata1.dbf"), dir.file("wdata2.dbf"));
    weighings({{"000004", "M03", 3, "10:00", 1000, ""},
               {"000005", "M02", 4, "11:15", 1234, ""},
               {"000006", "M01", 5, "10:00", 1000, ""}});
    for (const char* table : {"WDATA1", "WDATA2"}) {
      std::vector<std::string> lines = listDirectives();
      lines[1] = directive("FILES", table);
      for (const std::string& l :
           {section('H', "LF", "SAYL1", "00000", "\"LIST \"+CREPCODE"),
            section('D', "SM", "", "00100", "abs(detail->WIN-detail->WOUT)"),
            section('D', "LF", "SAYL1", "00000", "detail->TICKET"), section('D', "NF", "SAYL1", "00100", "detail->COMPANY"),
            section('D', "NF", "SAYR1", "00300", "tran(abs(detail->WIN-detail->WOUT),\"9,999,999\")"),
            section('T', "LF", "SAYL1", "00300", "tran(CTOT[1],\"9,999,999\")")})
        lines.push_back(l);
      definition(std::string("TRN1") + (table[5] == '1' ? "01" : "02"), lines);
    }
  }
  // The files of the folder, by name.
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.insert(e.path().filename().string());
    return out;
  }
  // The report printed by a workstation of its own for the user, the texts as texts() gives them.
  static std::vector<std::string> printAs(const testsupport::TempDir& folder, const std::string& user,
                                          const std::string& code, common::OperatorInterface& op,
                                          reports::RunOutcome& outcome) {
    testsupport::ScriptedOperator stationUi;
    testsupport::RecordingSound sound;
    platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
    app::Workstation st{clock, stationUi, sound, folderOf(folder)};
    st.declareDefaults(app::kBookingGlobals);
    st.declareDefaults(app::kReportGlobals);
    for (const char* folderGlobal : {"CDRV1", "CDRV2", "CDRV4"}) st.rt.vars().assign(folderGlobal, xbase::Value::text(".\\"));
    st.rt.vars().assign("CCUTTM", xbase::Value::text("24:00"));
    st.rt.vars().assign("CUSER", xbase::Value::text(user));
    testsupport::RecordingSurface page;
    reports::ReportRun run(st.rt, st.access(), op);
    outcome = reports::RunOutcome::Refused;
    if (!run.prepare(code, "A REPORT")) return {};
    reports::ReportRange range = run.form().defaults;
    range.fromDay = xbase::julianFromYmd(2024, 3, 1);
    range.toDay = xbase::julianFromYmd(2024, 3, 31);
    outcome = run.REPCREA(range, page).outcome;
    std::vector<std::string> out;
    for (const auto& d : page.drawn)
      if (d.kind == "text") out.push_back(std::to_string(d.page) + ":" + xbase::cp874ToUtf8(d.text));
    return out;
  }
};

TEST_F(ReportProcesses, RunsAtOncePrintAsAlone) {
  const struct {
    const char* what;
    const char* codes[2];
  } cases[] = {{"two users, one table", {"TRN101", "TRN101"}}, {"two users, two tables", {"TRN101", "TRN102"}}};
  const char* users[2] = {"U1", "U2"};
  std::map<std::string, std::vector<std::string>> alone;
  for (const char* code : {"TRN101", "TRN102"}) {
    testsupport::ScriptedOperator op;
    reports::RunOutcome outcome;
    alone[code] = printAs(dir, "ALONE", code, op, outcome);
    ASSERT_EQ(outcome, reports::RunOutcome::Printed) << code;
  }
  ASSERT_NE(alone["TRN101"], alone["TRN102"]);
  const std::set<std::string> before = files();

  // A weighing station holds the buy-in table open meanwhile.
  xbase::Workspace weighingStation;
  weighingStation.area(1).use(dir.file("wdata1.dbf"), xbase::OpenMode::Shared);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Barrier atTheFirstRecord(2);
    const std::vector<int> statuses = testsupport::runChildrenAtOnce(
        2,
        [&](int s) {
          MeetingOperator op(atTheFirstRecord.wait());
          reports::RunOutcome outcome;
          const std::vector<std::string> texts = printAs(dir, users[s], c.codes[s], op, outcome);
          if (outcome != reports::RunOutcome::Printed) {
            op.cancelRequested();  // never holds the other at the barrier
            return 100;
          }
          return texts == alone[c.codes[s]] ? 0 : 1;
        },
        [&] { atTheFirstRecord.release(); });
    EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  }
  weighingStation.closeAll();
  // Each run removed its private index; the shared order of the table was never made.
  std::set<std::string> after = files();
  for (const char* user : users) after.erase("r_" + platform::asciiLower(user) + ".dbf");  // their definitions
  EXPECT_EQ(after, before);
}

TEST_F(ReportProcesses, CancelledRunLeavesNoTableOpenAndNoFile) {
  std::set<std::string> expected = files();
  ui.cancelAfterProgress = 1;
  const reports::RunResult r = run("TRN101", march());
  EXPECT_EQ(r.outcome, reports::RunOutcome::Cancelled);
  EXPECT_FALSE(anyTableOpen());
  // The user's table of definition lines and the code tables' own orders stay, the run's index
  // does not.
  expected.insert({"r_admin.dbf", "company.ntx", "product.ntx"});
  EXPECT_EQ(files(), expected);
  // Another workstation may take the table for itself at once.
  EXPECT_EQ(testsupport::runChild([&] {
              xbase::Workspace other;
              return other.area(1).use(dir.file("wdata1.dbf"), xbase::OpenMode::Exclusive) ==
                             xbase::OpenResult::Opened
                         ? 0
                         : 1;
            }),
            0);
}

}  // namespace
