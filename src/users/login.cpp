/*
 * Logs an employee in and changes a password against the Employee table, using passwords.h for the
 * normalized form, the hash and its check. USERCHK opens and closes the table itself; PASSUSER
 * works on the record already current and writes under a record lock. Outcomes reach the operator
 * as messages, and results land in public variables or the PASS_W field.
 */
#include "users/login.h"

#include "common/thai_text.h"
#include "users/passwords.h"

namespace users {

using common::thai;
using xbase::Value;

namespace {
std::string rtrim(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
std::string text(const Value* v) { return v && v->type() == Value::Type::Text ? v->asText() : std::string(); }
}  // namespace

bool USERCHK(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
             const std::string& codeTyped, const std::string& password) {
  // Trailing blanks of the typed code are dropped and letters upper-cased before the seek, so "ab
  // " becomes "AB".
  const std::string code = platform::asciiUpper(rtrim(codeTyped));
  const std::string typed = normalizePassword(password);
  // The table lives in the folder held by CDRV1, which is empty when that variable is missing or
  // not text. A failed open returns false with no message.
  if (!access.OPEN(text(rt.vars().find("CDRV1")), "Employee", "code", false, "Employee", "Employee")) return false;
  xbase::WorkArea& area = rt.workspace().current();
  const int codeField = area.fieldIndex("CODE");
  const size_t width = area.table().fields()[static_cast<size_t>(codeField)].len;
  bool ok = false;
  // An empty code, or one longer than the CODE field, cannot match a key, so no seek is made. The
  // key is the code padded with blanks to the field width: "AB" in a width of 5 is "AB   ".
  if (!code.empty() && code.size() <= width) {
    std::string key = code;
    key.resize(width, ' ');
    if (area.seek(key)) {
      const std::string stored = area.get("PASS_W").asText();
      switch (classifyStored(stored)) {
        case StoredPassword::Hash:
          ok = verifyPassword(stored, typed);
          break;
        case StoredPassword::None:
        case StoredPassword::Unknown:
          ui.message(thai("ยังไม่มีรหัสผ่านที่ใช้ได้สำหรับ ") + code +
                         thai(" กรุณาให้ผู้ดูแลระบบกำหนดรหัสผ่านใหม่ด้วยคำสั่ง ") +
                         "yardscale-tool password --config " + text(rt.vars().find("VARFILE")) + " " + code,
                     thai("ส่วนบันทึกรหัสผ่าน"));
          break;
      }
      if (ok) {
        rt.vars().declarePublic("CUSER") = Value::text(rtrim(area.get("CODE").asText()));
        rt.vars().declarePublic("CTRUSTEE") = Value::text(area.get("TRUSTEE").asText());
      }
    }
  }
  // Reached on every path after a successful open, so the table is closed whether or not the login
  // succeeded.
  area.close();
  return ok;
}

void setPassword(xbase::WorkArea& employee, const std::string& password) {
  employee.putWhole("PASS_W", Value::text(hashPassword(normalizePassword(password))));
}

PasswordChange PASSUSER(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
                        const std::string& oldPassword, const std::string& newPassword,
                        const std::string& repeated) {
  const std::string title = thai("  ส่วนการกำหนดรหัสผ่าน");
  const std::string fresh = normalizePassword(newPassword);
  // Normalized passwords are padded with blanks to six, so only an all-blank entry trims to empty.
  // A blank old password is refused even when none is stored.
  if (rtrim(fresh).empty() || rtrim(oldPassword).empty()) return PasswordChange::Blank;
  if (fresh != normalizePassword(repeated)) {
    ui.beep();
    ui.message(thai("การทวนรหัสใหม่ไม่ถูกต้อง"), title);
    return PasswordChange::RepeatDiffers;
  }
  xbase::WorkArea& area = rt.workspace().current();
  const std::string stored = area.get("PASS_W").asText();
  const bool none = classifyStored(stored) == StoredPassword::None;
  if (!none && !verifyPassword(stored, normalizePassword(oldPassword))) {
    ui.beep();
    ui.message(thai("ระบุรหัสเดิมไม่ถูกต้อง"), title);
    return PasswordChange::OldWrong;
  }
  const Value hash = Value::text(hashPassword(fresh));
  // Checked before locking, so a hash wider than PASS_W leaves the record untouched.
  if (!area.table().fits(area.fieldIndex("PASS_W"), hash)) {
    ui.beep();
    ui.message(thai("ช่องรหัสผ่านของตารางพนักงานแคบเกินไป จึงยังบันทึกรหัสใหม่ไม่ได้ กรุณาให้ผู้ดูแลระบบกำหนดรหัสผ่านด้วยคำสั่ง ") +
                   "yardscale-tool password --config " + text(rt.vars().find("VARFILE")) + " " +
                   rtrim(area.get("CODE").asText()),
               title);
    return PasswordChange::FieldTooNarrow;
  }
  access.REC_LOCK(0);
  area.putWhole("PASS_W", hash);
  area.commit(xbase::Durability::Durable);
  rt.workspace().unlockAll();
  ui.beep();
  ui.message(thai("การเปลี่ยนรหัสใหม่เรียบร้อย"), title);
  return PasswordChange::Changed;
}

}  // namespace users
