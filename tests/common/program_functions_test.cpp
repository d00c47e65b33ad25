/*
 * Checks the functions that stored expressions can call in two ways. It calls the common helpers
 * directly: amounts in words, spoken-number lists, rounding, field splitting, discounts and
 * calendar text. It also evaluates expressions through a Runtime in which registerProgramFunctions
 * installed them. Texts are written in UTF-8 here and converted to and from CP874 at each call.
 * The fixture records what the functions tell the operator and which sounds they play, and public
 * variables set on the runtime turn some behaviour on.
 */
#include "common/program_functions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/amount_text.h"
#include "common/calendar.h"
#include "common/number_helpers.h"
#include "platform/clock.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

// Amounts come back in parentheses; -5 reads like 5, and only 0 gives an empty text without
// parentheses.
TEST(AmountText, BahtInWords) {
  struct Case {
    double amount;
    const char* words;  // UTF-8
  } cases[] = {
      {1, "(หนึ่งบาทถ้วน)"},
      {11, "(สิบเอ็ดบาทถ้วน)"},
      {21.25, "(ยี่สิบเอ็ดบาทยี่สิบห้าสตางค์)"},
      {101, "(หนึ่งร้อยหนึ่งบาทถ้วน)"},
      {111, "(หนึ่งร้อยสิบเอ็ดบาทถ้วน)"},
      {0.01, "(หนึ่งสตางค์)"},
      {0.11, "(สิบเอ็ดสตางค์)"},
      {21000000, "(ยี่สิบเอ็ดล้านบาทถ้วน)"},
      {100000000, "(หนึ่งร้อยล้านบาทถ้วน)"},
      {1000000, "(หนึ่งล้านบาทถ้วน)"},
      {1234567.89, "(หนึ่งล้านสองแสนสามหมื่นสี่พันห้าร้อยหกสิบเจ็ดบาทแปดสิบเก้าสตางค์)"},
      {999999999.99, "(เก้าร้อยเก้าสิบเก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าบาทเก้าสิบเก้าสตางค์)"},
      {-5, "(ห้าบาทถ้วน)"},
      {1000000000, "(หนึ่งพันล้านบาทถ้วน)"},
      {12345678901.25, "(หนึ่งหมื่นสองพันสามร้อยสี่สิบห้าล้านหกแสนเจ็ดหมื่นแปดพันเก้าร้อยหนึ่งบาทยี่สิบห้าสตางค์)"},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cp874ToUtf8(common::bahtText(c.amount)), c.words) << c.amount;
}

TEST(AmountText, SpokenNumbers) {
  using V = std::vector<int>;
  // Each list names the NumberNN.wav files that nsound plays, in order. A true second argument
  // appends 21, so {22, 10, 16} for 21 becomes {22, 10, 16, 21}.
  EXPECT_EQ(common::spokenNumber(21, true), (V{22, 10, 16, 21}));
  EXPECT_EQ(common::spokenNumber(0, true), (V{0, 21}));
  EXPECT_EQ(common::spokenNumber(-3, false), (V{0}));
  EXPECT_EQ(common::spokenNumber(0.5, true), (V{21}));  // "zero" only for 0 or less
  EXPECT_EQ(common::spokenNumber(1000000000, false), (V{1, 12, 15}));
  EXPECT_EQ(common::spokenNumber(101, false), (V{1, 11, 1}));
  EXPECT_EQ(common::spokenNumber(11000000, false), (V{10, 16, 15}));
  EXPECT_EQ(common::spokenNumber(15870.75, false), (V{1, 13, 5, 12, 8, 11, 7, 10}));
}

