// The report command run as the administrator runs it, on a demo installation: every shipped
// report to PDF and to CSV, the arguments it refuses, nothing to print, a failing write, and
// Ctrl-C as a request to stop.
#include "app/report_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "app/console_operator.h"
#include "platform/clock.h"
#include "platform/fault_hook.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "xbase/date.h"
#include "xbase/value_text.h"

namespace {

namespace fs = std::filesystem;

// One demo installation for the suite (made by the tool), its transactions the three weeks up to
// today; each test writes into a folder of its own.
class ReportCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    yard_ = std::make_unique<testsupport::TempDir>();
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, {"init", yard_->file("yard"), "--demo"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    platform::SystemClock clock;
    const platform::LocalTime now = clock.now();
    today_ = xbase::julianFromYmd(now.year, now.month, now.day);
  }
  static void TearDownTestSuite() { yard_.reset(); }

  static std::string config() { return yard_->file("yard/kesto.ini"); }
  static std::string day(int daysAgo) { return xbase::dateToText(today_ - daysAgo); }
  // The tool's report command with the configuration, the report and more arguments.
  static platform::ProcessResult report(const std::string& code, std::vector<std::string> more) {
    std::vector<std::string> args = {"report", "--config", config(), "--report", code};
    args.insert(args.end(), more.begin(), more.end());
    return platform::runProcess(YARDSCALE_TOOL, args);
  }
  // The files the output folder holds (temporary ones too).
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    return names;
  }

  static std::unique_ptr<testsupport::TempDir> yard_;
  static xbase::JulianDay today_;
  testsupport::TempDir out;
};

std::unique_ptr<testsupport::TempDir> ReportCommand::yard_;
xbase::JulianDay ReportCommand::today_ = 0;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The cells of a CSV row (quotes as a spreadsheet reads them).
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') cells.back() += row[++i];
      else if (c == '"') quoted = false;
      else cells.back() += c;
    } else if (c == '"') quoted = true;
    else if (c == ',') cells.emplace_back();
    else cells.back() += c;
  }
  return cells;
}

std::vector<std::vector<std::string>> rowsOf(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv.substr(3));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(cellsOf(line));
  }
  return rows;
}

bool rowHas(const std::vector<std::string>& row, const std::string& part) {
  for (const std::string& cell : row)
    if (cell.find(part) != std::string::npos) return true;
  return false;
}

