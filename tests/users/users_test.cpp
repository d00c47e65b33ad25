#include <gtest/gtest.h>

#include <cstring>

#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "users/login.h"
#include "users/passwords.h"
#include "users/permissions.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class UsersTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  UsersTest() {
    const storage::TableDef* def = storage::findTable("EMPLOYEE");
    DbfTable::create(dir.file("employee.dbf"), def->fields);
    WorkArea& a = ws.area(1);
    a.use(dir.file("employee.dbf"), OpenMode::Exclusive);
    addEmployee(a, "ADMIN", "SECRET", std::string(30, '6'));
    addEmployee(a, "AB", "", "3");
    addEmployee(a, "ABC", "ABC1", "11111111111111111111");
    a.append();
    a.put("CODE", Value::text("OLD"));
    a.put("PASS_W", Value::text("\x8a\x91\xc3\x10\x7f\x22"));  // an old program's cipher
    a.close();
  }
  void addEmployee(WorkArea& a, const char* code, const char* password, const std::string& trustee) {
    a.append();
    a.put("CODE", Value::text(code));
    if (*password) users::setPassword(a, password);
    a.put("TRUSTEE", Value::text(trustee));
  }
  bool login(const std::string& code, const std::string& password) {
    return users::USERCHK(rt, access, ui, code, password);
  }
  std::string var(const char* name) { return rt.vars().find(name)->asText(); }
  void openEmployee(const char* code) {
    ASSERT_TRUE(access.OPEN(".\\", "Employee", "code", false, "Employee", "Employee"));
    ASSERT_TRUE(ws.current().seek(std::string(code) + std::string(10 - std::strlen(code), ' ')));
  }
};

TEST_F(UsersTest, PasswordsAreSaltedHashes) {
  std::string a = users::hashPassword(users::normalizePassword("secret"));
  std::string b = users::hashPassword(users::normalizePassword("SECRET"));
  EXPECT_EQ(a.rfind("$argon2", 0), 0u);
  EXPECT_LE(a.size(), static_cast<size_t>(storage::kPasswordFieldWidth));
  EXPECT_NE(a, b);  // salted
  EXPECT_TRUE(users::verifyPassword(a, users::normalizePassword("Secret")));
  EXPECT_FALSE(users::verifyPassword(a, users::normalizePassword("SECRE")));
  EXPECT_EQ(users::classifyStored("      "), users::StoredPassword::None);
  EXPECT_EQ(users::classifyStored("x1y2z3"), users::StoredPassword::Unknown);
  // Transfer passwords: whole-text equality, an empty or shorter one never matches.
  std::string t = users::hashPassword("PW1234");
  EXPECT_TRUE(users::verifyTransferPassword(t, "PW1234    "));
  for (const char* bad : {"", "PW", "PW123", "PW12345"}) EXPECT_FALSE(users::verifyTransferPassword(t, bad)) << bad;
  EXPECT_TRUE(users::verifyTransferPassword("PW1234    ", "PW1234"));  // a plain value of an old table
  EXPECT_FALSE(users::verifyTransferPassword("PW1234    ", "PW"));
  EXPECT_FALSE(users::verifyTransferPassword("          ", ""));
}

TEST_F(UsersTest, LoginSetsTheUserAndClosesTheTable) {
  EXPECT_FALSE(login("admin", "wrong"));
  EXPECT_FALSE(login("adm", "secret"));  // a prefix of a code is not the code
  EXPECT_FALSE(login("nobody", "secret"));
  EXPECT_EQ(var("CUSER"), "");
  EXPECT_TRUE(login("admin", "secret"));  // lower case logs in as the upper-case code
  EXPECT_EQ(var("CUSER"), "ADMIN");
  EXPECT_EQ(var("CTRUSTEE"), std::string(30, '6'));
  EXPECT_EQ(ws.find("EMPLOYEE"), nullptr);
  EXPECT_TRUE(ui.said.empty());
}

TEST_F(UsersTest, EmployeesWithoutAUsablePasswordAreToldWhy) {
  EXPECT_FALSE(login("AB", ""));
  EXPECT_FALSE(login("OLD", "ANY"));
  ASSERT_EQ(ui.said.size(), 2u);
  EXPECT_NE(cp874ToUtf8(ui.said[1].text).find("ผู้ดูแลระบบ"), std::string::npos);
}

