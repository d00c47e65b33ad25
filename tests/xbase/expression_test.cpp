/*
 * Checks compiling and evaluating xBase expressions through a Runtime bound to a Workspace and a
 * fake clock. The fixture's shown() reduces a result to its type letter and displayed text, and
 * errorOf() returns the ErrorInfo of the Error an evaluation throws. Tests that touch tables
 * create or open them in work areas first, so names resolve against the current area, aliases and
 * the variable frames of rt.vars(). Covered areas include comparison and formatting rules,
 * pictures, index keys compiled from their text, arrays, error codes and the error handler, bounds
 * on text size and nesting, and the expressions the system itself uses.
 */
#include "xbase/expression.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/test_support.h"
#include "xbase/runtime.h"

namespace {

using namespace xbase;
using testsupport::TempDir;

class ExpressionTest : public ::testing::Test {
 protected:
  std::string shown(const std::string& text) {
    Value v = rt.evaluate(text);
    return std::string(1, v.typeLetter()) + " " + displayText(v);
  }
  // If nothing is thrown, it records a failure and returns an empty ErrorInfo, so the caller's
  // comparison fails instead of reading garbage.
  ErrorInfo errorOf(const std::string& text) {
    try {
      rt.evaluate(text);
    } catch (const Error& e) {
      return e.info();
    }
    ADD_FAILURE() << text << " raised no error";
    return {};
  }
  // rt holds clock and ws, so they are declared, and thus constructed, before it.
  platform::FakeClock clock{{2024, 3, 1, 8, 5, 9}};
  Workspace ws;
  Runtime rt{ws, clock};
};

// With = and its relatives, only as many characters as the right side has are compared. So "Yes" =
// "Y" and "abc" = "" hold, "abc" <= "ab" holds, and "abc" <> "ab" does not. == demands the whole
// text, and "A" < "a" follows byte order.
TEST_F(ExpressionTest, TextComparisonFollowsTheRightHandLength) {
  struct Case {
    const char* text;
    bool result;
  } cases[] = {
      {"\"Yes\" = \"Y\"", true},     {"\"Y\" = \"Yes\"", false},    {"\"abc\" = \"\"", true},
      {"\"abc\" == \"abc\"", true},  {"\"abc\" == \"ab\"", false},  {"\"ab\" != \"abc\"", true},
      {"\"abc\" <> \"ab\"", false},  {"\"abc\" >= \"ab\"", true},   {"\"ab\" < \"abc\"", true},
      {"\"abc\" <= \"ab\"", true},   {"\"\" = \"\"", true},         {"\"A\" < \"a\"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rt.evaluate(c.text).asLogical(), c.result) << c.text;
}

// Results of division carry two decimals in str. str(-0.5, 4) rounds away from zero to -1. An
// impossible date such as a 29 February in a non-leap year gives the empty date, and arithmetic on
// an empty date stays empty.
TEST_F(ExpressionTest, NumberWidthsAndDates) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"str(1/3*3)", "C          1.00"},    {"str(10/2)", "C          5.00"},
      {"1.5 + 1.25", "N          2.75"},     {"str(-0.5, 4)", "C   -1"},
      {"transform(1234567.891, \"999,999,999.99\")", "C   1,234,567.89"},
      {"transform(-5, \"@( 99,999\")", "C (    5)"},
      {"transform(-5, \"@( 9999\")", "C (  5)"},
      {"val(\"\")", "N          0"},
      {"val(\"1.5x7\")", "N 1.500"},
      {"padl(\"abcdef\", 3)", "C abc"},
      {"ctod(\"31/12/69\") - ctod(\"01/01/70\")", "N      36524"},  // 69 is 2069
      {"dtoc(ctod(\"29/02/2023\"))", "C   /  /    "},
      {"ctod(\"\") + 5", "D   /  /    "},
      {"date()", "D 01/03/2024"},
      {"time()", "C 08:05:09"},
      {"dtos(date() - 1)", "C 20240229"},
      {"cdow(ctod(\"01/03/2024\"))", "C Friday"},
      {"stod(\"20230229\")", "D   /  /    "},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
}

// Names resolve without regard to case, as "cwin" finding cWIn and "WData" finding the wdata alias
// show.
TEST_F(ExpressionTest, NamesResolveFieldFirstThenVariable) {
  TempDir dir;
  DbfTable::create(dir.file("t.dbf"), {{"CODE", 'C', 4, 0}, {"QTY", 'N', 5, 1}});
  WorkArea& a = ws.area(1);
  a.use(dir.file("t.dbf"), OpenMode::Exclusive, "wdata");
  a.append();
  a.put("CODE", Value::text("AB"));
  a.put("QTY", Value::number(12.5));
  rt.vars().declarePublic("CODE") = Value::text("memvar");
  rt.vars().declarePublic("cWIn") = Value::number(4287);
  EXPECT_EQ(shown("code"), "C AB  ");                 // the field of the current area
  EXPECT_EQ(shown("m->code"), "C memvar");           // M-> forces the variable
  EXPECT_EQ(shown("memvar->Code"), "C memvar");
  EXPECT_EQ(shown("field->code"), "C AB  ");
  EXPECT_EQ(shown("WData->QTY"), "N  12.5");         // the field keeps its width and decimals
  EXPECT_EQ(shown("str(cwin,5)"), "C  4287");
  ws.select(2);                                      // no table in the current area now
  EXPECT_EQ(shown("code"), "C memvar");
  EXPECT_EQ(shown("wdata->code"), "C AB  ");
  // alias->(expr) evaluates the whole parenthesised expression in that area, even though area 2 is
  // current.
  EXPECT_EQ(shown("wdata->(recno())"), "N          1");
  EXPECT_EQ(errorOf("nosuch->code").genCode, kErrNoAlias);
  EXPECT_EQ(errorOf("wdata->nosuch").genCode, kErrNoVar);
  // Private frames hide the publics until they are popped; := creates privates.
  rt.vars().pushFrame();
  rt.vars().declarePrivate("code") = Value::text("private");
  EXPECT_EQ(shown("code"), "C private");
  EXPECT_EQ(shown("cnew := 3 * 2"), "N          6");
  EXPECT_EQ(shown("cnew + 1"), "N          7");
  // A slot held by C++ code keeps its address while frames are pushed above it.
  Value& held = rt.vars().declarePrivate("cheld");
  for (int i = 0; i < 64; ++i) rt.vars().pushFrame();
  held = Value::text("held");
  for (int i = 0; i < 64; ++i) rt.vars().popFrame();
  EXPECT_EQ(shown("cheld"), "C held");
  rt.vars().popFrame();
  EXPECT_EQ(shown("code"), "C memvar");
  // cnew was created as a private in the frame just popped, so it no longer exists.
  EXPECT_EQ(errorOf("cnew").genCode, kErrNoVar);
  // Assigning a field needs the record locked when the table is shared; exclusive here.
  ws.select(1);
  // The assignment yields a plain number, while reading the field back gives its 5-wide, 1-decimal
  // form.
  EXPECT_EQ(shown("wdata->qty := 7"), "N          7");
  EXPECT_EQ(shown("qty"), "N   7.0");
}

// @S3 keeps the first 3 characters. A number too wide for its picture becomes stars. @E swaps the
// comma and the point and prints dates with a two-digit year. An empty picture gives the default
// number form.
TEST_F(ExpressionTest, Pictures) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"transform(\"abcdef\", \"@S3\")", "C abc"},
      {"transform(\"ab\", \"XX-XX\")", "C ab-  "},             // literals overwrite without @R
      {"transform(\"abcd\", \"@R XX-XX\")", "C ab-cd"},        // and are inserted with it
      {"transform(\"abcd\", \"@R! XX-XX\")", "C AB-CD"},
      {"transform(123.456, \"999.99\")", "C 123.46"},
      {"transform(1234.5, \"999.99\")", "C ******"},
      {"transform(-1234.5, \"9,999,999.99\")", "C    -1,234.50"},
      {"transform(0.5, \"9.99\")", "C 0.50"},
      {"transform(12, \"@Z 99\")", "C 12"},
      {"transform(1234.56, \"@E 999,999.99\")", "C   1.234,56"},
      {"transform(ctod(\"05/01/2009\"), \"@E\")", "C 05/01/09"},
      {"transform(.t., \"Y\")", "C Y"},
      {"transform(42, \"\")", "C         42"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
}

