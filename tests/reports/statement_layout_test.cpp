// The statement layout over small work tables that the test writes in place of the statement
// build: merchant by merchant, each on its own pages, with its summary and product rows.
#include <gtest/gtest.h>

#include "reports/report_fixture.h"

namespace {

using testsupport::ReportFixture;
using Lines = std::vector<std::string>;

// Each test builds its own fixture, so page length, definitions and tables never carry over from
// one case to the next.
struct StatementFixture : ReportFixture {
  // detail: `lines` movements of each merchant; ProDet: `products` rows of each.
  reports::StatementBuild build(const std::vector<std::pair<std::string, int>>& merchants, int products = 1) {
    // The returned build ignores the range it is given. It writes one M_BUY of 10 per detail line,
    // so a merchant with 3 lines sums to 30. It gives each merchant `products` ProDet rows named
    // P01, P02 and so on.
    return [this, merchants, products](const reports::ReportRange&) {
      xbase::DbfTable::create(dir.file("d_admin.dbf"), {{"CODE", 'C', 10, 0}, {"PRODUCT", 'C', 10, 0}, {"M_BUY", 'N', 12, 2}});
      xbase::DbfTable::create(dir.file("c_admin.dbf"), {{"CODE", 'C', 10, 0}, {"PRODUCT", 'C', 10, 0}});
      {
        xbase::Workspace other;
        xbase::WorkArea& d = other.area(1);
        d.use(dir.file("d_admin.dbf"), xbase::OpenMode::Exclusive);
        xbase::WorkArea& c = other.area(2);
        c.use(dir.file("c_admin.dbf"), xbase::OpenMode::Exclusive);
        for (const auto& [code, lines] : merchants) {
          for (int i = 0; i < lines; ++i) {
            d.append();
            d.put("CODE", xbase::Value::text(code));
            d.put("PRODUCT", xbase::Value::text("P01"));
            d.put("M_BUY", xbase::Value::number(10));
          }
          for (int p = 1; p <= products; ++p) {
            c.append();
            c.put("CODE", xbase::Value::text(code));
            c.put("PRODUCT", xbase::Value::text("P0" + std::to_string(p)));
          }
        }
      }
      // With && the ProDet open is never tried when the detail open fails, and then the build
      // reports failure.
      return access.OPEN(".\\", "D_ADMIN", "CODE", true, "D", "D_ADMIN", "detail") &&
             access.OPEN(".\\", "C_ADMIN", "CODE+PRODUCT", true, "C", "C_ADMIN", "ProDet");
    };
  }
  // The expected texts show the meaning of the fields. In "n:" n is the page, and NPGNO counts
  // pages within a merchant. CSUM[1] is the merchant's whole M_BUY. CDET[1] is the M_BUY printed
  // since its latest header. CTOT[1] runs across merchants.
  static Lines definitionLines() {
    return {directive("DRIVE", "CDRV4"),
            directive("FILES", "D_ADMIN"),
            directive("INDEX", "CODE"),
            directive("ITEMS", "DETAIL->CODE"),
            directive("GROUP", "DETAIL->CODE"),
            directive("FORMS", "2"),
            directive("CODE1", "DETAIL->CODE"),
            directive("CODE2", "\"\""),
            section('H', "LF", "SAYR1", "00100", "\"H \"+ALLTRIM(CMCHECK)+\" \"+STR(NPGNO,1)"),
            section('D', "LF", "SAYR1", "00100", "\"D\""),
            section('D', "SM", "", "00100", "DETAIL->M_BUY"),
            section('S', "LF", "SAYR1", "00100", "\"S \"+ALLTRIM(STR(CSUM[1]))+\" \"+ALLTRIM(STR(CDET[1]))"),
            section('C', "LF", "SAYR1", "00100", "\"C \"+ALLTRIM(PRODET->PRODUCT)"),
            section('T', "LF", "SAYR1", "00100", "\"T \"+ALLTRIM(STR(CTOT[1]))")};
  }
};

TEST(StatementLayout, TheSummaryNeedsTenLinesLeft) {
  struct Case {
    const char* pageLines;
    Lines texts;
  };
  // The header and three movements take 4 lines: 12 leave 8, 13 leave 9, 14 leave 10.
  const std::vector<Case> cases = {
      {"12", {"1:H M01 1", "1:D", "1:D", "1:D", "2:S 30 30", "2:C P01", "2:T 30"}},
      {"13", {"1:H M01 1", "1:D", "1:D", "1:D", "2:S 30 30", "2:C P01", "2:T 30"}},
      {"14", {"1:H M01 1", "1:D", "1:D", "1:D", "1:S 30 30", "1:C P01", "1:T 30"}},
  };
  // With 12 or 13 page lines the S, C and T rows move together to page 2. With 14 they all stay on
  // page 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageLines);
    StatementFixture f;
    f.set("CPAGEL", c.pageLines);
    f.definition("STA1A", StatementFixture::definitionLines());
    ASSERT_EQ(f.run("STA1A", f.march(), f.build({{"M01", 3}})).outcome, reports::RunOutcome::Printed);
    EXPECT_EQ(f.texts(), c.texts);
    // After a printed run neither detail nor ProDet is left open.
    EXPECT_FALSE(f.anyTableOpen());
  }
}

TEST(StatementLayout, AMerchantOnTwoPagesIsSubtotalledWhole) {
  StatementFixture f;
  // Three lines per page fit the header and two movements. So M01's four movements fill pages 1
  // and 2. Its summary goes to page 3, where S shows 40 in all and 20 since the page-2 header.
  // M02's T is 40+10=50.
  f.set("CPAGEL", "3");
  f.definition("STA1A", StatementFixture::definitionLines());
  ASSERT_EQ(f.run("STA1A", f.march(), f.build({{"M01", 4}, {"M02", 1}}, 2)).outcome, reports::RunOutcome::Printed);
  // The second page of M01 has its header again; its summary rows continue without one.
  EXPECT_EQ(f.texts(), (Lines{"1:H M01 1", "1:D", "1:D", "2:H M01 2", "2:D", "2:D", "3:S 40 20", "3:C P01", "3:C P02",
                              "3:T 40", "4:H M02 1", "4:D", "5:S 10 10", "5:C P01", "5:C P02", "5:T 50"}));
}

}  // namespace
