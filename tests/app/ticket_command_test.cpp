#include "app/ticket_command.h"

#include <gtest/gtest.h>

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

// Thai text as PDF text extraction gives it back, compared by its base letters: without vowel
// and tone marks above and below (also the fonts' private shifted forms of them, U+F700..), spaces,
// and with SARA AM as the SARA AA it is drawn with.
std::string skeleton(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string ch = utf8.substr(i, n);
    i += n;
    if (ch == " ") continue;
    if (n == 3 && c == 0xEF && static_cast<unsigned char>(ch[1]) == 0x9C) continue;  // the fonts' shifted marks
    if (n == 3 && c == 0xE0 && static_cast<unsigned char>(ch[1]) == 0xB8) {
      const unsigned char low = static_cast<unsigned char>(ch[2]);
      if (low == 0xB1 || (low >= 0xB4 && low <= 0xBA)) continue;  // U+0E31, U+0E34..U+0E3A
      if (low == 0xB3) ch = "\xE0\xB8\xB2";                     // U+0E33 -> U+0E32
    }
    if (n == 3 && c == 0xE0 && static_cast<unsigned char>(ch[1]) == 0xB9) {
      const unsigned char low = static_cast<unsigned char>(ch[2]);
      if (low >= 0x87 && low <= 0x8E) continue;  // U+0E47..U+0E4E
    }
    out += ch;
  }
  return out;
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
      EXPECT_NE(skeleton(text.output).find(skeleton(e)), std::string::npos) << "kind " << kind << ": " << e << "\n"
                                                                            << text.output;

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
