/*
 * Checks how readLinkAddress reads a telephone field: the field comes out as a number to dial, as
 * a host:port to connect to, or as a fault. One table drives the first test with expected outputs
 * per field. The second test checks only the wording of each fault.
 */
#include "transfer/link_address.h"

#include <gtest/gtest.h>

#include "common/thai_text.h"

namespace transfer {
namespace {

// The telephone field tells a number to dial from host:port; a text with a colon that is no
// host:port is refused, naming it, never dialled.
TEST(LinkAddress, TellsHostPortFromATelephoneNumber) {
  // Each row gives the raw field, the trimmed number expected, the host:port text expected, and
  // whether it must be refused; faulty defaults to false, so accepted rows leave it out.
  struct Case {
    const char* field;
    const char* telephone;  // dialled
    const char* network;    // connected to
    bool faulty = false;
  } cases[] = {
      {"5551234", "5551234", ""},
      {"  02-123-4567                           ", "02-123-4567", ""},
      {"9,021234567", "9,021234567", ""},
      {"*70 021234567#", "*70 021234567#", ""},
      {"P021234567", "P021234567", ""},
      {"127.0.0.1:6021", "", "127.0.0.1:6021"},
      {" head-office.example:6021 ", "", "head-office.example:6021"},
      {"[::1]:6021", "", "[::1]:6021"},
      {"localhost:65535", "", "localhost:65535"},
      {"localhost:0", "", "", true},
      {"localhost:65536", "", "", true},
      {":6021", "", "", true},
      {"office:", "", "", true},
      {"office:port", "", "", true},
      {"::1:6021", "", "", true},
      {"02:1234567", "", "", true},
      {"", "", "", true},
      {"      ", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const LinkAddress a = readLinkAddress(c.field);
    EXPECT_EQ(a.ok(), !c.faulty) << a.fault;
    EXPECT_EQ(a.telephone, c.telephone);
    // With no network address the expected text is empty, so a refused field must set neither
    // output.
    EXPECT_EQ(a.network ? a.network->text() : "", c.network);
    // Blank fields and fields that start with a space are not checked for being quoted: an empty
    // field would match any fault, and a padded one need not appear verbatim.
    if (c.faulty && *c.field != ' ' && *c.field) {
      EXPECT_NE(a.fault.find(c.field), std::string::npos) << a.fault;
    }
  }
}

TEST(LinkAddress, NamesTheFaultOfAHostPort) {
  struct Case {
    const char* field;
    const char* says;
  } cases[] = {
      {"localhost:0", "พอร์ตต้องเป็นตัวเลข 1 ถึง 65535"},
      {":6021", "ไม่ได้ระบุชื่อเครื่อง"},
      {"bad_host:6021", "ชื่อเครื่องไม่ถูกต้อง"},
      {"::1:6021", "ไม่ใช่รูปแบบ เครื่อง:พอร์ต"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Only the wording, after common::thai, must occur somewhere in the fault, so the rest of the
    // text around it may vary.
    EXPECT_NE(readLinkAddress(c.field).fault.find(common::thai(c.says)), std::string::npos);
  }
}

}  // namespace
}  // namespace transfer
