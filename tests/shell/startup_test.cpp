#include "shell/startup.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/yard_fixture.h"
#include "users/permissions.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;

struct NoDialog : shell::ErrorDialog {
  shell::ErrorChoice choose(const std::string&, const std::vector<std::string>&, bool, bool) override {
    return shell::ErrorChoice::Quit;
  }
  void fatal(const std::string&) override {}
};

class StartupTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  shell::StartupResult run(const std::string& active) {
    testsupport::writeFile(dir.file("kesto.ini"), "[Date]\r\nActive=" + active + "\r\n");
    shell::StartupSteps steps;
    steps.login = [&] {
      calls.push_back("login");
      return loginSucceeds;
    };
    steps.closing = [&] { calls.push_back("closing"); };
    if (closingStart) steps.closingStart = [this] { return *closingStart; };
    steps.mainWindow = [&] {
      calls.push_back("main");
      EXPECT_EQ(ws.freeArea(), 1);
      return 0;
    };
    return shell::runStartup({dir.file("kesto.ini")}, rt, handler, config, clock, steps);
  }
  NoDialog dialog;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [](int) {}};
  shell::Configuration config{rt, clock};
  std::vector<std::string> calls;
  bool loginSucceeds = true;
  std::optional<JulianDay> closingStart;
};

TEST_F(StartupTest, ClosingRunsWhenTheAccountsAreBehind) {
  EXPECT_EQ(run("29/02/2024").exitCode, 0);  // yesterday
  EXPECT_EQ(calls, (std::vector<std::string>{"login", "closing", "main"}));
  calls.clear();
  run("01/03/2024");  // today
  EXPECT_EQ(calls, (std::vector<std::string>{"login", "main"}));
  calls.clear();
  run("");  // an empty date is before today
  EXPECT_EQ(calls, (std::vector<std::string>{"login", "closing", "main"}));
  EXPECT_EQ(rt.vars().find("CUSER")->asText(), "");
  EXPECT_FALSE(rt.vars().find("CNEEDCALC")->asLogical());
  // The handler is installed: an open refused by another station is absorbed into the
  // network-error flag (without a handler it would be raised).
  ErrorInfo refused;
  refused.genCode = kErrOpen;
  refused.osCode = 32;
  refused.canDefault = true;
  EXPECT_FALSE(rt.raise(refused).asLogical());
  EXPECT_TRUE(handler.takeNetErr());
}

// The decision follows where the next closing starts when the program says (the installation's
// recalculation start may lie before this station's Active; empty: not known, the closing asks).
TEST_F(StartupTest, ClosingRunsFromTheInstallationsStart) {
  for (const auto& [start, runs] : std::vector<std::pair<JulianDay, bool>>{{julianFromYmd(2024, 2, 20), true},
                                                                          {kEmptyDate, true},
                                                                          {julianFromYmd(2024, 3, 1), false}}) {
    calls.clear();
    closingStart = start;
    run("01/03/2024");  // today
    const std::vector<std::string> expected =
        runs ? std::vector<std::string>{"login", "closing", "main"} : std::vector<std::string>{"login", "main"};
    EXPECT_EQ(calls, expected) << dateToText(start);
  }
}

TEST_F(StartupTest, NoMainWindowWithoutALogin) {
  loginSucceeds = false;
  run("29/02/2024");
  EXPECT_EQ(calls, (std::vector<std::string>{"login"}));
}

TEST_F(StartupTest, WeightEditNeedsTheCodeAndFullRights) {
  run("01/03/2024");
  rt.vars().declarePublic("CTRUSTEE") = Value::text("6");
  EXPECT_FALSE(users::weightEditAllowed(rt, 1));  // Track holds 0
  rt.vars().declarePublic("CWEDIT") = Value::text("8429x");
  EXPECT_TRUE(users::weightEditAllowed(rt, 1));
  EXPECT_FALSE(users::weightEditAllowed(rt, 2));  // level 0 there
  for (const auto& [trustee, allowed] : std::vector<std::pair<const char*, bool>>{{"5", false}, {"7", true}, {"9", true}}) {
    rt.vars().declarePublic("CTRUSTEE") = Value::text(trustee);  // above 5, however it was stored
    EXPECT_EQ(users::weightEditAllowed(rt, 1), allowed) << trustee;
  }
  rt.vars().declarePublic("CTRACKCODE") = Value::text("1234");  // the setting moved the code
  EXPECT_FALSE(users::weightEditAllowed(rt, 1));
}

}  // namespace
