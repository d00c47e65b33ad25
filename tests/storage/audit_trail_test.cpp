#include "storage/audit_trail.h"

#include <gtest/gtest.h>

#include "storage/catalogue.h"
#include "support/yard_fixture.h"

namespace {

using namespace xbase;

// The audit table open as AUDIT.
class AuditTrailTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  AuditTrailTest() {
    DbfTable::create(dir.file("audit.dbf"), storage::findTable("AUDIT")->fields);
    EXPECT_TRUE(access.OPEN(".\\", "AUDIT", "DTOS(DATE)+TIME", false, "AUDIT", "AUDIT"));
  }
};

// Old and new values compare as whole texts; only the blanks that pad a stored field are not a
// difference.
TEST_F(AuditTrailTest, AChangeIsAnyDifferenceOfTheWholeText) {
  struct Case {
    const char* before;
    const char* after;
    bool recorded;
  } cases[] = {
      {"\"ADMIN2\"", "\"ADMIN\"", true},      {"\"ADMIN\"", "\"ADMIN2\"", true}, {"\"cash\"", "\"\"", true},
      {"\"\"", "\"cash\"", true},              {"\"ADMIN     \"", "\"ADMIN\"", false},
      {"\"ADMIN\"", "\"ADMIN\"", false},       {"str(12500,5)", "str(12350,5)", true},
      {"str(12500,5)", "str(12500,5)", false},
  };
  WorkArea& audit = *ws.find("AUDIT");
  for (const Case& c : cases) {
    const uint32_t before = audit.recCount();
    storage::AUDITADD(rt, access, "1-000001", c.before, c.after, "x", "123456789");
    EXPECT_EQ(audit.recCount() - before, c.recorded ? 1u : 0u) << c.before << " -> " << c.after;
  }
  // A field that does not belong to the kind is not compared at all.
  storage::AUDITADD(rt, access, "7-000001", "\"a\"", "\"b\"", "x", "123456   ");
  EXPECT_EQ(audit.recCount(), 5u);
}

// The switch is on for "Y" in either case and off otherwise.
TEST_F(AuditTrailTest, TheSwitchInEitherCase) {
  for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{
           {"Y", true}, {"y", true}, {"N", false}, {"n", false}, {"", false}, {" Y", false}}) {
    rt.vars().declarePublic("CAUDITR") = Value::text(value);
    EXPECT_EQ(storage::auditSwitchOn(rt), on) << '"' << value << '"';
  }
  rt.vars().declarePublic("CAUDITR") = Value::logical(true);  // not a text: off
  EXPECT_FALSE(storage::auditSwitchOn(rt));
}

}  // namespace