// Every shipped report written as PDF and CSV from one run: the PDF reads as printed; the CSV has
// its byte-order mark, the header once where the run (or the statement's merchant) begins, no
// page footer, detail rows of one width and figures as plain numbers.
TEST_F(ReportCommand, EveryShippedReportToPdfAndCsv) {
  const struct {
    const char* code;
    const char* title;
    const char* total;
    int headers;  // header rows in the CSV: one per run, one per merchant of a statement
  } cases[] = {
      {"TRN201", "รายงานรับซื้อเข้าประจำวัน", "รวมทั้งสิ้น", 1}, {"TRN202", "รายงานตักออกประจำวัน", "รวมทั้งสิ้น", 1},
      {"TRN203", "รายงานขายโอนประจำวัน", "รวมทั้งสิ้น", 1},     {"TRN204", "รายงานรับจ้างตากประจำวัน", "รวมทั้งสิ้น", 1},
      {"TRN205", "รายงานรับเทรวมประจำวัน", "รวมทั้งสิ้น", 1},    {"TRN206", "รายงานรับจ้างชั่งรถประจำวัน", "รวมทั้งสิ้น", 1},
      {"STA1", "ใบแจ้งยอดบัญชีพ่อค้า", "ยอดคงเหลือ", 8},         {"COD01", "รายชื่อผู้ขาย", "รวม ", 1},
      {"COD02", "รายชื่อพ่อค้า", "รวม ", 1},                     {"COD05", "รายการสินค้า", "รวม ", 1},
  };
  const std::regex grouped(R"(^-?\d{1,3}(,\d{3})+(\.\d+)?$)");
  const std::regex plainDecimal(R"(^-?\d+\.\d\d$)");
  const std::regex ticket(R"(^\d{6}$)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string pdf = out.file(std::string(c.code) + ".pdf"), csv = out.file(std::string(c.code) + ".csv");
    std::vector<std::string> args = {"--pdf", pdf, "--csv", csv};
    if (c.code[0] != 'C') args.insert(args.end(), {"--from", day(20), "--to", day(0)});
    const platform::ProcessResult r = report(c.code, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const platform::ProcessResult text = platform::runProcess("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.started) << "pdftotext (poppler-utils) is needed";
    EXPECT_NE(text.output.find(c.title), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(c.total), std::string::npos) << text.output;

    const std::string data = fileText(csv);
    ASSERT_EQ(data.substr(0, 3), "\xEF\xBB\xBF");
    const auto rows = rowsOf(data);
    int headers = 0, decimals = 0;
    size_t detailWidth = 0;
    for (const auto& row : rows) {
      headers += rowHas(row, c.title);
      EXPECT_FALSE(rowHas(row, "มีต่อหน้าถัดไป")) << "a page footer in the file";
      for (const std::string& cell : row) {
        EXPECT_FALSE(std::regex_match(cell, grouped)) << cell;
        decimals += std::regex_match(cell, plainDecimal);
      }
      // A daily list's detail row begins with its ticket number.
      if (c.code[0] == 'T' && std::regex_match(row[0], ticket)) {
        if (detailWidth == 0) detailWidth = row.size();
        EXPECT_EQ(row.size(), detailWidth) << row[0];
      }
    }
    EXPECT_EQ(headers, c.headers);
    if (c.code[0] == 'T') {
      EXPECT_GT(detailWidth, 5u);
    }
    if (c.code[0] != 'C') {
      EXPECT_GT(decimals, 0);
    }
  }
  // The daily list of buy-ins fills more than one page, whose repeated headers the CSV left out.
  const platform::ProcessResult pages = platform::runProcess("pdfinfo", {out.file("TRN201.pdf")});
  EXPECT_TRUE(std::regex_search(pages.output, std::regex(R"(Pages:\s+([2-9]|\d\d))"))) << pages.output;
}

// What the command refuses as arguments: exit 2, the fault named, no file.
TEST_F(ReportCommand, BadArgumentsWriteNothing) {
  const std::string pdf = out.file("r.pdf"), csv = out.file("r.csv");
  const struct {
    const char* name;
    const char* code;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {"unknown report", "TRN999", {"--csv", csv}, "no report TRN999"},
      {"no such day", "TRN201", {"--csv", csv, "--from", "31/02/2024"}, "--from 31/02/2024 is not a date"},
      {"not a date", "TRN201", {"--pdf", pdf, "--to", "2024-03-01"}, "--to 2024-03-01 is not a date"},
      {"first day after the last", "TRN201", {"--csv", csv, "--from", day(0), "--to", day(1)}, "lies after the last"},
      {"merchant not in its table", "TRN201", {"--csv", csv, "--from-code", "NOSUCH"}, "--from-code NOSUCH: no such code"},
      {"product not in its table", "COD05", {"--pdf", pdf, "--to-code", "ZZ9"}, "--to-code ZZ9: no such code"},
      {"dates for a code list", "COD02", {"--csv", csv, "--from", day(1)}, "has no date range"},
      {"no output", "TRN201", {}, "name an output"},
      {"no report", "", {"--csv", csv}, "name the report"},
      {"unknown option", "TRN201", {"--csv", csv, "--landscape", "yes"}, "unknown option --landscape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ProcessResult r = report(c.code, c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_TRUE(written().empty());
  }
}

// A range with no record: exit 3 and no file; the same report over its days is written, and a
// code typed in lower case is found as the range dialog finds it.
TEST_F(ReportCommand, NothingToPrintWritesNoFile) {
  const std::string pdf = out.file("r.pdf"), csv = out.file("r.csv");
  const platform::ProcessResult none =
      report("TRN201", {"--pdf", pdf, "--csv", csv, "--from", day(400), "--to", day(399), "--no-close"});
  EXPECT_EQ(none.exitCode, 3) << none.output;
  EXPECT_NE(none.output.find("nothing to print"), std::string::npos) << none.output;
  EXPECT_TRUE(written().empty());

  const platform::ProcessResult some = report("trn201", {"--csv", csv, "--from", day(20), "--to", day(0), "--no-close"});
  EXPECT_EQ(some.exitCode, 0) << some.output;
  EXPECT_EQ(written(), std::vector<std::string>{"r.csv"});
}

// A write that fails (a full disk at the first write, a rename refused) ends the command with
// the file and the fault named and leaves no output, also not the other output of the run.
TEST_F(ReportCommand, AFailingWriteLeavesNoOutput) {
  const std::string pdf = out.file("r.pdf"), csv = out.file("r.csv");
  const struct {
    const char* name;
    platform::IoOp op;
    std::vector<std::string> outputs;
    const char* named;
  } cases[] = {
      {"csv write", platform::IoOp::Write, {"--csv", csv}, "r.csv"},
      {"csv rename", platform::IoOp::Rename, {"--csv", csv}, "r.csv"},
      {"pdf write", platform::IoOp::Write, {"--pdf", pdf}, "r.pdf"},
      {"pdf rename", platform::IoOp::Rename, {"--pdf", pdf}, "r.pdf"},
      {"csv rename after the pdf", platform::IoOp::Rename, {"--pdf", pdf, "--csv", csv}, "r.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the output named fails.
    platform::FailNth fault(c.op, 1, platform::IoFault::NoSpace, std::string(c.named).substr(1), true);
    std::vector<std::string> args = {"--config", config(), "--report", "COD02", "--no-close"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    testing::internal::CaptureStderr();
    int exit;
    {
      platform::ScopedFaultHook hooked(fault);
      exit = app::reportCommand(args);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(exit, 1) << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
    EXPECT_TRUE(written().empty());
  }
}

// Ctrl-C while the run is under way is a request to stop, asked between records; outside the
// run it is what it was.
TEST(ConsoleOperatorCancel, CtrlCRequestsTheRunToStop) {
  std::ostringstream said;
  app::ConsoleOperator ui(said);
  {
    app::InterruptToCancel interrupt;
    EXPECT_FALSE(ui.cancelRequested());
    std::raise(SIGINT);
    EXPECT_TRUE(ui.cancelRequested());
  }
  EXPECT_FALSE(ui.cancelRequested());
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
