#include "weighing/ticket_form.h"

#include <gtest/gtest.h>

#include "common/program_functions.h"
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
    EXPECT_EQ(weighing::loadForm(rt, access, ui, paths, "Ticket12"), weighing::FormLoad::Loaded);
    weighing::PRINTXT(rt, *ws.find("DOCPRN"), 'H', page, weighing::ticketFonts(rt),
                      [this](const std::string& name) { return dir.file(name); });
    ws.find("DOCPRN")->close();
    return page.drawn;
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

TEST_F(TicketFormTest, RefusedPrints) {
  testsupport::RecordingSurface page;
  EXPECT_EQ(weighing::loadForm(rt, access, ui, paths, "Ticket42"), weighing::FormLoad::NoForm);
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "ไม่พบฟอร์ม Ticket42");
  EXPECT_EQ(weighing::loadForm(rt, access, ui, paths, "..\\Ticket12"), weighing::FormLoad::NoForm);
  ASSERT_TRUE(access.REC_LOCK(0));
  ws.find("WDATA")->setDeleted(true);
  access.commitAll();
  ws.unlockAll();
  testsupport::writeFile(dir.file("ticket12.txt"), "H SAYR1 00100 00100 \"x\"\r\n");
  EXPECT_EQ(weighing::loadForm(rt, access, ui, paths, "Ticket12"), weighing::FormLoad::Marked);
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "  ข้อมูลถูกสั่งลบ");
}

}  // namespace
