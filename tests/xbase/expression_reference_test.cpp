// Every line of the reference files: the expression, and what an established xBase runtime
// gave for it (type letter and printed value, or ERR and the error's description).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/clock.h"
#include "support/test_support.h"
#include "xbase/runtime.h"

namespace {

using namespace xbase;

// One reference line: the expression text before the first tab and the expected printed result
// after it.
struct Line {
  std::string expression, expected;
};

// Lines without a tab are skipped. A file that cannot be opened yields no lines at all, which the
// callers' minimum-count assertions catch.
std::vector<Line> readLines(const std::string& file) {
  std::ifstream in(testsupport::referenceDir() + "/" + file, std::ios::binary);
  std::vector<Line> lines;
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return lines;
}

// Results and errors become one comparable string: the type letter, a blank and the displayed
// value, or "ERR " and the error description.
std::string evaluateAsPrinted(Runtime& rt, const std::string& text) {
  try {
    Value v = rt.evaluate(text);
    return std::string(1, v.typeLetter()) + " " + displayText(v);
  } catch (const Error& e) {
    return "ERR " + e.info().description;
  }
}

// The fixed clock makes date() and time() give the same result on every run.
TEST(ExpressionReference, PlainExpressions) {
  platform::FakeClock clock({2024, 12, 15, 10, 30, 0});
  Workspace ws;
  Runtime rt(ws, clock);
  auto lines = readLines("expressions.tsv");
  ASSERT_GT(lines.size(), 100u);
  for (const Line& l : lines) EXPECT_EQ(evaluateAsPrinted(rt, l.expression), l.expected) << l.expression;
}

TEST(ExpressionReference, ExpressionsOnAWeighingRecord) {
  platform::FakeClock clock({2024, 12, 15, 10, 30, 0});
  Workspace ws;
  Runtime rt(ws, clock);
  // Area 1 gets the alias WDATA, so expressions can name it. Record 7 is the row that the expected
  // values describe.
  ASSERT_EQ(ws.area(1).use(testsupport::referenceDir() + "/tables/wdata2.dbf", OpenMode::Shared, "WDATA", true),
            OpenResult::Opened);
  ws.area(1).goTo(7);
  auto lines = readLines("expressions-on-wdata2-record7.tsv");
  ASSERT_GT(lines.size(), 20u);
  for (const Line& l : lines) EXPECT_EQ(evaluateAsPrinted(rt, l.expression), l.expected) << l.expression;
}

}  // namespace
