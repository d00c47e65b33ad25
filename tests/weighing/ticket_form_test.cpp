#include "weighing/ticket_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/program_functions.h"
#include "platform/process.h"
#include "storage/catalogue.h"
#include "support/recording_surface.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

// The buy-in table open as WDATA on one ticket, and a form in the installation folder.
class TicketFormTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  TicketFormTest() {
    common::registerProgramFunctions(rt, services);
    *rt.vars().find("CUSER") = Value::text("ADMIN");
    rt.vars().declarePublic("CDRV4") = Value::text(".\\");
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"CFONT4", "EucrosiaUPC"}, {"CHEIGHT4", "30"}, {"CWIDTH4", "8"}, {"CPEN2", "3"}})
      rt.vars().declarePublic(name) = Value::text(value);
    DbfTable::create(dir.file("wdata1.dbf"), storage::weighingFields());
    EXPECT_TRUE(access.OPEN(".\\", "WDATA1", "TICKET", false, "WDATA1", "WDATA1", "WDATA"));
    EXPECT_TRUE(access.ADD_REC(0));
    ws.current().put("TICKET", Value::text("000123"));
    ws.current().put("TRUCK", Value::text(utf8ToCp874("กข 1234")));
    ws.current().put("WIN", Value::number(15000));
    access.commitAll();
    ws.unlockAll();
  }
  std::vector<testsupport::RecordingSurface::Drawn> print(const std::string& form) {
    testsupport::writeFile(dir.file("ticket12.txt"), utf8ToCp874(form));
    testsupport::RecordingSurface page;
    weighing::FormPrint loaded(rt, access);
    EXPECT_EQ(loaded.load(ui, paths, "Ticket12"), weighing::FormLoad::Loaded);
    weighing::PRINTXT(
        rt, loaded.docPrn(), 'H', page, weighing::ticketFonts(rt), [this](const std::string& name) { return dir.file(name); },
        loaded.file());
    return page.drawn;
  }
  // The work tables of prints in the folder.
  std::vector<std::string> workTables() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("p_", 0) == 0) found.push_back(e.path().filename().string());
    return found;
  }
  testsupport::RecordingSound sound;
  common::ProgramServices services{ui, sound, paths};
};

// Positions in hundredths of an inch become the surface's dots (300 dpi here); ticket font 1 is
// "Font4" with its height of 30 dots of a 180 dpi form printer, 12 points.
TEST_F(TicketFormTest, LinesBecomeTextsRulesAndPictures) {
  const auto drawn = print(
      "H SAYL1 00100 00500 wdata->TRUCK\r\n"
      "h SAYC1 00200 00400 \"No. \"+wdata->ticket\r\n"
      "D SAYR1 00300 00100 \"detail lines are not ticket lines\"\r\n"
      "  SAYR1 00300 00100 \"nor are blank sections\"\r\n"
      "H SAYR4 00300 00100 \"evaluated, not printed\"\r\n"
      "H LINE2 00050 00000 00050 00800\r\n"
      "H SUM01 00000 00000 wdata->WIN\r\n"
      "H SAYR1 00400 00100 tran(psum[1],\"99,999\")+\" kg\"\r\n"
      "H IMAGE 00010 00020 00050 00100 logo.bmp\r\n");
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0].kind, "text");
  EXPECT_EQ(cp874ToUtf8(drawn[0].text), "กข 1234");
  EXPECT_EQ(drawn[0].align, common::TextAlign::Right);
  EXPECT_EQ(drawn[0].x, 1500);  // 5.00 inches
  EXPECT_EQ(drawn[0].y, 300);   // 1.00 inch
  EXPECT_DOUBLE_EQ(drawn[0].font.height, 12);
  EXPECT_EQ(drawn[0].font.face, "EucrosiaUPC");
  EXPECT_EQ(drawn[1].text, "No. 000123");
  EXPECT_EQ(drawn[1].align, common::TextAlign::Center);
  EXPECT_EQ(drawn[2].kind, "line");
  EXPECT_EQ(drawn[2].y, 150);
  EXPECT_EQ(drawn[2].x2, 2400);  // eight inches
  EXPECT_EQ(drawn[3].text, "15,000 kg");
  EXPECT_EQ(drawn[4].kind, "picture");
  EXPECT_EQ(drawn[4].text, dir.file("logo.bmp"));
}

// Every print sums from 0, and its variables go with it.
TEST_F(TicketFormTest, EachPrintSumsAfresh) {
  const std::string form =
      "H SUM01 00000 00000 wdata->WIN\r\n"
      "H SUM01 00000 00000 wdata->WIN\r\n"
      "H SAYR1 00400 00100 tran(psum[1],\"99,999\")+\" kg\"\r\n";
  for (int copy = 1; copy <= 2; ++copy) {
    const auto drawn = print(form);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "30,000 kg") << "copy " << copy;
    for (const char* name : {"PSUM", "NPAGE", "NVGRAPH", "NHGRAPH"}) EXPECT_EQ(rt.vars().find(name), nullptr) << name;
  }
}