// With true, an exact half rounds away from zero (2.345 to 2.35, -2.345 to -2.35, 2.5 to 3). With
// false it goes toward zero (2.34, -2.34, 2), and 2.51 still rounds up.
TEST(NumberHelpers, RoundingAndPadding) {
  struct Round {
    double value;
    int dec;
    double generous, strict;
  } rounds[] = {
      {-2.345, 2, -2.35, -2.34}, {2.345, 2, 2.35, 2.34}, {2.5, 0, 3, 2}, {2.51, 0, 3, 3},
      {1234.5678, 2, 1234.57, 1234.57}, {0, 2, 0, 0},
  };
  for (const auto& r : rounds) {
    EXPECT_DOUBLE_EQ(common::xround(r.value, r.dec, true), r.generous) << r.value;
    EXPECT_DOUBLE_EQ(common::xround(r.value, r.dec, false), r.strict) << r.value;
  }
  // stang moves a positive amount's fraction to a quarter: .13 goes up to .25 and .9 to the next
  // whole, while .125 falls to .00 and .875 to .75; -1.3 and amounts already on a quarter come
  // back unchanged.
  struct Stang {
    double in, out;
  } stangs[] = {{10.125, 10.00}, {10.13, 10.25}, {10.875, 10.75}, {10.9, 11.00}, {-1.3, -1.3}, {7, 7}, {7.5, 7.5}};
  for (const auto& s : stangs) EXPECT_DOUBLE_EQ(common::stang(s.in), s.out) << s.in;
  // Only the last digits that fit stay, so 1234567 loses its 1, and a fraction is dropped, so 7.9
  // gives 07.
  EXPECT_EQ(common::zeroPadded(7, 6), "000007");
  EXPECT_EQ(common::zeroPadded(1234567, 6), "234567");
  EXPECT_EQ(common::zeroPadded(7.9, 2), "07");
}

TEST(NumberHelpers, SplitAndDiscount) {
  // Fields count from 1, and splitNumber reads the number that leads " 3.5kg". Field 0, a field
  // past the end and an empty last field all give an empty text.
  EXPECT_DOUBLE_EQ(common::splitNumber(common::splitField("12,ab, 3.5kg", 3, ',')), 3.5);
  EXPECT_EQ(common::splitField("12,ab, 3.5kg", 2, ','), "ab");
  EXPECT_EQ(common::splitField("12,ab", 5, ','), "");
  EXPECT_EQ(common::splitField("12,ab", 0, ','), "");
  EXPECT_EQ(common::splitField("a;b;", 3, ';'), "");
  // A percentage is taken of the amount and a plain number is added: 10% of 1000 is 100, plus 5 is
  // 105. After "+", a percentage applies to what is left: 5% of 900 is 45, for 145.
  EXPECT_DOUBLE_EQ(common::discount(1000, "10%5", false, false), 105);
  EXPECT_DOUBLE_EQ(common::discount(1000, "10%+5%", false, false), 145);
  EXPECT_DOUBLE_EQ(common::discount(1000, " 2.5 ", false, false), 2.5);
  EXPECT_DOUBLE_EQ(common::discount(1000, "x", false, false), 0);
  EXPECT_DOUBLE_EQ(common::discount(33.33, "33.3333%", true, true), 11.11);
}

TEST(Calendar, MonthsAndBuddhistYears) {
  EXPECT_EQ(cp874ToUtf8(common::monthName(2)), "กุมภาพันธ์");
  EXPECT_EQ(common::monthName(13), "");
  // The year is given 543 above the Gregorian one (2008 gives 2551), and the day always has two
  // digits (05).
  EXPECT_EQ(cp874ToUtf8(common::buddhistDate(julianFromYmd(2008, 4, 11))), "วันที่  11  เมษายน  พ.ศ.2551");
  EXPECT_EQ(cp874ToUtf8(common::buddhistDate(julianFromYmd(2009, 1, 5))), "วันที่  05  มกราคม  พ.ศ.2552");
  EXPECT_EQ(common::buddhistDate(kEmptyDate), "");
  // lastDay finds February 29 in the leap year 2008 and February 28 in 2009; an empty date stays
  // empty for both functions.
  struct Case {
    JulianDay in, first, last;
  } cases[] = {
      {julianFromYmd(2008, 2, 15), julianFromYmd(2008, 2, 1), julianFromYmd(2008, 2, 29)},
      {julianFromYmd(2009, 2, 15), julianFromYmd(2009, 2, 1), julianFromYmd(2009, 2, 28)},
      {julianFromYmd(2008, 12, 31), julianFromYmd(2008, 12, 1), julianFromYmd(2008, 12, 31)},
      {kEmptyDate, kEmptyDate, kEmptyDate},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::firstDay(c.in), c.first);
    EXPECT_EQ(common::lastDay(c.in), c.last);
  }
}

