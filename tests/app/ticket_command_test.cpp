#include "app/ticket_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <sstream>

#include "app/installation.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"
#include "xbase/work_area.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

// A stored ticket of a new installation printed by the tool from the sample form to a PDF.
TEST(TicketCommand, AStoredTicketToPdf) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    Workspace ws;
    Runtime rt(ws, clock);  // compiles the keys of the table's indexes
    WorkArea& w = ws.area(1);
    w.use(dir.file("yard/data/wdata1.dbf"), OpenMode::Exclusive);
    for (const char* index : {"wdata1.ntx", "wdata12.ntx", "wdata13.ntx"})
      if (std::filesystem::exists(dir.file(std::string("yard/data/") + index)))
        w.openIndex(dir.file(std::string("yard/data/") + index));
    w.append();
    const std::vector<std::pair<const char*, Value>> fields = {
        {"STAT", Value::text("2")},          {"TICKET", Value::text("000042")},
        {"TRUCK", Value::text(utf8ToCp874("กข 1234"))}, {"COMPANY", Value::text("M01")},
        {"DAYIN", Value::date(julianFromYmd(2024, 3, 1))}, {"TMIN", Value::text("08:00")},
        {"WIN", Value::number(15000)},       {"DAYOUT", Value::date(julianFromYmd(2024, 3, 1))},
        {"TMOUT", Value::text("09:00")},     {"WOUT", Value::number(5200)},
        {"ADJ_W", Value::number(300)},       {"PRICE", Value::number(4500)},
        {"MOVE", Value::number(50)},         {"SCALE", Value::number(30)}};
    for (const auto& [name, value] : fields) w.put(name, value);
    w.close();
  }
  const std::string pdf = dir.file("ticket.pdf");
  const platform::ProcessResult r = platform::runProcess(
      YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", "1", "--ticket", "42", "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const platform::ProcessResult text = platform::runProcess("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.started) << "pdftotext (poppler-utils) is needed";
  for (const char* expected : {"000042", "15,000", "9,800", "9,500", "42,750.00", "42,670.00"})
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;

  const platform::ProcessResult missing = platform::runProcess(
      YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", "2", "--ticket", "1", "--pdf", pdf});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.output.find("no ticket 000001"), std::string::npos) << missing.output;
}

// The three document forms print the stored document with the merchant's name through the
// relation; a marked document is not printed.
TEST(TicketCommand, DocumentsToPdf) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    Workspace ws;
    Runtime rt(ws, clock);  // compiles the keys of the tables' indexes
    WorkArea& company = ws.area(1);
    company.use(dir.file("yard/tables/company.dbf"), OpenMode::Exclusive);
    company.openIndex(dir.file("yard/tables/company.ntx"));
    company.append();
    company.put("CODE", Value::text("M01"));
    company.put("NAME", Value::text(utf8ToCp874("ร้านเจริญ")));
    company.close();
    for (const char* table : {"money1", "money2", "stock"}) {
      WorkArea& w = ws.area(2);
      w.use(dir.file(std::string("yard/data/") + table + ".dbf"), OpenMode::Exclusive);
      if (const std::string index = dir.file(std::string("yard/data/") + table + ".ntx"); std::filesystem::exists(index))
        w.openIndex(index);
      for (const char* ticket : {"000007", "000008"}) {
        w.append();
        for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
                 {"TICKET", Value::text(ticket)}, {"COMPANY", Value::text("M01")},
                 {"DATE", Value::date(julianFromYmd(2024, 3, 5))}, {"TIME", Value::text("10:00")},
                 {"AMOUNT", Value::number(1000)}})
          w.put(name, value);
        w.setDeleted(std::string(ticket) == "000008");
      }
      w.close();
    }
  }
  for (const char* kind : {"7", "8", "9"}) {
    const std::string pdf = dir.file(std::string("document") + kind + ".pdf");
    const platform::ProcessResult r = platform::runProcess(
        YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", kind, "--ticket", "7", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const platform::ProcessResult text = platform::runProcess("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.started) << "pdftotext (poppler-utils) is needed";
    std::vector<std::string> expected = {"000007", "M01", "ร้านเจริญ", "1,000.00", "05/03/2024"};
    if (std::string(kind) != "9") expected.push_back("(หนึ่งพันบาทถ้วน)");
    for (const std::string& e : expected)
      EXPECT_NE(text.output.find(e), std::string::npos) << "kind " << kind << ": " << e << "\n" << text.output;

    const platform::ProcessResult marked = platform::runProcess(
        YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", kind, "--ticket", "8", "--pdf", pdf});
    EXPECT_NE(marked.exitCode, 0);
    EXPECT_NE(marked.output.find("ข้อมูลถูกสั่งลบ"), std::string::npos) << marked.output;
  }
}

