/*
 * Checks that the direct key builder matches the expression evaluator. Four records with awkward
 * values (empty code, empty date, negative and oversized numbers, a high byte) are written, and
 * each accepted expression's built key must equal the evaluated text. Expressions it cannot handle
 * must give an empty KeyFunction.
 */
#include "xbase/key_builder.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "xbase/expression.h"
#include "xbase/runtime.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;

// The direct builder gives, record for record, the key that evaluating the text gives.
TEST(KeyBuilder, BuildsWhatTheExpressionGives) {
  testsupport::TempDir dir;
  platform::FakeClock clock({2024, 3, 1, 9, 0, 0});
  Workspace ws;
  Runtime rt(ws, clock);
  DbfTable::create(dir.file("k.dbf"),
                   {{"CODE", 'C', 6, 0}, {"DAYIN", 'D', 8, 0}, {"QTY", 'N', 8, 2}, {"N3", 'N', 3, 0}, {"TMIN", 'C', 5, 0}});
  WorkArea& a = ws.area(1);
  a.use(dir.file("k.dbf"), OpenMode::Exclusive);
  struct Row {
    const char* code;
    JulianDay day;
    double qty, n3;
  } rows[] = {{"ab1", julianFromYmd(2024, 2, 29), 12.5, 7},
              {"Zz", kEmptyDate, -3.25, -99},
              {"", julianFromYmd(1999, 12, 31), 123456.78, 999},
              {"x\xa1y", julianFromYmd(2024, 1, 1), 0, 0}};
  for (const Row& r : rows) {
    a.append();
    a.put("CODE", Value::text(r.code));
    a.put("DAYIN", Value::date(r.day));
    a.put("QTY", Value::number(r.qty));
    a.put("N3", Value::number(r.n3));
    a.put("TMIN", Value::text("07:5"));
  }
  // Field names in any case, spaces and STR with one, two or three arguments must all be accepted.
  const char* simple[] = {"CODE", "code", "DTOS(DAYIN)+TMIN+CODE", "dtos( dayin ) + upper(code)", "DAYIN",
                          "STR(QTY)", "STR(QTY, 10, 3)", "STR(N3,2)", "CODE+STR(QTY,8,2)+STR(N3)", "UPPER(CODE)"};
  for (const char* text : simple) {
    KeyFunction direct = directKeyBuilder(text, a);
    ASSERT_TRUE(direct) << text;
    auto expr = rt.compile(text);
    for (uint32_t r = 1; r <= a.recCount(); ++r) {
      // The builder reads the record the area is positioned on, so goTo must come before both
      // calls.
      a.goTo(r);
      std::string built;
      direct(a, built);
      Value v = expr->eval(rt);
      // A date result is compared in DTOS form, which is what the builder gives for a bare date
      // field such as DAYIN.
      std::string evaluated = v.type() == Value::Type::Date ? dtos(v.asDate()) : v.asText();
      EXPECT_EQ(built, evaluated) << text << " record " << r;
    }
  }
  // Anything else is left to the evaluator.
  for (const char* other : {"DAYIN+CODE", "LEFT(CODE,2)", "K->CODE", "CODE+", "QTY", "STR(CODE)", "DTOS(CODE)",
                            "UPPER(DAYIN)", "NOSUCH", "STR(QTY,,2)", "CODE+TMIN)", "", "STR(QTY,1000)"})
    EXPECT_FALSE(directKeyBuilder(other, a)) << other;
}

}  // namespace