class ProgramFunctionsTest : public ::testing::Test {
 protected:
  ProgramFunctionsTest() : services{ui, sound, {}} {
    services.paths.workDir = dir.path();
    common::registerProgramFunctions(rt, services);
  }
  // Gives the value's type letter, a space and its display text, so numbers keep the leading
  // spaces of their display width.
  std::string shown(const std::string& text) {
    Value v = rt.evaluate(utf8ToCp874(text));
    return std::string(1, v.typeLetter()) + " " + cp874ToUtf8(displayText(v));
  }
  // Members are built in declaration order: rt needs ws and clock above it, and services, built
  // last, takes ui and sound.
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 1, 1, 0, 0, 0}};
  Workspace ws;
  Runtime rt{ws, clock};
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  common::ProgramServices services;
};

TEST_F(ProgramFunctionsTest, CallableFromStoredExpressions) {
  // With CDECCOR set to Y, xround rounds an exact half up, giving 2.35 here but 2.34 in the loop
  // below; disc shows two decimals.
  rt.vars().declarePublic("CDECCOR") = Value::text("Y");
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"baht(21.25)", "C (ยี่สิบเอ็ดบาทยี่สิบห้าสตางค์)"},
      {"xround(2.345, 2)", "N          2.35"},
      {"stang(10.13)", "N         10.25"},
      {"zero(7, 6)", "C 000007"},
      {"split(\"12,ab, 3.5kg\", 3)", "N          3.5"},
      {"split(\"12,ab, 3.5kg\", 2, \",\", \"C\")", "C ab"},
      {"split(\"12,ab\", 5)", "N          0"},
      {"selcolor(.t.)", "N        255"},
      {"disc(1000, \"10%+5%\")", "N        145.00"},
      {"monthname(4)", "C เมษายน"},
      {"bcyear(ctod(\"11/04/2008\"))", "C วันที่  11  เมษายน  พ.ศ.2551"},
      {"dtoc(lastday(ctod(\"15/02/2008\")))", "C 29/02/2008"},
      {"dtoc(firstday(ctod(\"31/12/2008\")))", "C 01/12/2008"},
      {"eqcheck(\"x\", 1.004, 1.001, .f.)", "L .T."},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
  // The switches are on only for "Y" (and a text beginning with it, as texts compare).
  for (const char* off : {"N", "y", "", " Y"}) {
    rt.vars().declarePublic("CDECCOR") = Value::text(off);
    EXPECT_EQ(shown("xround(2.345, 2)"), "N          2.34") << off;
  }
  rt.vars().declarePublic("CDECCOR") = Value::text("Yes");
  EXPECT_EQ(shown("xround(2.345, 2)"), "N          2.35");
  EXPECT_TRUE(ui.said.empty());
}

// 10 and 10.02 differ, yet with .t. last the call returns true and says nothing; with .f. it
// returns false and shows the message under a fixed title.
TEST_F(ProgramFunctionsTest, EqcheckTellsTheOperatorUnlessSilent) {
  EXPECT_EQ(shown("eqcheck(\"ยอดไม่ตรง\", 10, 10.02, .t.)"), "L .T.");
  EXPECT_TRUE(ui.said.empty());
  EXPECT_EQ(shown("eqcheck(\"ยอดไม่ตรง\", 10, 10.02, .f.)"), "L .F.");
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "ยอดไม่ตรง");
  EXPECT_EQ(cp874ToUtf8(ui.said[0].title), "  ส่วนตรวจสอบความถูกต้อง");
}