// An installation with ticket 000042 of kind 1 and document 000007 of kinds 7, 8 and 9, each
// kind printed from a form of its own that names it.
class TicketForms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream log;
    config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
    Workspace ws;
    Runtime rt(ws, clock);  // compiles the keys of the tables' indexes
    for (const char* table : {"wdata1", "money1", "money2", "stock"}) {
      WorkArea& w = ws.area(1);
      w.use(dir.file(std::string("yard/data/") + table + ".dbf"), OpenMode::Exclusive);
      for (const auto& e : std::filesystem::directory_iterator(dir.file("yard/data")))
        if (e.path().extension() == ".ntx" && e.path().stem().string().rfind(table, 0) == 0 &&
            e.path().stem().string().size() <= std::string(table).size() + 1)
          w.openIndex(e.path().string());
      w.append();
      const bool weighing = std::string(table) == "wdata1";
      for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
               {"TICKET", Value::text(weighing ? "000042" : "000007")}, {"COMPANY", Value::text("M01")}})
        w.put(name, value);
      if (weighing) w.put("STAT", Value::text("2"));
      w.close();
    }
    for (const char* form : {"12", "7", "8", "9"})
      testsupport::writeFile(dir.file(std::string("yard/tables/ticket") + form + ".txt"),
                             std::string("H SAYR1 00100 00100 \"FORM ") + form + " \"+wdata->TICKET\r\n");
  }
  platform::ProcessResult print(const char* kind, const std::string& pdf) const {
    return platform::runProcess(YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", kind, "--ticket",
                                                 std::string(kind) == "1" ? "42" : "7", "--pdf", pdf});
  }
  std::vector<std::string> workTables() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("yard/work")))
      if (e.path().filename().string().rfind("p_", 0) == 0) found.push_back(e.path().filename().string());
    return found;
  }
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::string config;
};

// Prints of every kind at once: each through a work table of its own, from its own kind's form;
// none is left behind.
TEST_F(TicketForms, PrintsAtOnceKeepToTheirOwnForms) {
  struct Run {
    const char* kind;
    const char* form;
    std::string pdf;
    std::future<platform::ProcessResult> result;
  };
  std::vector<Run> runs;
  for (int round = 0; round < 4; ++round)
    for (const auto& [kind, form] : std::vector<std::pair<const char*, const char*>>{{"1", "12"}, {"7", "7"}, {"8", "8"}, {"9", "9"}})
      runs.push_back({kind, form, dir.file("print" + std::to_string(runs.size()) + ".pdf"), {}});
  for (Run& r : runs) r.result = std::async(std::launch::async, [this, &r] { return print(r.kind, r.pdf); });
  for (Run& r : runs) {
    const platform::ProcessResult done = r.result.get();
    EXPECT_EQ(done.exitCode, 0) << r.kind << ": " << done.output;
    const std::string text = platform::runProcess("pdftotext", {r.pdf, "-"}).output;
    EXPECT_NE(text.find(std::string("FORM ") + r.form + " 0000"), std::string::npos) << r.kind << ": " << text;
    EXPECT_EQ(text.find("FORM", text.find("FORM") + 1), std::string::npos) << r.kind << ": " << text;
  }
  EXPECT_TRUE(workTables().empty());
}

