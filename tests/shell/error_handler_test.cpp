/*
 * Tests the shell's error handler through a scripted dialog. The fixture installs the handler on
 * the yard fixture's runtime, so errors reach it from direct handle() calls and also from
 * rt.evaluate and rt.guard. The dialog records every offer and fatal text and returns a preset
 * answer, and the quit callback records exit codes while the test keeps running. The tests cover
 * which errors are absorbed silently, what the dialog is offered, what Error.log holds and in what
 * order, and how Quit, Retry and Default resolve. Handler and dialog state carry over between
 * steps inside a test, so the order of steps matters.
 */
#include "shell/error_handler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/fault_hook.h"
#include "platform/file.h"
#include "shell/error_log.h"
#include "support/yard_fixture.h"

namespace {

using namespace xbase;

// Records each offer and fatal message and answers with the preset choice. The during hook runs
// between recording and answering, so a test can change the runtime or raise a nested error while
// the dialog is up.
struct ScriptedDialog : shell::ErrorDialog {
  shell::ErrorChoice choose(const std::string& description, const std::vector<std::string>& /*calls*/, bool canRetry,
                            bool canDefault) override {
    // The offer is recorded before during runs, so it is counted even when the nested call throws.
    offered.push_back({description, canRetry, canDefault});
    if (during) during();
    return answer;
  }
  void fatal(const std::string& text) override { fatals.push_back(text); }
  std::vector<std::string> fatals;
  struct Offer {
    std::string description;
    bool retry, fallback;
  };
  std::vector<Offer> offered;
  // Starts as Quit, so a test that sets no answer ends in a recorded quit.
  shell::ErrorChoice answer = shell::ErrorChoice::Quit;
  std::function<void()> during;
};

// The YardFixture base is built before the members, so handler can use its rt, clock and dir.
// dialog and quits are declared before handler, so they exist when handler takes them. install()
// runs only after all of these are built.
class ErrorHandlerTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  ErrorHandlerTest() { handler.install(); }
  ScriptedDialog dialog;
  std::vector<int> quits;
  // The quit callback only stores the code, so a test can check quits after the handler has
  // decided to end the program.
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [this](int code) { quits.push_back(code); }};
};

