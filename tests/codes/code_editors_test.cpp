// The code editors' Save on tables as stations share them: the uniqueness test under the table's
// lock, codes that do not fit, and merchant passwords in tables of older installations.
#include "codes/code_editors.h"

#include <gtest/gtest.h>

#include "storage/catalogue.h"
#include "support/station.h"
#include "users/passwords.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using codes::SaveResult;

// A workstation with the merchant table open as the code browser opens it.
struct EditorStation : testsupport::Station {
  using Station::Station;
  bool open() { return access.OPEN(".\\", "COMPANY", "CODE", false, "COMPANY", "COMPANY"); }
  WorkArea& area() { return *ws.find("COMPANY"); }
  SaveResult add(const char* code, const char* password = "") {
    codes::Buffers b = codes::loadBuffers(rt, area(), 2, true);
    b["CODE"] = Value::text(code);
    b["NAME"] = Value::text("NEW");
    b["PASSWORD"] = Value::text(password);
    return codes::saveRecord(rt, access, ui, 2, true, 0, "", b);
  }
  SaveResult edit(const char* code, const char* name, const char* password) {
    area().goTop();
    while (!area().eof() && area().get("CODE").asText().rfind(code, 0) != 0) area().skip();
    const uint32_t recno = area().recNo();
    codes::Buffers b = codes::loadBuffers(rt, area(), 2, false);
    b["NAME"] = Value::text(name);
    b["PASSWORD"] = Value::text(password);
    return codes::saveRecord(rt, access, ui, 2, false, recno, area().get("CODE").asText(), b);
  }
};

// The merchant table with its fields as the catalogue has them, or with the ten-character
// PASSWORD of an older installation.
void merchants(const testsupport::TempDir& dir, int passwordWidth, const std::vector<std::pair<const char*, const char*>>& rows) {
  std::vector<FieldDef> fields = storage::findTable("COMPANY")->fields;
  for (FieldDef& f : fields)
    if (f.name == "PASSWORD") f.len = passwordWidth;
  DbfTable::create(dir.file("company.dbf"), fields);
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(dir.file("company.dbf"), OpenMode::Exclusive);
  for (const auto& [code, password] : rows) {
    a.append();
    a.put("CODE", Value::text(code));
    a.put("PASSWORD", Value::text(password));
  }
}

struct Stored {
  std::string password;
  int width = 0, count = 0;
};
Stored storedOf(const testsupport::TempDir& dir, const char* code) {
  DbfTable t;
  t.open(dir.file("company.dbf"), OpenMode::Shared, true);
  Stored s;
  const int field = t.fieldIndex("PASSWORD");
  s.width = t.fields()[static_cast<size_t>(field)].len;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    std::string c = t.get(t.fieldIndex("CODE")).asText();
    if (c.substr(0, c.find_last_not_of(' ') + 1) != code) continue;
    ++s.count;
    s.password = t.get(field).asText();
  }
  return s;
}

// A merchant table of an older installation holds ten characters of password: the first new
// password widens it, so the hash is stored whole and verifies; passwords nobody touched are
// never written again (a plain one still compares as it is).
TEST(CodeEditorSave, AnOldMerchantTableGetsItsPasswordWhole) {
  testsupport::TempDir dir;
  merchants(dir, 10, {{"M01", "OLD"}, {"M02", "SECRET"}});
  EditorStation station(dir);
  ASSERT_TRUE(station.open());
  EXPECT_EQ(station.edit("M02", "RENAMED", ""), SaveResult::Saved);
  EXPECT_EQ(storedOf(dir, "M02").password, "SECRET    ");  // untouched: not rewritten
  EXPECT_EQ(storedOf(dir, "M02").width, 10);
  EXPECT_EQ(station.edit("M01", "FIRST", "NEW1"), SaveResult::Saved);
  const Stored m01 = storedOf(dir, "M01");
  EXPECT_EQ(m01.width, storage::kPasswordFieldWidth);
  EXPECT_EQ(users::classifyStored(m01.password), users::StoredPassword::Hash);
  EXPECT_TRUE(users::verifyTransferPassword(m01.password, "NEW1"));
  EXPECT_TRUE(users::verifyTransferPassword(storedOf(dir, "M02").password, "SECRET"));
  // The browser's work area is open again on the widened table, on the record it edited.
  EXPECT_EQ(station.area().get("CODE").asText().substr(0, 3), "M01");
  EXPECT_EQ(station.add("M03", "PW3"), SaveResult::Saved);
  EXPECT_TRUE(users::verifyTransferPassword(storedOf(dir, "M03").password, "PW3"));
}

// While another station has the old table open it cannot be widened: the save is refused with
// a message naming the way out, and nothing is written. A code longer than its field is
// refused, never cut to another code.
TEST(CodeEditorSave, WhatDoesNotFitIsRefused) {
  testsupport::TempDir dir;
  merchants(dir, 10, {{"M01", "OLD"}, {"M0123456", ""}});
  EditorStation station(dir), other(dir);
  ASSERT_TRUE(station.open());
  ASSERT_TRUE(other.open());
  EXPECT_EQ(station.edit("M01", "FIRST", "NEW1"), SaveResult::DoesNotFit);
  ASSERT_EQ(station.ui.said.size(), 1u);
  EXPECT_NE(station.ui.said[0].text.find("yardscale-tool password --merchant M01"), std::string::npos);
  EXPECT_EQ(storedOf(dir, "M01").password, "OLD       ");
  EXPECT_EQ(station.add("M01234567890"), SaveResult::DoesNotFit);
  ASSERT_EQ(station.ui.said.size(), 2u);
  EXPECT_EQ(cp874ToUtf8(station.ui.said[1].text), "รหัสยาวเกิน 10 ตัวอักษร !");
  EXPECT_EQ(storedOf(dir, "M0123456").count, 1);
  EXPECT_EQ(station.area().recCount(), 2u);
}

// Two stations add one new code: the second station's Save comes while the first holds the
// table's lock between its test and its write. It waits, tests again and is refused; one
// record of the code is stored.
TEST(CodeEditorSave, TwoStationsAddingOneCodeStoreItOnce) {
  testsupport::TempDir dir;
  merchants(dir, storage::kPasswordFieldWidth, {{"M01", ""}});
  EditorStation first(dir);
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(first.access.FIL_LOCK(0));  // the first station's save has found M09 free
  testsupport::Pipe waiting;
  const std::vector<int> second = testsupport::runChildrenAtOnce(1, [&](int) {
    EditorStation station(dir);
    if (!station.open()) return 9;
    bool told = false;
    station.ui.onRefresh = [&](int) {
      if (!std::exchange(told, true)) waiting.send('w');
    };
    const SaveResult r = station.add("M09");
    if (!told) waiting.send('d');
    return static_cast<int>(r);
  }, [&] {
    waiting.receive();  // the second station waits for the lock (or, unlocked, has saved)
    WorkArea& a = first.area();
    ASSERT_TRUE(first.access.ADD_REC(0));
    a.put("CODE", Value::text("M09"));
    ASSERT_TRUE(first.access.commitAll());
    first.ws.unlockAll();
  });
  EXPECT_EQ(second, std::vector<int>{static_cast<int>(SaveResult::CodeTaken)});
  EXPECT_EQ(storedOf(dir, "M09").count, 1);
}

}  // namespace