// Three records appended out of order, each under the lock that shared mode requires.
TEST_F(ExpressionTest, IndexKeysFromTheirText) {
  TempDir dir;
  DbfTable::create(dir.file("w.dbf"), {{"STAT", 'C', 1, 0}, {"DAYIN", 'D', 8, 0}, {"TMIN", 'C', 5, 0}, {"TICKET", 'C', 6, 0}});
  WorkArea& a = ws.area(1);
  a.use(dir.file("w.dbf"), OpenMode::Shared, "WDATA");
  const char* rows[][3] = {{"20240102", "08:00", "000003"}, {"20240101", "09:30", "000002"}, {"20240101", "07:15", "000001"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(a.append());
    a.put("DAYIN", Value::date(julianFromDtos(r[0])));
    a.put("TMIN", Value::text(r[1]));
    a.put("TICKET", Value::text(r[2]));
    a.commit(Durability::Durable);
    a.unlock();
  }
  // Built from its text, which the index file keeps; opening it again compiles that text.
  a.createIndex(dir.file("w2.ntx"), "dtos(wdata->dayin)+wdata->Tmin+wdata->ticket");
  a.clearIndexes();
  a.openIndex(dir.file("w2.ntx"));
  // The key size is 19: 8 digits from dtos, 5 from TMIN and 6 from TICKET.
  EXPECT_EQ(a.index(1).expression(), "dtos(wdata->dayin)+wdata->Tmin+wdata->ticket");
  EXPECT_EQ(a.index(1).keySize(), 19);
  // A record appended after the reopen must enter the index through the compiled text. Its earlier
  // date sorts it first.
  ASSERT_TRUE(a.append());
  a.put("DAYIN", Value::date(julianFromDtos("20231231")));
  a.put("TMIN", Value::text("23:59"));
  a.put("TICKET", Value::text("000004"));
  a.commit(Durability::Durable);
  a.unlock();
  std::vector<std::string> tickets;
  for (a.goTop(); !a.eof(); a.skip()) tickets.push_back(a.get("TICKET").asText());
  EXPECT_EQ(tickets, (std::vector<std::string>{"000004", "000001", "000002", "000003"}));
  ws.select(2);  // keys are evaluated in their own area whatever area is current
  // The 13-character search text is a prefix of the 19-character key, and it finds the 09:30
  // record.
  EXPECT_TRUE(a.seek("2024010109:30"));
  EXPECT_EQ(a.get("TICKET").asText(), "000002");
}

TEST_F(ExpressionTest, ArraysAndSubscripts) {
  // Subscripts chain left to right: element 2 of the outer array is {2, 3}, and its element 1 is
  // 2.
  EXPECT_EQ(shown("{1, {2, 3}}[2][1]"), "N          2");
  EXPECT_EQ(shown("{{1, 2}, {3, 4}}[2, 1]"), "N          3");  // a[i, j] is a[i][j]
  // A second subscript on an element that is not an array is an argument error, not a bound error.
  EXPECT_EQ(errorOf("{\"a\", \"b\"}[1, 1]").genCode, kErrArg);
  EXPECT_EQ(shown("len({})"), "N          0");
  EXPECT_EQ(errorOf("{1, 2}[3]").genCode, kErrBound);
  EXPECT_EQ(errorOf("{1, 2}[0]").genCode, kErrBound);
  EXPECT_EQ(errorOf("{1, 2}[9^999 % 3]").genCode, kErrBound);  // an index that is not a number at all
  // An array cannot be stored into itself (it could never be freed).
  EXPECT_EQ(shown("(a := {1, {2}}, a[2][1] := {3}, a[2][1][1])"), "N          3");
  // Storing a into its own nested element is refused, just as storing b into itself directly is.
  EXPECT_EQ(errorOf("(a := {1, {2}}, a[2][1] := a)").genCode, kErrArg);
  EXPECT_EQ(errorOf("(b := {1}, b[1] := b)").genCode, kErrArg);
}

// The operation is reported in upper case, whether it is an operator, a function or a variable
// name.
TEST_F(ExpressionTest, ErrorsCarryTheirCodes) {
  struct Case {
    const char* text;
    int genCode;
    const char* operation;
  } cases[] = {
      {"1 + \"x\"", kErrArg, "+"},          {"\"x\" * 2", kErrArg, "*"},
      {"left(1, 1)", kErrArg, "LEFT"},      {".not. 1", kErrArg, ".NOT."},
      {"unknownvar", kErrNoVar, "UNKNOWNVAR"}, {"nofunc(1)", kErrNoFunc, "NOFUNC"},
      {"iif(1, 2, 3)", kErrArg, "IIF"},     {"date() < 1", kErrArg, "<"},
  };
  for (const auto& c : cases) {
    ErrorInfo e = errorOf(c.text);
    EXPECT_EQ(e.genCode, c.genCode) << c.text;
    EXPECT_EQ(e.operation, c.operation) << c.text;
  }
  // Compile errors name the position and what was expected.
  for (const char* bad : {"1 +", "(1", "f(1,", "\"open", "a->", "1 2", "{1,", ")", ""}) {
    try {
      Expression::compile(bad);
      ADD_FAILURE() << bad << " compiled";
    } catch (const Error& e) {
      EXPECT_EQ(e.info().genCode, kErrSyntax) << bad;
      EXPECT_NE(e.info().description.find("position"), std::string::npos) << bad;
    }
  }
  // Deep nesting is refused, not a crash.
  EXPECT_THROW(Expression::compile(std::string(5000, '(') + "1" + std::string(5000, ')')), Error);
  // Unary minus and binary chains nest as deeply as parentheses, so each has its own limit.
  EXPECT_THROW(Expression::compile(std::string(5000, '-') + "1"), Error);
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_THROW(Expression::compile(chain), Error);
  std::string nested = "0";
  // 150 nested calls, each holding eight additions, must also exceed the nesting limit.
  for (int i = 0; i < 150; ++i) nested = "abs(" + nested + std::string(+ "+1+1+1+1+1+1+1+1") + ")";
  EXPECT_THROW(Expression::compile(nested), Error);
  // The 1999 characters are "1" followed by 999 "+1" pairs, so 1000 ones sum to 1000. That length
  // is allowed where 5000 operators are not.
  EXPECT_EQ(rt.evaluate(chain.substr(0, 1999)).asNumber(), 1000);  // 999 operators are fine
}

// Without a handler, division and mod by zero yield 0.
TEST_F(ExpressionTest, DivisionByZeroIsTheHandlersDecision) {
  EXPECT_EQ(shown("1 / 0"), "N          0");  // default handler: 0
  EXPECT_EQ(shown("mod(5, 0)"), "N          0");
  std::vector<int> seen;
  rt.setErrorHandler([&](const ErrorInfo& info) {
    seen.push_back(info.genCode);
    ErrorResolution r;
    // A value is substituted only when the error allows a default. Division by zero does, so 10 %
    // 0 gives -1. Adding a logical does not, so that error still throws, while both codes reach
    // the handler.
    r.substitute = info.canDefault;
    r.value = Value::number(-1);
    return r;
  });
  EXPECT_EQ(rt.evaluate("10 % 0").asNumber(), -1);
  EXPECT_THROW(rt.evaluate("1 + .t."), Error);
  EXPECT_EQ(seen, (std::vector<int>{kErrZeroDiv, kErrArg}));
}

// Every function that builds text keeps to one bound, with REPLICATE's argument error (a text of
// gigabytes otherwise takes the memory and the minutes of the machine).
TEST_F(ExpressionTest, TextBuildersKeepToOneBound) {
  // The bound is 1,000,000 characters. Each refused case would exceed it: 1,200,000, 2,000,000,
  // 1,200,000 and 1,000,001. The strtran result of exactly 1,000,000 below is accepted.
  for (const char* over : {"replicate(\"ab\", 600000)",
                           "strtran(replicate(\"a\", 1000), \"a\", replicate(\"b\", 2000))",
                           "strtran(replicate(\"a\", 600000), \"a\", \"bb\")",
                           "stuff(replicate(\"a\", 1000000), 1, 0, \"b\")"})
    EXPECT_EQ(errorOf(over).genCode, kErrArg) << over;
  EXPECT_EQ(shown("len(strtran(replicate(\"a\", 500000), \"a\", \"bb\"))"), "N    1000000");
  EXPECT_EQ(shown("strtran(\"aa\", \"a\", \"bb\")"), "C bbbb");
}

TEST_F(ExpressionTest, FunctionsMayBeAbbreviatedToFourLetters) {
  // Four letters are enough to select a function. "str_" matches no function name and is refused
  // as unknown.
  EXPECT_EQ(shown("tran(5, \"99\")"), "C  5");
  EXPECT_EQ(shown("subs(\"hello\", 2, 3)"), "C ell");
  EXPECT_EQ(shown("repl(\"ab\", 2)"), "C abab");
  EXPECT_EQ(errorOf("str_(1)").genCode, kErrNoFunc);
}

// The key and field-list expressions that the yard's screens, audit trail and code lookups use.
TEST_F(ExpressionTest, ExpressionTextsOfTheSystem) {
  // The real system tables are opened so that its key and display expressions evaluate against
  // real records.
  const std::string ref = testsupport::referenceDir() + "/tables/";
  WorkArea& w = ws.area(1);
  ASSERT_EQ(w.use(ref + "wdata2.dbf", OpenMode::Shared, "WDATA", true), OpenResult::Opened);
  w.goTo(7);
  WorkArea& s = ws.area(2);
  ASSERT_EQ(s.use(ref + "status.dbf", OpenMode::Shared, "STATUS", true), OpenResult::Opened);
  s.goTo(1);
  // These variables carry an explicit width and decimals, just like the fields they mirror, so str
  // gives the same columns for both.
  for (const char* name : {"cWIn", "cWOut", "cADJ_W"}) rt.vars().declarePublic(name) = Value::number(4287, 6, 0);
  for (const char* name : {"cSCALE", "cADJ_M", "cMOVE", "cPRICE", "cAmount"})
    rt.vars().declarePublic(name) = Value::number(30, 10, 2);
  for (const char* name : {"cDAYIN", "cDAYOUT", "cdate"}) rt.vars().declarePublic(name) = Value::date(julianFromYmd(2023, 11, 1));
  // Area 1 is made current so the bare field names in the cases resolve in WDATA, while status->
  // reaches area 2.
  ws.select(1);
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"dtos(wdata->dayin)+wdata->Tmin+wdata->ticket", "C 2023110112:49000107"},
      {"wdata->stat+dtos(wdata->dayout)+wdata->Tmout", "C 22023110113:17"},
      {"DTOS(DAYIN)+TMIN+TICKET", "C 2023110112:49000107"},
      {"STAT+DTOS(DAYOUT)+TMOUT", "C 22023110113:17"},
      {"STAT+TRUCK", "C 2H-017               "},
      {"stat+dtos(dayout)+tmout", "C 22023110113:17"},
      {"dtos(dayin)+Tmin+ticket", "C 2023110112:49000107"},
      {"str(wdata->WIn,5)", "C  4287"},           {"str(cWIn,5)", "C  4287"},
      {"str(wdata->WOut,5)", "C 12161"},          {"str(cWOut,5)", "C  4287"},
      {"str(wdata->SCALE,10,2)", "C      30.00"},  {"str(cSCALE,10,2)", "C      30.00"},
      {"str(wdata->ADJ_W,5)", "C     0"},         {"str(cADJ_W,5)", "C  4287"},
      {"str(wdata->ADJ_M,10,2)", "C       0.00"},  {"str(cADJ_M,10,2)", "C      30.00"},
      {"str(wdata->MOVE,10,2)", "C      50.00"},   {"str(cMOVE,10,2)", "C      30.00"},
      {"str(wdata->PRICE,10,2)", "C       0.00"},  {"str(cPRICE,10,2)", "C      30.00"},
      {"str(cAmount,10,2)", "C      30.00"},
      {"dtoc(wdata->DAYIN)", "C 01/11/2023"},      {"dtoc(cDAYIN)", "C 01/11/2023"},
      {"dtoc(wdata->DAYOUT)", "C 01/11/2023"},     {"dtoc(cDAYOUT)", "C 01/11/2023"},
      {"dtoc(cdate)", "C 01/11/2023"},
      {"wdata->TICKET", "C 000107"},               {"wdata->TMIN", "C 12:49"},
      {"wdata->TMOUT", "C 13:17"},                 {"wdata->STAFF", "C CLERK     "},
      {"dtos(status->date)+status->code", "C 20231101C003      "},
      {"status->(dtos(date)+code)", "C 20231101C003      "},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
  // Texts that name tables not open here still compile.
  for (const char* text : {"Farmer->code", "Company->code", "Employee->code", "RepList->code", "Product->code",
                           "RepList->code+RepList->name", "code+product", "dtos(date)+time+Ticket",
                           "DTOS(DATE)+TIME+TICKET", "DTOS(DATE)+TIME", "dtos(date)+code", "code",
                           "wdata->REMARK1", "wdata->COMPANY", "wdata->FARMER", "wdata->FMName",
                           "dtoc(wdata->date)", "wdata->time", "str(wdata->amount,10,2)"})
    EXPECT_NO_THROW(rt.compile(text)) << text;
}

}  // namespace