TEST_F(ProgramFunctionsTest, CodchkRefusesAKeyInUse) {
  DbfTable::create(dir.file("farmer.dbf"), {{"CODE", 'C', 10, 0}, {"NAME", 'C', 20, 0}});
  WorkArea& a = ws.area(1);
  a.use(dir.file("farmer.dbf"), OpenMode::Exclusive);
  for (const char* code : {"F001", "F002", "F003"}) {
    a.append();
    a.put("CODE", Value::text(code));
  }
  a.createIndex(dir.file("farmer.ntx"), "CODE");
  a.goTo(2);
  EXPECT_EQ(shown("codchk(\"F002      \", \"F002      \")"), "L .T.");  // unchanged: no seek
  EXPECT_EQ(shown("codchk(\"F002      \", \"F009      \")"), "L .T.");
  EXPECT_EQ(a.recNo(), 2u);
  EXPECT_TRUE(ui.said.empty());
  // A new key that is already in the table is refused with a warning alert, and the area returns
  // to the record it was on before the seek.
  EXPECT_EQ(shown("codchk(\"F002      \", \"F003      \", 1)"), "L .F.");
  EXPECT_EQ(a.recNo(), 2u);  // back on the remembered record
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(ui.said[0].kind, "alert");
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "รหัสนี้มีในตารางข้อมูลแล้ว !");
  EXPECT_EQ(cp874ToUtf8(ui.said[0].title), "คำเตือน");
}

// Sounds are looked for in a sounds folder under the CDRV1 prefix, here the work folder; CSYSSOUND
// set to Y turns them on, and a second argument of 0 plays synchronously.
TEST_F(ProgramFunctionsTest, SoundCuesAndSpokenNumbers) {
  std::filesystem::create_directories(dir.file("sounds"));
  for (const char* f : {"TSound07.wav", "Number22.wav", "Number10.wav", "Number16.wav", "Number21.wav"})
    testsupport::writeFile(dir.file(std::string("sounds/") + f), "RIFF");
  rt.vars().declarePublic("CDRV1") = Value::text(".\\");
  EXPECT_EQ(shown("tsound(7)"), "L .T.");
  EXPECT_TRUE(sound.played.empty());  // sound is off
  rt.vars().declarePublic("CSYSSOUND") = Value::text("Y");
  EXPECT_EQ(shown("tsound(7)"), "L .T.");
  EXPECT_EQ(shown("tsound(7, 0)"), "L .T.");
  EXPECT_EQ(shown("tsound(8)"), "L .T.");  // no such file: nothing played
  ASSERT_EQ(sound.played.size(), 2u);
  EXPECT_EQ(sound.played[0].path, dir.file("sounds/TSound07.wav"));
  EXPECT_EQ(sound.played[0].mode, platform::Sound::Mode::Async);
  EXPECT_EQ(sound.played[1].mode, platform::Sound::Mode::Sync);
  sound.played.clear();
  // nsound returns nil, plays the files of spokenNumber(21, true) in order and asks the operator
  // once to refresh.
  EXPECT_EQ(shown("valtype(nsound(21))"), "C U");
  std::vector<std::string> names;
  for (const auto& p : sound.played) names.push_back(std::filesystem::path(p.path).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"Number22.wav", "Number10.wav", "Number16.wav", "Number21.wav"}));
  EXPECT_EQ(ui.refreshes, 1);
  // A prefix that would leave the sounds folder plays nothing.
  sound.played.clear();
  EXPECT_EQ(shown("tsound(7, , \"../x\")"), "L .T.");
  EXPECT_TRUE(sound.played.empty());
}

}  // namespace
