#include "app/ticket_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/installation.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"
#include "xbase/work_area.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

// A stored ticket of a new installation printed by the tool from the sample form to a PDF.
TEST(TicketCommand, AStoredTicketToPdf) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    Workspace ws;
    Runtime rt(ws, clock);  // compiles the keys of the table's indexes
    WorkArea& w = ws.area(1);
    w.use(dir.file("yard/data/wdata1.dbf"), OpenMode::Exclusive);
    for (const char* index : {"wdata1.ntx", "wdata12.ntx", "wdata13.ntx"})
      if (std::filesystem::exists(dir.file(std::string("yard/data/") + index)))
        w.openIndex(dir.file(std::string("yard/data/") + index));
    w.append();
    const std::vector<std::pair<const char*, Value>> fields = {
        {"STAT", Value::text("2")},          {"TICKET", Value::text("000042")},
        {"TRUCK", Value::text(utf8ToCp874("กข 1234"))}, {"COMPANY", Value::text("M01")},
        {"DAYIN", Value::date(julianFromYmd(2024, 3, 1))}, {"TMIN", Value::text("08:00")},
        {"WIN", Value::number(15000)},       {"DAYOUT", Value::date(julianFromYmd(2024, 3, 1))},
        {"TMOUT", Value::text("09:00")},     {"WOUT", Value::number(5200)},
        {"ADJ_W", Value::number(300)},       {"PRICE", Value::number(4500)},
        {"MOVE", Value::number(50)},         {"SCALE", Value::number(30)}};
    for (const auto& [name, value] : fields) w.put(name, value);
    w.close();
  }
  const std::string pdf = dir.file("ticket.pdf");
  const platform::ProcessResult r = platform::runProcess(
      YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", "1", "--ticket", "42", "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const platform::ProcessResult text = platform::runProcess("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.started) << "pdftotext (poppler-utils) is needed";
  for (const char* expected : {"000042", "15,000", "9,800", "9,500", "42,750.00", "42,670.00"})
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;

  const platform::ProcessResult missing = platform::runProcess(
      YARDSCALE_TOOL, {"ticket", "--config", config, "--kind", "2", "--ticket", "1", "--pdf", pdf});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.output.find("no ticket 000001"), std::string::npos) << missing.output;
}

}  // namespace