// A right-aligned or centred text that would start left of the page starts at its left edge,
// whole; one that fits keeps its alignment. The recording surface makes a character of ticket
// font 1 (width 8 of a 180 dpi printer) 13.3 dots wide.
TEST_F(TicketFormTest, AlignedTextsStayOnThePage) {
  const auto drawn = print(
      "H SAYL1 00100 00010 wdata->TRUCK\r\n"           // 7 characters end 0.10 inch in
      "H SAYC1 00200 00020 \"No. \"+wdata->ticket\r\n"  // 10 characters centred 0.20 inch in
      "H SAYC1 00300 00100 \"No. \"+wdata->ticket\r\n"
      "H SAYL1 00400 00040 wdata->TRUCK\r\n");
  ASSERT_EQ(drawn.size(), 4u);
  struct Expected {
    double x;
    common::TextAlign align;
  } expected[] = {{0, common::TextAlign::Left},
                  {0, common::TextAlign::Left},
                  {300, common::TextAlign::Center},
                  {120, common::TextAlign::Right}};
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].x, expected[i].x) << i;
    EXPECT_EQ(drawn[i].align, expected[i].align) << i;
  }
}

// Each process prints through a work table of its own, named by the user and the process, and
// removes it when the print ends.
TEST_F(TicketFormTest, TheWorkTableIsThePrintsOwn) {
  testsupport::writeFile(dir.file("ticket12.txt"), "H SAYR1 00100 00100 \"x\"\r\n");
  {
    weighing::FormPrint form(rt, access);
    ASSERT_EQ(form.load(ui, paths, "Ticket12"), weighing::FormLoad::Loaded);
    EXPECT_EQ(workTables(), std::vector<std::string>{"p_admin_" + std::to_string(platform::processId()) + ".dbf"});
    EXPECT_EQ(ws.find("DOCPRN"), &form.docPrn());
  }
  EXPECT_TRUE(workTables().empty());
  EXPECT_EQ(ws.find("DOCPRN"), nullptr);
}

// An error in a form's expression reaches the handler naming the form file and its line, and
// goes on to the caller the same way; the work table goes with the print all the same.
TEST_F(TicketFormTest, AnErrorNamesTheFormLine) {
  const char* wrong[] = {"wdata->TRUCK +", "wdata->WIN + \"kg\"", "nosuchvariable", "wdata->NOSUCHFIELD"};
  for (const char* expression : wrong) {
    std::vector<ErrorInfo> seen;
    rt.setErrorHandler([&seen](const ErrorInfo& e) {
      seen.push_back(e);
      return ErrorResolution{};
    });
    std::string thrown;
    try {
      print(std::string("* a ticket\r\nH SAYR1 00100 00100 \"fine\"\r\nD SAYR1 00100 00100 \"\"\r\nH SAYR1 00200 00100 ") +
            expression + "\r\n");
    } catch (const Error& e) {
      thrown = e.what();
    }
    rt.setErrorHandler({});
    ASSERT_FALSE(seen.empty()) << expression;
    EXPECT_EQ(seen.front().fileName, dir.file("ticket12.txt")) << expression;
    EXPECT_EQ(seen.front().line, 4) << expression;
    EXPECT_NE(thrown.find("ticket12.txt line 4"), std::string::npos) << expression << ": " << thrown;
    EXPECT_TRUE(workTables().empty()) << expression;
  }
}

// A form with no line that prints on a ticket is refused, saying so; its work table goes.
TEST_F(TicketFormTest, AFormWithNothingToPrintIsRefused) {
  const char* forms[] = {
      "",
      "* only a comment\r\n",
      "D SAYR1 00100 00100 \"detail lines are not ticket lines\"\r\n",
      "H SAYR4 00100 00100 \"font 4 prints nothing\"\r\nH SUM01 00000 00000 wdata->WIN\r\nH NOTE1 00000 00000 \"x\"\r\n",
  };
  for (const char* text : forms) {
    testsupport::writeFile(dir.file("ticket12.txt"), text);
    weighing::FormPrint form(rt, access);
    EXPECT_EQ(form.load(ui, paths, "Ticket12"), weighing::FormLoad::Empty) << text;
    EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "ฟอร์ม Ticket12 ไม่มีบรรทัดที่พิมพ์บนเอกสาร") << text;
    EXPECT_TRUE(workTables().empty()) << text;
    EXPECT_EQ(ws.find("DOCPRN"), nullptr) << text;
  }
}

TEST_F(TicketFormTest, RefusedPrints) {
  testsupport::RecordingSurface page;
  weighing::FormPrint form(rt, access);
  EXPECT_EQ(form.load(ui, paths, "Ticket42"), weighing::FormLoad::NoForm);
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "ไม่พบฟอร์ม Ticket42");
  EXPECT_EQ(form.load(ui, paths, "..\\Ticket12"), weighing::FormLoad::NoForm);
  ASSERT_TRUE(access.REC_LOCK(0));
  ws.find("WDATA")->setDeleted(true);
  access.commitAll();
  ws.unlockAll();
  testsupport::writeFile(dir.file("ticket12.txt"), "H SAYR1 00100 00100 \"x\"\r\n");
  EXPECT_EQ(form.load(ui, paths, "Ticket12"), weighing::FormLoad::Marked);
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "  ข้อมูลถูกสั่งลบ");
}

}  // namespace
