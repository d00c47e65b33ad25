/*
 * Reads and writes the TRUSTEE permission string. Levels are looked up by 1-based position and
 * checked against the logged-in employee's CTRUSTEE. The editor is offered the string as 30 digits
 * 0-6, and the result is stored back on the current employee record. The legend and section names
 * are the code page 874 texts that thai() gives for the dialogs.
 */
#include "users/permissions.h"

#include "common/thai_text.h"

namespace users {

using common::thai;

int permissionLevel(const std::string& trustee, int position) {
  // Positions start at 1: for "0356", position 3 reads '5' and gives 5, while position 0 or 5
  // gives 0.
  if (position < 1 || static_cast<size_t>(position) > trustee.size()) return 0;
  char c = trustee[static_cast<size_t>(position - 1)];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

RecordRights recordRights(int level) { return {level >= 2, level >= 3, level >= 4, level >= 5}; }

bool AUTHCHK(xbase::Runtime& rt, common::OperatorInterface& ui, int position, int level) {
  const xbase::Value* t = rt.vars().find("CTRUSTEE");
  // A missing or non-text CTRUSTEE counts as an empty string, so every position is level 0 and any
  // level above 0 is refused.
  std::string trustee = t && t->type() == xbase::Value::Type::Text ? t->asText() : std::string();
  if (level > permissionLevel(trustee, position)) {
    ui.message(thai("คุณไม่มีอำนาจที่จะใช้คำสั่งนี้"), thai("  ส่วนการกำหนดอำนาจ"));
    return false;
  }
  return true;
}

std::string permissionLegend() {
  const char* const lines[] = {"0 = ไม่มีอำนาจ", "1 = ดู/ค้นหา", "2 = ดู/ค้นหา/พิมพ์", "3 = ดู/ค้นหา/พิมพ์/บันทึก",
                               "4 = ดู/ค้นหา/พิมพ์/บันทึก/แก้ไข", "5 = ดู/ค้นหา/พิมพ์/บันทึก/แก้ไข/ลบ", "6 = อำนาจเต็มที่"};
  std::string out;
  for (const char* l : lines) {
    std::string line = thai(l);
    // Pads by bytes to 36; a longer line is kept whole.
    line.resize(std::max<size_t>(line.size(), 36), ' ');
    out += line + "\n";
  }
  return out;
}

std::string permissionSectionName(int position) {
  static const char* const kNames[] = {
      "ส่วนการชั่งรับซื้อเข้า", "ส่วนการชั่งตักออก", "ส่วนการชั่งขายโอน", "ส่วนการชั่งรับจ้างตาก", "ส่วนการชั่งรับเทรวม",
      "ส่วนการรับจ้างชั่งรถ", "ส่วนรับฝากเงิน", "ส่วนถอนเงินฝาก", "ส่วนปรับปรุงจำนวน", "ส่วนข้อมูลยอดบัญชี",
      "ส่วนทำรายงานต่างๆ", "ส่วนบันทึกการแก้ไข", "ส่วนตารางรหัสชาวนา", "ส่วนตารางรหัสพ่อค้า", "ส่วนตารางรหัสสินค้า",
      "ส่วนตารางรหัสพนักงาน", "ส่วนตารางรหัสรายงาน", "ส่วนสรุปคำนวณข้อมูล", "ส่วนบำรุงรักษาแฟ้ม", "โอนข้อมูลผ่าน Modem",
      "โอนข้อมูลผ่านสายสัญญาณ", "สร้างแผ่นโอนข้อมูล", "ส่วนการทำสำเนา", "ส่วนการสั่งลบข้อมูล", "ส่วนการอ่านข้อมูล",
      "กำหนดค่าตัวแปร"};
  return position >= 1 && position <= 26 ? thai(kNames[position - 1]) : std::string();
}

bool TRUSCHK(common::OperatorInterface& ui, const std::string& digit) {
  if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '6') return true;
  ui.message(permissionLegend(), thai("  การกำหนดระดับอำนาจ"));
  return false;
}

std::string editablePermissions(const std::string& stored) {
  // Starts from 30 zeros and copies only the digits 0-6 from the stored text. So "12x9" gives
  // "1200" followed by 26 zeros, and anything past 30 characters is dropped.
  std::string out(kPermissionPositions, '0');
  for (size_t i = 0; i < out.size() && i < stored.size(); ++i)
    if (stored[i] >= '0' && stored[i] <= '6') out[i] = stored[i];
  return out;
}

void storePermissions(xbase::Runtime& rt, storage::TableAccess& access, const std::string& permissions) {
  xbase::WorkArea& area = rt.workspace().current();
  access.REC_LOCK(0);
  area.put("TRUSTEE", xbase::Value::text(permissions));
  area.commit(xbase::Durability::Durable);
  rt.workspace().unlockAll();
  std::string code = area.get("CODE").asText();
  // Drops trailing blanks; an all-blank code becomes empty.
  code.erase(code.find_last_not_of(' ') == std::string::npos ? 0 : code.find_last_not_of(' ') + 1);
  const xbase::Value* user = rt.vars().find("CUSER");
  // Whole-text equality: the employee AB is not the logged-in ABC.
  if (user && user->type() == xbase::Value::Type::Text && user->asText() == code)
    rt.vars().declarePublic("CTRUSTEE") = xbase::Value::text(permissions);
}

}  // namespace users

namespace users {

bool weightEditAllowed(xbase::Runtime& rt, int section) {
  auto text = [&](const char* name) {
    const xbase::Value* v = rt.vars().find(name);
    return v && v->type() == xbase::Value::Type::Text ? v->asText() : std::string();
  };
  const std::string code = text("CTRACKCODE");
  const std::string track = text("CWEDIT");
  // Fails when either variable is missing or shorter than four characters, or when their first
  // four characters differ.
  if (code.empty() || track.size() < 4 || track.compare(0, 4, code.substr(0, 4)) != 0 || code.size() < 4) return false;
  // Above 5 means only level 6 from the editor; a stored 7 to 9 also passes.
  return permissionLevel(text("CTRUSTEE"), section) > 5;
}

}  // namespace users
