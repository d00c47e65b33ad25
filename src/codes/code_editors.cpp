/*
 * Describes the record editors of the five code tables as data and carries out their save.
 * makeLayouts builds one EditorLayout per table, index number minus one, which editorLayout builds
 * once and keeps. loadBuffers reads every name of a layout's saveOrder from the current record
 * into a map and adds the merchant table's (table 2) defaults; storeBuffers writes the same names
 * back in the same order. saveRecord wraps storeBuffers: width checks first, then the file lock,
 * the CODCHK code test, the record add or lock, the write, the commit and the release of every
 * lock. storeBuffers reads each saveOrder name with at(), so the buffers must hold every one of
 * them.
 */
#include "codes/code_editors.h"

#include <array>

#include "common/thai_text.h"
#include "storage/catalogue.h"
#include "storage/field_widening.h"
#include "users/passwords.h"

namespace codes {

using xbase::Value;

namespace {

// An Edit control whose label sits on the field's own row, with label width 0 and a 120 by 12
// field; page -1 puts it on the dialog itself unless a folder page is given.
EditorControl field(const char* label, int row, int labelColumn, int column, const char* name,
                    const char* picture = "", Check check = Check::None, int page = -1) {
  return {page, label, row, labelColumn, 0, name, row, column, 120, 12, picture, Kind::Edit, {}, check};
}
// A continuation line with no label and no check, for the second and third address or remark lines
// below a labelled field.
EditorControl more(int row, int column, const char* name, int page = -1) {
  return {page, "", 0, 0, 0, name, row, column, 120, 12, "", Kind::Edit, {}, Check::None};
}
// Like field, but with a width of its own and always placed on a folder page.
EditorControl number(int page, const char* label, int row, int labelColumn, int column, int width, const char* name,
                     const char* picture, Check check = Check::None) {
  return {page, label, row, labelColumn, 0, name, row, column, width, 12, picture, Kind::Edit, {}, check};
}
// A drop-down of fixed choices with a 40-wide label; its check is always NotEmpty, so one of the
// choices must be set before Save.
EditorControl choice(int page, const char* label, int row, int labelColumn, int column, int width, const char* name,
                     std::vector<const char*> choices) {
  return {page, label, row, labelColumn, 40, name, row, column, width, 12, "", Kind::Choice, std::move(choices),
          Check::NotEmpty};
}

// Index i holds the editor of table number i + 1, matching editorLayout. Each saveOrder is also
// the list loadBuffers reads, so a field left out of it gets no buffer.
std::vector<EditorLayout> makeLayouts() {
  std::vector<EditorLayout> l(5);
  // Farmers.
  l[0] = {400, 220, {}, 0, 0, 0, 0,
          {field("&รหัส", 10, 20, 70, "CODE", "@!", Check::Code), field("&ชื่อ", 25, 20, 70, "NAME", "", Check::NotEmpty),
           field("&ที่อยู่", 40, 20, 70, "ADDR1"), more(55, 70, "ADDR2"), more(70, 70, "ADDR3")},
          90, 50, 110, 30, 12,
          {"CODE", "NAME", "ADDR1", "ADDR2", "ADDR3"}};
  // Merchants: a general page and the page of the credit and interest terms.
  std::vector<EditorControl> m = {
      field("&รหัส", 10, 30, 80, "CODE", "@!", Check::Code, 0),
      field("&ชื่อ", 25, 30, 80, "NAME", "", Check::NotEmpty, 0),
      field("&ที่อยู่", 40, 30, 80, "ADDR1", "", Check::None, 0),
      more(55, 80, "ADDR2", 0),
      more(70, 80, "ADDR3", 0),
      field("&ผู้ติดต่อ", 85, 30, 80, "ATTENTION", "", Check::None, 0),
      field("โทร&ศัพท์", 100, 30, 80, "TELEPHONE", "", Check::None, 0),
      {0, "รหั&สผ่าน", 115, 30, 0, "PASSWORD", 115, 80, 120, 12, "@!", Kind::Password, {}, Check::None},
      number(1, "&วงเงินอนุมัติ", 10, 10, 60, 45, "CREDIT", "999,999,999", Check::NotBelowMinusOne),
      choice(1, "&Lock วงเงิน", 10, 130, 180, 40, "LOCK", {"Y", "N"}),
      number(1, "&อัตราค่าบริการ", 25, 10, 60, 45, "SERVICE", "999,999.99"),
      choice(1, "&ค่าบริการเฉพาะ", 25, 130, 180, 40, "SERVAR", {"Y", "N"}),
  };
  // The four tier and rate pairs go on rows 40, 55, 70 and 85 (40 + 15 * i) of the second page;
  // only the first four rates are used in the loop.
  const char* levels[] = {"LEVEL1", "LEVEL2", "LEVEL3", "LEVEL4"};
  const char* rates[] = {"INT_R1", "INT_R2", "INT_R3", "INT_R4", "INT_R5"};
  for (int i = 0; i < 4; ++i) {
    m.push_back(number(1, "ยอดเงินไม่เกิน", 40 + 15 * i, 10, 60, 45, levels[i], "999,999,999"));
    m.push_back(number(1, "อัตราดอกเบี้ย", 40 + 15 * i, 130, 180, 40, rates[i], "99.999"));
  }
  // A Text control has a null field and only draws its label; here it heads the fifth rate, which
  // applies above the fourth tier.
  m.push_back({1, "ยอดเงินเกินจากจำนวนนี้", 100, 10, 0, nullptr, 0, 0, 0, 0, "", Kind::Text, {}, Check::None});
  m.push_back(number(1, "อัตราดอกเบี้ย", 100, 130, 180, 40, "INT_R5", "99.999"));
  // The three letters of the method are explained by the Text line placed beside it on the same
  // row.
  EditorControl method = choice(1, "คำนวณดอกเบี้ย", 115, 10, 60, 26, "LEVELC", {"-", "F", "S"});
  m.push_back(method);
  m.push_back({1, "( - เงื่อนไขปกติ , F อัตราคงที่ , S แบบขั้นบันได )", 115, 90, 0, nullptr, 0, 0, 0, 0, "", Kind::Text,
               {}, Check::None});
  l[1] = {488, 380, {"&ข้อมูลทั่วไป", "เ&งื่อนไขการคำนวณ"}, 2, 2, 240, 150, std::move(m), 165, 80, 130, 30, 12,
          {"CODE", "NAME", "ADDR1", "ADDR2", "ADDR3", "SERVICE", "ATTENTION", "TELEPHONE", "PASSWORD", "CREDIT",
           "INT_R1", "INT_R2", "INT_R3", "INT_R4", "INT_R5", "LEVEL1", "LEVEL2", "LEVEL3", "LEVEL4", "LEVELC", "LOCK",
           "SERVAR"}};
  // Employees (the password and permission buttons are added by the dialog).
  l[2] = {400, 140, {}, 0, 0, 0, 0,
          {field("&รหัสพนักงาน", 10, 20, 70, "CODE", "@!", Check::Code),
           field("&ชื่อพนักงาน", 25, 20, 70, "NAME", "", Check::NotEmpty)},
          45, 50, 110, 30, 12, {"CODE", "NAME"}};
  // Report codes.
  l[3] = {400, 140, {}, 0, 0, 0, 0,
          {field("&รหัสรายงาน", 10, 20, 70, "CODE", "@!", Check::Code),
           field("&ชื่อรายงาน", 25, 20, 70, "NAME", "", Check::NotEmpty)},
          45, 50, 110, 30, 10, {"CODE", "NAME"}};
  // Products: the third remark line goes one row pitch below the second.
  l[4] = {400, 240, {}, 0, 0, 0, 0,
          {field("รหัสสินค้า", 10, 20, 70, "CODE", "@!", Check::Code),
           field("ชื่อสินค้า", 25, 20, 70, "NAME", "", Check::NotEmpty),
           field("ราคา", 40, 20, 70, "PRICE", "999,999.99", Check::NotNegative),
           field("หมายเหตุ", 55, 20, 70, "REMARK1"), more(70, 70, "REMARK2"), more(85, 70, "REMARK3")},
          102, 50, 110, 30, 12, {"CODE", "NAME", "PRICE", "REMARK1", "REMARK2", "REMARK3"}};
  return l;
}

// Copies the runtime variable of that name, or gives otherwise when it is not declared.
Value global(xbase::Runtime& rt, const std::string& name, const Value& otherwise) {
  const Value* v = rt.vars().find(name);
  return v ? *v : otherwise;
}

// Removes trailing spaces only. For an all-space string find_last_not_of gives npos, npos + 1
// wraps to 0, and the whole string is erased, so "   " becomes "".
std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

// Table 0 or 6 gives an index outside the vector, and at() throws std::out_of_range.
const EditorLayout& editorLayout(int table) {
  static const std::vector<EditorLayout> layouts = makeLayouts();
  return layouts.at(static_cast<size_t>(table - 1));
}

Buffers loadBuffers(xbase::Runtime& rt, xbase::WorkArea& area, int table, bool append) {
  if (append) area.goTo(0);  // the blank record past the last one
  Buffers b;
  // On append every buffer comes from the blank record, so new records start with blank texts and
  // zero numbers.
  for (const char* name : editorLayout(table).saveOrder) b[name] = area.get(name);
  if (table != 2) return b;
  // Starting empty lets storeBuffers tell an untouched password from a newly typed one.
  b["PASSWORD"] = Value::text("");
  auto orEmpty = [&b](const char* name, const char* value) {
    if (rtrim(b[name].asText()).empty()) b[name] = Value::text(value);
  };
  // A new merchant takes the installation's tiers and rates from CLEVEL1..4 and CINT_R1..5, 0 when
  // a global is missing; with i = 5 only the rate is set, since there are four tiers and five
  // rates.
  if (append) {
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      b["INT_R" + n] = global(rt, "CINT_R" + n, Value::number(0));
      if (i <= 4) b["LEVEL" + n] = global(rt, "CLEVEL" + n, Value::number(0));
    }
    // -1 is the lowest value the CREDIT field's NotBelowMinusOne check accepts.
    b["CREDIT"] = Value::number(-1);
    b["LEVELC"] = Value::text("-");
    b["LOCK"] = Value::text("N");
    b["SERVAR"] = Value::text("N");
  } else {
    orEmpty("LEVELC", "-");
    orEmpty("LOCK", "N");
    orEmpty("SERVAR", "N");
  }
  return b;
}

void storeBuffers(xbase::WorkArea& area, int table, const Buffers& buffers) {
  for (const char* name : editorLayout(table).saveOrder) {
    const Value& v = buffers.at(name);
    const std::string field = name;
    // The merchant's password is handled apart from every other field: hashed and written whole,
    // or skipped.
    if (table == 2 && field == "PASSWORD") {
      // An untouched password is never written again: a hash stays whole, and a value an older
      // installation stored is still compared as it is.
      const std::string typed = rtrim(v.asText());
      // Trailing spaces are cut before hashing, so "AB  " is hashed as "AB".
      if (!typed.empty()) area.putWhole(name, Value::text(users::hashPassword(typed)));
      continue;
    }
    // CODE is written whole, so a code wider than its field raises a data width error rather than
    // being stored.
    if (field == "CODE") area.putWhole(name, v);
    else area.put(name, v);
  }
}

// Calls CODCHK with the stored code first and the typed one second; when no such routine is
// registered any code counts as free.
bool codeIsFree(xbase::Runtime& rt, const std::string& stored, const std::string& typed) {
  if (const xbase::NativeFunction* check = rt.findFunction("CODCHK")) {
    const std::array<Value, 2> args{Value::text(stored), Value::text(typed)};
    return (*check)(rt, args).asLogical();
  }
  return true;
}

namespace {

const std::string kEditorTitle = "  ส่วนแก้ไขข้อมูลในตารางรหัส";

// A new merchant password needs a PASSWORD field that holds its hash.
bool passwordFieldReady(xbase::WorkArea& area, int table, const Buffers& buffers, common::OperatorInterface& ui) {
  // Only a merchant save with a typed password needs the field check.
  if (table != 2 || rtrim(buffers.at("PASSWORD").asText()).empty()) return true;
  const int field = area.fieldIndex("PASSWORD");
  // A table with no PASSWORD field, or with one already wide enough, passes.
  if (field < 0 || area.table().fields()[static_cast<size_t>(field)].len >= storage::kPasswordFieldWidth) return true;
  if (storage::widenOpenField(area, "PASSWORD", storage::kPasswordFieldWidth)) return true;
  // The message also names the tool command, with the merchant's trimmed code, as a way to set the
  // password.
  ui.message(common::thai("ช่องรหัสผ่านของตารางรหัสพ่อค้าแคบเกินไป และขยายไม่ได้ขณะที่เครื่องอื่นเปิดตารางนี้อยู่ "
                          "จึงยังไม่ได้บันทึก กรุณาปิดโปรแกรมที่เครื่องอื่นแล้วบันทึกใหม่ หรือใช้คำสั่ง ") +
                 "yardscale-tool password --merchant " + rtrim(buffers.at("CODE").asText()),
             common::thai(kEditorTitle));
  return false;
}

}  // namespace

// The width tests come before any lock, so a refused code or password leaves nothing locked. On
// CodeTaken and NotWritten every lock taken is released before the return.
SaveResult saveRecord(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui, int table,
                      bool append, uint32_t recno, const std::string& storedCode, const Buffers& buffers) {
  xbase::Workspace& ws = rt.workspace();
  xbase::WorkArea& area = ws.current();
  const int codeField = area.fieldIndex("CODE");
  if (codeField >= 0 && !area.table().fits(codeField, buffers.at("CODE"))) {
    ui.alert(common::thai("รหัสยาวเกิน ") +
                 std::to_string(area.table().fields()[static_cast<size_t>(codeField)].len) +
                 common::thai(" ตัวอักษร !"),
             common::thai("คำเตือน"));
    return SaveResult::DoesNotFit;
  }
  if (!passwordFieldReady(area, table, buffers, ui)) return SaveResult::DoesNotFit;
  // Makes the table's area the selected one before the lock, add and commit calls.
  ws.select(area.number());
  // The lock keeps every other station's save of this table out between the test and the write.
  if (!access.FIL_LOCK(0)) return SaveResult::NotWritten;
  // When editing, the area is put on record recno before the code test and again after a failed
  // test, so the editor's record stays current.
  if (!append) area.goTo(recno);
  // The typed code is passed as the buffer holds it, untrimmed.
  if (!codeIsFree(rt, storedCode, buffers.at("CODE").asText())) {
    ws.unlockAll();
    if (!append) area.goTo(recno);
    return SaveResult::CodeTaken;
  }
  // Append adds a new record; an edit locks record recno. Either failing releases the file lock
  // and nothing is written.
  if (append ? !access.ADD_REC(0) : !access.REC_LOCK(0)) {
    ws.unlockAll();
    return SaveResult::NotWritten;
  }
  // When a write throws, such as a data width error for the code or the hash, the record's pending
  // changes are discarded and every lock released before the error goes on.
  try {
    storeBuffers(area, table, buffers);
  } catch (...) {
    area.discardChanges();
    ws.unlockAll();
    throw;
  }
  // The commit's outcome alone decides Saved; the locks are released either way.
  const bool written = access.commitAll();
  ws.unlockAll();
  return written ? SaveResult::Saved : SaveResult::NotWritten;
}

}  // namespace codes
