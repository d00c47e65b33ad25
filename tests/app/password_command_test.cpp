/*
 * Exercises the command-line password setters on tables copied from older installations. The
 * fixture prepares a fresh installation, then writes an employee table of its own with a six-wide
 * PASS_W and two rows holding the same old bytes. run() clears the captured streams and calls
 * setEmployeePassword, and storedPassword() reopens the file to read back a row's PASS_W. The
 * tests check that the first call widens the field and stores a hash, that refused input leaves
 * the file byte for byte unchanged, and that merchant passwords are widened the same way with
 * transfer-password hashes.
 */
#include "app/password_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/installation.h"
#include "storage/catalogue.h"
#include "support/test_support.h"
#include "users/passwords.h"
#include "xbase/dbf_table.h"

namespace {

using namespace xbase;

// An installation whose employee table came from an old yard: PASS_W six wide, holding the
// old program's cipher.
class PasswordCommandTest : public ::testing::Test {
 protected:
  PasswordCommandTest() {
    std::ostringstream log;
    config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
    employees = app::foldersOf(dir.file("yard")).tables + "employee.dbf";
    // Only four fields are written, and the puts below rely on the order: CODE is field 0 and
    // PASS_W is field 2.
    DbfTable::create(employees, {{"CODE", 'C', 10, 0}, {"NAME", 'C', 40, 0}, {"PASS_W", 'C', 6, 0}, {"TRUSTEE", 'C', 30, 0}});
    DbfTable t;
    t.open(employees, OpenMode::Exclusive);
    for (const char* code : {"ADMIN", "CLERK"}) {
      t.appendBlank();
      t.put(0, Value::text(code));
      t.put(2, Value::text("\x8a\x91\xc3\x10\x7f\x22"));
    }
  }
  int run(const std::string& code, const std::string& password, const std::string& configPath = {}) {
    out.str("");
    err.str("");
    // An empty configPath means the fixture's own configuration, so only the missing-file case
    // passes a path.
    return app::setEmployeePassword(configPath.empty() ? config : configPath, code, password, out, err);
  }
  std::string storedPassword(const char* code) {
    DbfTable t;
    t.open(employees, OpenMode::Shared, true);
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      // rfind(code, 0) == 0 is a prefix test, so a code read back with trailing blanks from its
      // ten-wide field still matches.
      if (t.get(0).asText().rfind(code, 0) == 0) return t.get(t.fieldIndex("PASS_W")).asText();
    }
    // Empty when no row's code begins with the one asked for.
    return {};
  }
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  std::string config, employees;
  std::ostringstream out, err;
};

TEST_F(PasswordCommandTest, WidensTheOldFieldAndSetsAHash) {
  // Code and password are given in lower case, yet the stored hash verifies against the normalized
  // "NEW1" under CLERK.
  ASSERT_EQ(run("clerk", "new1"), 0) << err.str();
  EXPECT_NE(out.str().find("widened"), std::string::npos);
  EXPECT_TRUE(users::verifyPassword(storedPassword("CLERK"), users::normalizePassword("NEW1")));
  // The other employee keeps the old form, which still cannot be used, until set in turn.
  EXPECT_EQ(users::classifyStored(storedPassword("ADMIN")), users::StoredPassword::Unknown);
  ASSERT_EQ(run("ADMIN", "abc"), 0) << err.str();
  // PASS_W is already full width after the first run, so this run reports no widening.
  EXPECT_EQ(out.str().find("widened"), std::string::npos);
  EXPECT_TRUE(users::verifyPassword(storedPassword("ADMIN"), users::normalizePassword("ABC")));
}

TEST_F(PasswordCommandTest, RefusesWhatItCannotDoAndChangesNothing) {
  // The whole file's bytes, compared after all refused runs to show that none of them wrote
  // anything.
  const std::string before = testsupport::readFile(employees);
  struct Case {
    const char* code;
    const char* password;
    std::string config;
    const char* said;
  } cases[] = {
      {"NOBODY", "abc", {}, "no employee NOBODY"},
      {"CLERK", "", {}, "password must have"},
      {"CLERK", "1234567", {}, "password must have"},
      {"CLERK", "abc", dir.file("none.ini"), "no configuration file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.code, c.password, c.config), 1) << c.code;
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
  }
  EXPECT_EQ(testsupport::readFile(employees), before);
}

// A merchant table of an older installation with a ten-character PASSWORD: the tool widens it
// and stores the transfer password's hash whole; the other merchants' passwords stay as stored.
TEST_F(PasswordCommandTest, SetsAMerchantPasswordInAnOldTable) {
  const std::string merchants = app::foldersOf(dir.file("yard")).tables + "company.dbf";
  {
    // Starts from the catalogue's COMPANY fields and narrows only PASSWORD to ten, as in an older
    // table.
    std::vector<FieldDef> fields = storage::findTable("COMPANY")->fields;
    for (FieldDef& f : fields)
      if (f.name == "PASSWORD") f.len = 10;
    DbfTable::create(merchants, fields);
    DbfTable t;
    t.open(merchants, OpenMode::Exclusive);
    for (const char* code : {"M01", "M02"}) {
      t.appendBlank();
      t.put(t.fieldIndex("CODE"), Value::text(code));
      t.put(t.fieldIndex("PASSWORD"), Value::text("SECRET"));
    }
  }
  // Opens the file afresh on each call, so it reads what setMerchantPassword left on disk, along
  // with the field's width.
  auto stored = [&](uint32_t recno) {
    DbfTable t;
    t.open(merchants, OpenMode::Shared, true);
    t.goTo(recno);
    return std::pair{t.get(t.fieldIndex("PASSWORD")).asText(), t.fields()[static_cast<size_t>(t.fieldIndex("PASSWORD"))].len};
  };
  EXPECT_EQ(app::setMerchantPassword(config, "m02", "pw1234", out, err), 0) << err.str();
  EXPECT_NE(out.str().find("PASSWORD widened"), std::string::npos);
  EXPECT_EQ(stored(2).second, storage::kPasswordFieldWidth);
  EXPECT_TRUE(users::verifyTransferPassword(stored(2).first, "PW1234"));
  // M01 keeps its plain "SECRET", which verifyTransferPassword still accepts.
  EXPECT_TRUE(users::verifyTransferPassword(stored(1).first, "SECRET"));
  EXPECT_EQ(app::setMerchantPassword(config, "M09", "pw", out, err), 1);
  EXPECT_NE(err.str().find("no merchant M09"), std::string::npos);
  // A 21-character password is refused, and M01's stored value stays as it was.
  EXPECT_EQ(app::setMerchantPassword(config, "M01", std::string(21, 'X'), out, err), 1);
  EXPECT_TRUE(users::verifyTransferPassword(stored(1).first, "SECRET"));
}

}  // namespace
