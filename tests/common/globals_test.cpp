#include "common/globals.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "xbase/workspace.h"

namespace {

using xbase::Value;

// A global read as a number: a number as it is, a text as a configuration number (decimal point,
// nothing else: no exponent, no hexadecimal, whatever the locale), anything else the fallback.
TEST(Globals, NumberOfAGlobal) {
  xbase::Workspace ws;
  platform::FakeClock clock{{2024, 1, 1, 0, 0, 0}};
  xbase::Runtime rt{ws, clock};
  const struct {
    Value value;
    double number;
  } cases[] = {
      {Value::number(12.5), 12.5}, {Value::text("4500"), 4500},      {Value::text(" 12.50 "), 12.5},
      {Value::text("-0.25"), -0.25}, {Value::text("1e3"), 1},         {Value::text("0x10"), 0},
      {Value::text("inf"), 0},       {Value::text(""), 0},            {Value::logical(true), -7},
  };
  for (const auto& c : cases) {
    rt.vars().declarePublic("CVALUE") = c.value;
    EXPECT_EQ(common::globalNumber(rt, "CVALUE", -7), c.number) << c.value.asText();
  }
  EXPECT_EQ(common::globalNumber(rt, "CMISSING", -7), -7);
}

}  // namespace