// The text of a PDF reads as it was printed: Thai clusters whose marks the font moves (a tone
// mark lowered, or moved left beside a tall consonant, SARA AM around a tone mark, letters
// without their descender above a lower vowel), left-, right- and centre-aligned.
TEST_F(TicketForms, APdfsTextIsWhatWasPrinted) {
  const char* printed[] = {"(หนึ่งพันบาทถ้วน)", "น้ำตาล 1,250.50 บาท", "ปู่ ป่า ฝั่ง ฟ้า", "ฐุ ญู ฎุ ฏู",
                           "ร้านเจริญ ท่าข้าว จำกัด", "กิ่ง ที่ นี่ ปี๊บ ก๋วยเตี๋ยว", "KB 1234 ทะเบียน กข-1234"};
  std::string form;
  int y = 50;
  for (const char* text : printed) {
    for (const char* command : {"SAYR1", "SAYL2", "SAYC3"}) {
      char line[64];
      std::snprintf(line, sizeof line, "H %s %05d %05d ", command, y, std::string(command) == "SAYR1" ? 50 : 400);
      form += line + ("\"" + utf8ToCp874(text) + "\"\r\n");
      y += 40;
    }
  }
  testsupport::writeFile(dir.file("yard/tables/ticket7.txt"), form);
  const std::string pdf = dir.file("receipt.pdf");
  const platform::ProcessResult r = print("7", pdf);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream lines(platform::runProcess("pdftotext", {pdf, "-"}).output);
  std::vector<std::string> extracted;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line != "\f") extracted.push_back(line);
  std::vector<std::string> expected;
  for (const char* text : printed) expected.insert(expected.end(), 3, text);
  std::sort(extracted.begin(), extracted.end());  // the reader's order of the columns aside
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(extracted, expected);
}

// A PDF that cannot be written where it was asked for (a folder that is not there, a file where
// the folder should be) is reported with exit 1, and nothing is left there.
TEST_F(TicketForms, APdfThatCannotBeWrittenIsReported) {
  testsupport::writeFile(dir.file("a-file"), "not a folder");
  for (const std::string& pdf : {dir.file("missing/receipt.pdf"), dir.file("a-file/receipt.pdf")}) {
    const platform::ProcessResult r = print("7", pdf);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write " + pdf), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
  EXPECT_TRUE(workTables().empty());
}

// A form whose expression fails, or one with nothing to print on a ticket, gives no PDF: the
// tool says why (naming the form's file and line for an error) and exits 1.
TEST_F(TicketForms, AFormThatCannotPrintGivesNoPdf) {
  struct Case {
    const char* form;
    const char* said;
  } cases[] = {
      {"H SAYR1 00100 00100 \"fine\"\r\nH SAYR1 00200 00100 wdata->TICKET + 1\r\n", "ticket7.txt line 2"},
      {"* the receipt\r\nH SAYR1 00200 00100 (\r\n", "ticket7.txt line 2"},
      {"", "ฟอร์ม Ticket7 ไม่มีบรรทัดที่พิมพ์บนเอกสาร"},
      {"D SAYR1 00100 00100 \"x\"\r\nH SUM01 00100 00100 1\r\n", "ฟอร์ม Ticket7 ไม่มีบรรทัดที่พิมพ์บนเอกสาร"},
  };
  const std::string pdf = dir.file("receipt.pdf");
  for (const Case& c : cases) {
    testsupport::writeFile(dir.file("yard/tables/ticket7.txt"), c.form);
    const platform::ProcessResult r = print("7", pdf);
    EXPECT_EQ(r.exitCode, 1) << c.form << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << c.form << r.output;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.form;
    EXPECT_TRUE(workTables().empty()) << c.form;
  }
}

}  // namespace