// Division by zero yields 0, so the sum gives 1. An open refused with OS code 32 substitutes false
// and sets the net-error flag, and an append-lock failure also substitutes; none of these reaches
// the dialog or the log.
TEST_F(ErrorHandlerTest, AbsorbsWhatTheRetryLoopsExpect) {
  EXPECT_EQ(rt.evaluate("10 / 0 + 1").asNumber(), 1);
  ErrorInfo refused;
  refused.genCode = kErrOpen;
  refused.osCode = 32;
  refused.canDefault = true;
  ErrorResolution r = handler.handle(refused);
  EXPECT_TRUE(r.substitute);
  EXPECT_FALSE(r.value.asLogical());
  // takeNetErr reads and clears the flag, so it is true once and then false.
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
  // Holds one argument of each value type, including an empty Value, so the Args block shows every
  // type letter and format.
  e.args = {Value::number(1.5, 5, 2), Value::text("abc"), Value::date(julianFromYmd(2024, 3, 1)), Value::logical(true),
            Value::array({Value::number(1), Value::number(2)}), Value()};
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
  // Each search starts where the previous section was found, so a section written out of order is
  // not found and the assertion fails.
  size_t at = 0;
  for (const char* section : {"Application\r\n===========", "Stack Calls", "System\r\n======", "Variables in use",
                              "Linked RDDs", "DataBases in use", "Classes in use:", "Memory Analysis"}) {
    size_t found = log.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  EXPECT_NE(log.find("   Args:\r\n"
                     "     [   1] = N   1.50\r\n"
                     "     [   2] = C   \"abc\"\r\n"
                     "     [   3] = D   01/03/2024\r\n"
                     "     [   4] = L   .T.\r\n"
                     "     [   5] = A   Len:    2\r\n"
                     "     [   6] = U   \r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("   Hardware memory: "), std::string::npos);
  EXPECT_TRUE(quits.empty());
}

TEST_F(ErrorHandlerTest, QuitRetryAndErrorsInsideTheHandler) {
  // Quit ends the program.
  dialog.answer = shell::ErrorChoice::Quit;
  // Adding a number and text raises an error. Quit records exit code 1, and the error still leaves
  // evaluate as an exception.
  EXPECT_THROW(rt.evaluate("1 + \"x\""), Error);
  EXPECT_EQ(quits, std::vector<int>{1});
  // Retry, once the main window runs: the missing function is there on the second try.
  handler.setMainWindowRunning(true);
  dialog.answer = shell::ErrorChoice::Retry;
  // LATER is registered while the dialog is up, so the retried call finds it and the sum is 7 + 1.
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
  // The unknown variable raises a second error while the first is being handled. Only
  // quits.front() is checked, since more than one quit may be recorded.
  dialog.during = [&] { rt.evaluate("nosuchvar"); };
  EXPECT_THROW(rt.evaluate("1 + .t."), Error);
  EXPECT_EQ(quits.front(), 1);
}

TEST_F(ErrorHandlerTest, TheLogListsRoutinesVariablesAndRelations) {
  DbfTable::create(dir.file("parent.dbf"), {{"CODE", 'C', 4, 0}});
  DbfTable::create(dir.file("child.dbf"), {{"CODE", 'C', 4, 0}});
  ws.area(1).use(dir.file("parent.dbf"), OpenMode::Exclusive, "PARENT");
  ws.area(2).use(dir.file("child.dbf"), OpenMode::Exclusive, "CHILD");
  ws.area(2).createIndex(dir.file("child.ntx"), "CODE");
  // The relation from PARENT, the selected area 1, uses the CODE key, so the log lists it as TO
  // CODE INTO CHILD.
  ws.area(1).setRelation(2, [](WorkArea& a, std::string& out) { out = a.get("CODE").asText(); }, "CODE");
  ws.select(1);
  rt.vars().declarePublic("CUSER") = Value::text("ADMIN");
  // The inner scope is on top, so REC_LOCK comes first both in the Called from lines and in the
  // variables section.
  CallScope outer(rt.calls(), "weighing", "PROCSAVE1", {Value::number(1)});
  CallScope inner(rt.calls(), "table_access", "REC_LOCK", {Value::number(0)});
  rt.calls().top()->locals.push_back(Value::text("WDATA"));
  ErrorInfo e = languageError(kErrArg, 1099, "Argument error", "x");
  dialog.answer = shell::ErrorChoice::Default;
  e.canDefault = true;
  handler.handle(e);
  std::string log = testsupport::readFile(dir.file("Error.log"));
  EXPECT_NE(log.find("   Called from: table_access => REC_LOCK(0)\r\n   Called from: weighing => PROCSAVE1(0)\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("   REC_LOCK\r\n     Param   1:    N    0\r\n     Local   1:    C    \"WDATA\"\r\n"
                     "   PROCSAVE1\r\n     Param   1:    N    1\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     CUSER       C    \"ADMIN\""), std::string::npos) << log;
  EXPECT_NE(log.find("     Relations in use\r\n                 1: TO CODE INTO CHILD\r\n"), std::string::npos) << log;
  EXPECT_TRUE(dialog.fatals.empty());
}

TEST_F(ErrorHandlerTest, AFailureWhileTheReportIsBuiltEndsTheProgramAfterAMessage) {
  // A table whose drive fails makes the report's record count fail.
  DbfTable::create(dir.file("gone.dbf"), {{"CODE", 'C', 4, 0}});
  ws.area(3).use(dir.file("gone.dbf"), OpenMode::Shared, "GONE");
  platform::FailNth hook(platform::IoOp::Read, 1, platform::IoFault::IoError, "gone.dbf", true);
  platform::ScopedFaultHook installed(hook);
  ErrorInfo e = languageError(kErrArg, 1099, "Argument error", "x");
  e.canDefault = true;
  dialog.answer = shell::ErrorChoice::Default;
  // The failure while the report is built escapes as an exception, after one fatal message and a
  // quit with code 1, and before any choice is offered.
  EXPECT_THROW(handler.handle(e), Error);
  ASSERT_EQ(dialog.fatals.size(), 1u);
  EXPECT_NE(dialog.fatals[0].find(" from Errorsys, line:"), std::string::npos) << dialog.fatals[0];
  EXPECT_EQ(quits, std::vector<int>{1});
  EXPECT_TRUE(dialog.offered.empty());
}

// An error the operator has already answered is not brought to the dialog again by the guard
// of the routine it passes through.
TEST_F(ErrorHandlerTest, AnAnsweredErrorIsNotAskedTwice) {
  dialog.answer = shell::ErrorChoice::Quit;
  // The error is answered Quit inside evaluate, and the guard passes that exception on without
  // offering it a second time.
  EXPECT_THROW(rt.guard("OPEN", [&] { return rt.evaluate("1 + .t.").asLogical(); }, false), Error);
  EXPECT_EQ(dialog.offered.size(), 1u);
  EXPECT_EQ(quits, std::vector<int>{1});
  // An engine failure that has not been answered is brought to it, once.
  dialog.offered.clear();
  dialog.answer = shell::ErrorChoice::Default;
  // An IoError thrown straight from the guarded lambda is offered as DOS Error 5 with DBFNTX/1011
  // and the path. Default then makes guard return its fallback, false.
  EXPECT_FALSE(rt.guard("COMMIT", []() -> bool { throw platform::IoError(EIO, "write", "/x/t.dbf"); }, false));
  ASSERT_EQ(dialog.offered.size(), 1u);
  EXPECT_NE(dialog.offered[0].description.find("(DOS Error 5) DBFNTX/1011"), std::string::npos)
      << dialog.offered[0].description;
  EXPECT_NE(dialog.offered[0].description.find("/x/t.dbf"), std::string::npos);
}

// A failure of the table engine inside a stored expression reaches the handler too.
TEST_F(ErrorHandlerTest, EngineFailuresInStoredExpressionsReachTheHandler) {
  DbfTable::create(dir.file("t.dbf"), {{"CODE", 'C', 4, 0}});
  ws.area(1).use(dir.file("t.dbf"), OpenMode::Shared, "T");
  ws.select(1);
  platform::FailNth hook(platform::IoOp::Read, 1, platform::IoFault::IoError, "t.dbf");
  platform::ScopedFaultHook installed(hook);
  dialog.answer = shell::ErrorChoice::Default;
  // The read fault makes reccount fail inside the expression. Default substitutes a value, so the
  // comparison gives false instead of throwing.
  EXPECT_FALSE(rt.evaluate("reccount() > 0").asLogical());
  ASSERT_EQ(dialog.offered.size(), 1u);
  EXPECT_NE(dialog.offered[0].description.find("t.dbf"), std::string::npos) << dialog.offered[0].description;
  EXPECT_NE(testsupport::readFile(dir.file("Error.log")).find("t.dbf"), std::string::npos);
}

// The log holds the last error's report: a report replaces what was there, a note of a fault the
// program went past is added after it with its time; a log that cannot be written is told.
TEST_F(ErrorHandlerTest, AReportReplacesTheLogAndANoteIsAddedToIt) {
  const std::string log = dir.file("Error.log");
  testsupport::writeFile(log, "an older report\r\n");
  dialog.answer = shell::ErrorChoice::Default;
  ErrorInfo e = languageError(kErrArg, 1099, "Argument error", "first");
  e.canDefault = true;
  handler.handle(e);
  std::string text = testsupport::readFile(log);
  // rfind from position 0 checks that the file now starts with the Application header, so the
  // older text is gone.
  EXPECT_EQ(text.rfind("Application\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Argument error: first"), std::string::npos);
  // The note is stamped day/month/year with the time and ends in CRLF at the very end of the file.
  EXPECT_TRUE(shell::addErrorNote(log, {2024, 3, 1, 9, 5, 7}, "cannot read picture logo.bmp"));
  text = testsupport::readFile(log);
  const std::string note = "01/03/2024 09:05:07 cannot read picture logo.bmp\r\n";
  ASSERT_GT(text.size(), note.size());
  EXPECT_EQ(text.substr(text.size() - note.size()), note);
  EXPECT_NE(text.find("Argument error: first"), std::string::npos);
  e.operation = "second";
  handler.handle(e);
  text = testsupport::readFile(log);
  EXPECT_EQ(text.find("Argument error: first"), std::string::npos) << text;
  EXPECT_EQ(text.find("cannot read picture"), std::string::npos) << text;
  EXPECT_NE(text.find("Argument error: second"), std::string::npos);
  // A note starts a missing log; a folder that is not there cannot hold one.
  std::filesystem::remove(log);
  EXPECT_TRUE(shell::addErrorNote(log, {2024, 3, 1, 9, 5, 7}, "x"));
  EXPECT_EQ(testsupport::readFile(log), "01/03/2024 09:05:07 x\r\n");
  // Neither a note nor a report creates a missing folder; both return false.
  EXPECT_FALSE(shell::addErrorNote(dir.file("none/Error.log"), {2024, 3, 1, 9, 5, 7}, "x"));
  EXPECT_FALSE(shell::writeErrorReport(dir.file("none/Error.log"), "report"));
}

}  // namespace
