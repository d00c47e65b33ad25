#include "app/table_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/installation.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "storage/sample_yard.h"
#include "support/test_support.h"
#include "xbase/runtime.h"
#include "xbase/workspace.h"

namespace {

TEST(TableCommands, VerifyAcceptsSoundFilesAndReportsFaults) {
  const std::string ref = testsupport::referenceDir() + "/tables/";
  std::ostringstream out, err;
  EXPECT_EQ(app::tableVerify(ref + "wdata2.dbf", {ref + "wdata2.ntx", ref + "wdata22.ntx", ref + "wdata23.ntx"}, "", out, err), 0)
      << out.str() << err.str();
  // A record changed behind the index's back: its key no longer matches.
  testsupport::TempDir dir;
  std::string bytes = testsupport::readFile(ref + "wdata2.dbf");
  bytes[738 + 316 * 4 + 1 + 1 + 6] = 'Z';  // record 5, first character of TRUCK
  testsupport::writeFile(dir.file("wdata2.dbf"), bytes);
  std::ostringstream out2, err2;
  EXPECT_EQ(app::tableVerify(dir.file("wdata2.dbf"), {ref + "wdata2.ntx", ref + "wdata22.ntx"}, "", out2, err2), 1);
  EXPECT_NE(out2.str().find("wdata2.ntx: key of record 5 does not match the record"), std::string::npos) << out2.str();
  EXPECT_NE(out2.str().find("wdata22.ntx: key \"DToS( DAYIN ) + TMIN + TICKET\", sound"), std::string::npos) << out2.str();
  // An index whose key cannot be evaluated on this table (status.ntx keys on DATE).
  std::ostringstream out4, err4;
  EXPECT_EQ(app::tableVerify(ref + "wdata2.dbf", {ref + "status.ntx"}, "", out4, err4), 1);
  EXPECT_NE(err4.str().find("Variable does not exist"), std::string::npos) << err4.str();
  std::ostringstream out3, err3;
  EXPECT_EQ(app::tableVerify(ref + "missing.dbf", {}, "", out3, err3), 1);
  EXPECT_NE(err3.str().find("missing.dbf"), std::string::npos);
}

TEST(TableCommands, DumpShowsStructureAndThaiText) {
  testsupport::TempDir dir;
  storage::SampleYard yard;
  yard.records = 5;
  storage::writeSampleWeighings(dir.file("w.dbf"), yard);
  std::ostringstream out, err;
  ASSERT_EQ(app::tableDump(dir.file("w.dbf"), out, err), 0) << err.str();
  EXPECT_NE(out.str().find("5 records"), std::string::npos);
  EXPECT_NE(out.str().find("TICKET     C   6  0"), std::string::npos);
  EXPECT_NE(out.str().find("\xe0\xb8"), std::string::npos);  // Thai in UTF-8
}

// Two day records of one merchant and day are no fault of the table, but check lists them, and
// names the one that is the day's record.
TEST(TableCommands, CheckListsDuplicateDayRecords) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    xbase::Workspace ws;
    xbase::Runtime rt(ws, clock);  // compiles the index's key
    xbase::WorkArea& s = ws.area(1);
    s.use(dir.file("yard/data/status.dbf"), xbase::OpenMode::Exclusive);
    if (platform::isFile(dir.file("yard/data/status.ntx"))) s.openIndex(dir.file("yard/data/status.ntx"));
    for (const char* code : {"M01", "M02", "M01"}) {
      s.append();
      s.put("DATE", xbase::Value::date(xbase::julianFromYmd(2024, 3, 2)));
      s.put("CODE", xbase::Value::text(code));
    }
  }
  const platform::ProcessResult p = platform::runProcess(YARDSCALE_TOOL, {"check", config});
  EXPECT_EQ(p.exitCode, 0) << p.output;
  EXPECT_NE(p.output.find("2 day records of M01 on 02/03/2024 (records 1, 3): record 1 is the day's record"),
            std::string::npos)
      << p.output;
  EXPECT_EQ(p.output.find("of M02"), std::string::npos) << p.output;
}

}  // namespace
