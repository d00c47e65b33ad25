#include "app/table_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "storage/sample_yard.h"
#include "support/test_support.h"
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

}  // namespace
