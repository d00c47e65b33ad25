/*
 * Checks evalExpressions, which evaluates each stored expression against a table and writes one
 * line per result: a type letter, then the value. The same five expressions run once with a
 * kesto.ini that sets TimeCut to 18:00 and Decimal to Y, and once without it. Rounding, cut day
 * and stop day change with the configuration, while fil_lock and baht give the same line both
 * ways.
 */
#include "app/eval_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"
#include "xbase/dbf_table.h"

namespace {

// Stored expressions evaluated by the tool as the program evaluates them: the installation's
// settings loaded, the program's named routines callable.
TEST(EvalCommand, TheConfigurationAndTheProgramsRoutinesAreThere) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("kesto.ini"), "[Misc]\r\nTimeCut=18:00\r\n[Calc]\r\nDecimal=Y\r\n");
  // A three-code table is named as request.table, so the expressions are evaluated with a table
  // present.
  xbase::DbfTable::create(dir.file("codes.dbf"), {{"CODE", 'C', 3, 0}});
  {
    xbase::DbfTable t;
    t.open(dir.file("codes.dbf"), xbase::OpenMode::Exclusive);
    for (const char* c : {"AA1", "AB1", "AC1"}) {
      t.appendBlank();
      t.put(0, xbase::Value::text(c));
    }
  }
  struct Case {
    const char* expression;
    const char* withConfig;
    const char* without;  // nullptr: the same
  } cases[] = {
      {"xround(2.345, 2)", "N          2.35", "N          2.34"},
      {"dtoc(cutday(stod(\"20240301\"), \"18:30\"))", "C 02/03/2024", "C 01/03/2024"},
      {"stopday(stod(\"20240302\"))", "C 2024030218:00", "C 2024030224:00"},
      {"fil_lock(1)", "L .T.", nullptr},
      {"baht(1)", "C (หนึ่งบาทถ้วน)", nullptr},
  };
  for (bool config : {true, false}) {
    app::EvalRequest request;
    request.table = dir.file("codes.dbf");
    if (config) request.config = dir.file("kesto.ini");
    for (const Case& c : cases) request.expressions.push_back(c.expression);
    std::ostringstream out, err;
    ASSERT_EQ(app::evalExpressions(request, out, err), 0) << err.str();
    std::string expected;
    // A nullptr in without means the configuration makes no difference, so withConfig is expected
    // in both runs.
    for (const Case& c : cases) expected += std::string(config || !c.without ? c.withConfig : c.without) + "\n";
    EXPECT_EQ(out.str(), expected) << (config ? "with" : "without") << " the configuration";
  }
  // A configuration that is not there is named, and nothing is evaluated.
  {
    std::ostringstream out, err;
    app::EvalRequest request;
    request.config = dir.file("none.ini");
    request.expressions = {"1"};
    // A missing configuration gives exit code 1, and the error stream names the file.
    EXPECT_EQ(app::evalExpressions(request, out, err), 1);
    EXPECT_NE(err.str().find("none.ini"), std::string::npos);
  }
}

}  // namespace