TEST_F(UsersTest, PasswordChange) {
  openEmployee("ABC");
  using users::PasswordChange;
  EXPECT_EQ(users::PASSUSER(rt, access, ui, "ABC1", "NEW1", "NEW2"), PasswordChange::RepeatDiffers);
  EXPECT_EQ(users::PASSUSER(rt, access, ui, "XXX", "NEW1", "new1"), PasswordChange::OldWrong);
  EXPECT_EQ(users::PASSUSER(rt, access, ui, "abc1", "new1", "NEW1"), PasswordChange::Changed);
  ASSERT_EQ(ui.said.size(), 6u);  // beep and message each time
  EXPECT_EQ(cp874ToUtf8(ui.said[5].text), "การเปลี่ยนรหัสใหม่เรียบร้อย");
  ws.current().close();
  EXPECT_TRUE(login("abc", "new1"));
  // With no password stored any old password is accepted, but not a blank one.
  openEmployee("AB");
  EXPECT_EQ(users::PASSUSER(rt, access, ui, "   ", "P1", "P1"), PasswordChange::Blank);
  EXPECT_EQ(users::PASSUSER(rt, access, ui, "ANY", "P1", "P1"), PasswordChange::Changed);
  ws.current().close();
  EXPECT_TRUE(login("ab", "p1"));
}

// An employee table of an older installation keeps six characters of password: a hash is never
// cut to fit it. The change is refused, naming the administrator's tool (which widens the
// field), and the stored password stays as it was.
TEST_F(UsersTest, APasswordChangeNeverCutsTheHash) {
  std::vector<FieldDef> fields = storage::findTable("EMPLOYEE")->fields;
  for (FieldDef& f : fields)
    if (f.name == "PASS_W") f.len = 6;
  DbfTable::create(dir.file("employee.dbf"), fields);
  {
    WorkArea& a = ws.area(1);
    a.use(dir.file("employee.dbf"), OpenMode::Exclusive);
    a.append();
    a.put("CODE", Value::text("AB"));
    EXPECT_THROW(users::setPassword(a, "ABC1"), Error);
    a.close();
  }
  openEmployee("AB");
  EXPECT_EQ(users::PASSUSER(rt, access, ui, "ANY", "NEW1", "NEW1"), users::PasswordChange::FieldTooNarrow);
  ASSERT_FALSE(ui.said.empty());
  EXPECT_NE(ui.said.back().text.find("yardscale-tool password --config"), std::string::npos);
  EXPECT_EQ(ws.current().get("PASS_W").asText(), "      ");
}

TEST_F(UsersTest, PermissionChecks) {
  rt.vars().declarePublic("CTRUSTEE") = Value::text("30000000001x0000000A");  // 20 characters
  EXPECT_TRUE(users::AUTHCHK(rt, ui, 1, 3));
  EXPECT_FALSE(users::AUTHCHK(rt, ui, 1, 4));
  EXPECT_TRUE(users::AUTHCHK(rt, ui, 11, 1));
  EXPECT_FALSE(users::AUTHCHK(rt, ui, 12, 1));  // a letter is level 0
  EXPECT_FALSE(users::AUTHCHK(rt, ui, 26, 1));  // past the end
  EXPECT_TRUE(users::AUTHCHK(rt, ui, 31, 0));  // level 0 needs nothing, even past the end
  ASSERT_EQ(ui.said.size(), 3u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "คุณไม่มีอำนาจที่จะใช้คำสั่งนี้");
  for (const char* ok : {"0", "3", "6"}) EXPECT_TRUE(users::TRUSCHK(ui, ok));
  for (const char* bad : {"7", "9", " ", "a", ""}) EXPECT_FALSE(users::TRUSCHK(ui, bad));
  EXPECT_EQ(users::editablePermissions("12a4 6789"), "120406000" + std::string(21, '0'));
}

// Every digit counts as its value, 7 to 9 too; anything else is level 0.
TEST_F(UsersTest, EachDigitIsItsLevel) {
  for (char c : std::string("0123456789 aX-")) {
    const int level = c >= '0' && c <= '9' ? c - '0' : 0;
    EXPECT_EQ(users::permissionLevel(std::string("1") + c, 2), level) << c;
    rt.vars().declarePublic("CTRUSTEE") = Value::text(std::string(1, c));
    EXPECT_EQ(users::AUTHCHK(rt, ui, 1, 6), level >= 6) << c;
    EXPECT_EQ(users::AUTHCHK(rt, ui, 1, level + 1), false) << c;
  }
}

TEST_F(UsersTest, EditingOnesOwnPermissionsTakesEffectAtOnce) {
  ASSERT_TRUE(login("ABC", "ABC1"));
  openEmployee("AB");  // AB is not the logged-in ABC
  users::storePermissions(rt, access, std::string(30, '2'));
  EXPECT_EQ(var("CTRUSTEE"), "11111111111111111111          ");
  openEmployee("ABC");
  std::string mine = std::string(25, '1') + std::string(5, '0');
  users::storePermissions(rt, access, mine);
  EXPECT_EQ(var("CTRUSTEE"), mine);
  EXPECT_FALSE(users::AUTHCHK(rt, ui, 26, 1));
  ws.closeAll();
  // The other employee's edit was stored in the table, not in the session.
  openEmployee("AB");
  EXPECT_EQ(ws.current().get("TRUSTEE").asText(), std::string(30, '2'));
  EXPECT_EQ(var("CTRUSTEE"), mine);
}

}  // namespace
