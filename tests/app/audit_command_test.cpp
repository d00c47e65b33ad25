/*
 * Runs the audit export as a separate tool process against a freshly prepared installation. Two
 * audit records, dated 1 and 2 January, are seeded and their index file is deleted. The test then
 * checks exit codes and file contents for bad arguments, a first export, a refused rewrite and a
 * rewrite with --overwrite.
 */
#include "app/audit_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/installation.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "xbase/date.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

// The export without a window: bad arguments (exit 2), a new file written (exit 0), an existing
// one kept without --overwrite (exit 1) and written over with it.
TEST(AuditCommand, ExportsARangeAndAsksBeforeWritingOver) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  // The returned config path is passed to every tool run as --config.
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    DbfTable t;
    ASSERT_EQ(t.open(dir.file("yard/data/audit.dbf"), OpenMode::Exclusive), OpenResult::Opened);
    for (int day : {1, 2}) {
      ASSERT_TRUE(t.appendBlank());
      t.put(t.fieldIndex("DATE"), Value::date(julianFromYmd(2024, 1, day)));
      t.put(t.fieldIndex("TIME"), Value::text("08:00:00"));
      t.put(t.fieldIndex("TICKET"), Value::text(day == 1 ? "1-000001" : "1-000002"));
    }
    t.commit(Durability::Deferred);
  }
  // Written past its index: the export's open builds it again.
  ASSERT_TRUE(std::filesystem::remove(dir.file("yard/data/audit.ntx")));
  const std::string out = dir.file("jan.txt");
  // Builds "audit export --config <ini>" plus the given arguments and runs the tool, returning its
  // exit code and output.
  auto audit = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"audit", "export", "--config", config};
    args.insert(args.end(), more.begin(), more.end());
    return platform::runProcess(YARDSCALE_TOOL, args);
  };
  // Each list must be refused: an impossible date with --to before --from, a missing --to, a --to
  // not in two-digit form, and no output file.
  const std::vector<std::vector<std::string>> bad = {
      {"--from", "31/02/2024", "--to", "01/01/2024", out}, {"--from", "01/01/2024", out}, {"--from", "01/01/2024", "--to", "1/1/2024", out},
      {"--from", "01/01/2024", "--to", "01/01/2024"}};
  for (const auto& args : bad) EXPECT_EQ(audit(args).exitCode, 2) << args[1];
  platform::ProcessResult p = audit({"--from", "01/01/2024", "--to", "01/01/2024", out});
  EXPECT_EQ(p.exitCode, 0) << p.output;
  EXPECT_NE(p.output.find("AUDIT: done"), std::string::npos) << p.output;
  // The range 1 to 1 January selects only ticket 1-000001: a YYYYMMDD date, quoted text fields,
  // CRLF and a trailing \x1a byte.
  EXPECT_EQ(testsupport::readFile(out), "20240101,\"08:00:00\",\"1-000001\",\"\",\"\",\"\",\"\"\r\n\x1a");
  p = audit({"--from", "01/01/2024", "--to", "02/01/2024", out});
  // The output file now exists, so without --overwrite the run exits 1 and leaves the earlier
  // content.
  EXPECT_EQ(p.exitCode, 1) << p.output;
  EXPECT_NE(p.output.find("AUDIT: skipped"), std::string::npos) << p.output;
  EXPECT_EQ(testsupport::readFile(out), "20240101,\"08:00:00\",\"1-000001\",\"\",\"\",\"\",\"\"\r\n\x1a");
  p = audit({"--from", "01/01/2024", "--to", "02/01/2024", out, "--overwrite"});
  EXPECT_EQ(p.exitCode, 0) << p.output;
  // The wider range now also brings in the 2 January ticket.
  EXPECT_NE(testsupport::readFile(out).find("1-000002"), std::string::npos);
}

}  // namespace
