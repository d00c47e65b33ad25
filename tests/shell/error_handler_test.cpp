#include "shell/error_handler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/yard_fixture.h"

namespace {

using namespace xbase;

struct ScriptedDialog : shell::ErrorDialog {
  shell::ErrorChoice choose(const std::string& description, const std::vector<std::string>& /*calls*/, bool canRetry,
                            bool canDefault) override {
    offered.push_back({description, canRetry, canDefault});
    if (during) during();
    return answer;
  }
  struct Offer {
    std::string description;
    bool retry, fallback;
  };
  std::vector<Offer> offered;
  shell::ErrorChoice answer = shell::ErrorChoice::Quit;
  std::function<void()> during;
};

class ErrorHandlerTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  ErrorHandlerTest() { handler.install(); }
  ScriptedDialog dialog;
  std::vector<int> quits;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [this](int code) { quits.push_back(code); }};
};

TEST_F(ErrorHandlerTest, AbsorbsWhatTheRetryLoopsExpect) {
  EXPECT_EQ(rt.evaluate("10 / 0 + 1").asNumber(), 1);
  ErrorInfo refused;
  refused.genCode = kErrOpen;
  refused.osCode = 32;
  refused.canDefault = true;
  ErrorResolution r = handler.handle(refused);
  EXPECT_TRUE(r.substitute);
  EXPECT_FALSE(r.value.asLogical());
  EXPECT_TRUE(handler.takeNetErr());
  EXPECT_FALSE(handler.takeNetErr());
  ErrorInfo append;
  append.genCode = kErrAppendLock;
  append.canDefault = true;
  EXPECT_TRUE(handler.handle(append).substitute);
  EXPECT_TRUE(dialog.offered.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file("Error.log")));
}

TEST_F(ErrorHandlerTest, OtherErrorsAreLoggedAndTheOperatorChooses) {
  // Default: the operation continues with false.
  ErrorInfo e;
  e.genCode = kErrWrite;
  e.subCode = 1011;
  e.subsystem = "DBFNTX";
  e.description = "Write error";
  e.fileName = "WDATA1.DBF";
  e.osCode = 28;
  e.canDefault = true;
  e.args = {"1", "abc"};
  dialog.answer = shell::ErrorChoice::Default;
  ErrorResolution r = handler.handle(e);
  EXPECT_TRUE(r.substitute);
  EXPECT_FALSE(r.value.asLogical());
  ASSERT_EQ(dialog.offered.size(), 1u);
  EXPECT_EQ(dialog.offered[0].description, "   Error description: (DOS Error 28) DBFNTX/1011  Write error: WDATA1.DBF");
  EXPECT_FALSE(dialog.offered[0].retry);
  EXPECT_TRUE(dialog.offered[0].fallback);
  // The log holds every section, in order.
  std::string log = testsupport::readFile(dir.file("Error.log"));
  size_t at = 0;
  for (const char* section : {"Application\r\n===========", "Stack Calls", "System\r\n======", "Variables in use",
                              "Linked RDDs", "DataBases in use", "Classes in use:", "Memory Analysis"}) {
    size_t found = log.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  EXPECT_NE(log.find("   Args:\r\n     [   1] = C   1\r\n"), std::string::npos);
  EXPECT_NE(log.find("   Hardware memory: "), std::string::npos);
  EXPECT_TRUE(quits.empty());
}

TEST_F(ErrorHandlerTest, QuitRetryAndErrorsInsideTheHandler) {
  // Quit ends the program.
  dialog.answer = shell::ErrorChoice::Quit;
  EXPECT_THROW(rt.evaluate("1 + \"x\""), Error);
  EXPECT_EQ(quits, std::vector<int>{1});
  // Retry, once the main window runs: the missing function is there on the second try.
  handler.setMainWindowRunning(true);
  dialog.answer = shell::ErrorChoice::Retry;
  dialog.during = [&] { rt.registerFunction("LATER", [](Runtime&, std::span<const Value>) { return Value::number(7); }); };
  EXPECT_EQ(rt.evaluate("later() + 1").asNumber(), 8);
  // Retry offered for an error that cannot be retried counts as quit.
  quits.clear();
  dialog.during = nullptr;
  EXPECT_THROW(rt.evaluate("left(1, 1)"), Error);
  EXPECT_EQ(quits, std::vector<int>{1});
  // An error raised while the dialog is up ends the program at once.
  quits.clear();
  dialog.answer = shell::ErrorChoice::Default;
  dialog.during = [&] { rt.evaluate("nosuchvar"); };
  EXPECT_THROW(rt.evaluate("1 + .t."), Error);
  EXPECT_EQ(quits.front(), 1);
}

}  // namespace
