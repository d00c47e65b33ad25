/*
 * Describes the backup sets that hold the ten transaction tables and five code tables, and checks
 * the names of those sets. recordSetTables and codeSetFiles each build a fixed list once and
 * return the same instance on every call. validSetName and setNameRefusal share one rule for
 * names. setTableName joins a checked name and a table's digit to get the name of that table's
 * copy inside the set.
 */
#include "storage/record_set.h"

#include "common/thai_text.h"

namespace storage {

using common::thai;

const std::vector<SetTable>& recordSetTables() {
  // Built once, on the first call, by an immediately invoked lambda; later calls return the same
  // vector, so references to it stay valid.
  static const std::vector<SetTable> tables = [] {
    const std::vector<std::string> weighingKey = {"DAYIN", "TMIN", "TICKET"};
    const std::vector<std::string> datedKey = {"DATE", "TIME", "TICKET"};
    return std::vector<SetTable>{
        {'1', "WDATA1", "DAYIN", thai("ข้อมูลการชั่งรับเข้า"), SetMode::Weighing, weighingKey},
        {'2', "WDATA2", "DAYIN", thai("ข้อมูลการชั่งตักออก"), SetMode::Weighing, weighingKey},
        {'3', "WDATA3", "DAYIN", thai("ข้อมูลการชั่งขายโอน"), SetMode::Weighing, weighingKey},
        {'4', "WDATA4", "DAYIN", thai("ข้อมูลการชั่งจ้างตาก"), SetMode::Weighing, weighingKey},
        {'5', "WDATA5", "DAYIN", thai("ข้อมูลการชั่งเทรวม"), SetMode::Weighing, weighingKey},
        {'6', "WDATA6", "DAYIN", thai("ข้อมูลการจ้างชั่ง"), SetMode::Weighing, weighingKey},
        {'7', "MONEY1", "DATE", thai("ข้อมูลการรับฝากเงิน"), SetMode::Dated, datedKey},
        {'8', "MONEY2", "DATE", thai("ข้อมูลการถอนเงิน"), SetMode::Dated, datedKey},
        {'9', "STOCK", "DATE", thai("ข้อมูลการปรับปรุง"), SetMode::Dated, datedKey},
        {'0', "STATUS", "DATE", thai("ข้อมูลยอดบัญชีพ่อค้า"), SetMode::DayRecord, {"DATE", "CODE"}},
    };
  }();
  return tables;
}

const std::vector<CodeFile>& codeSetFiles() {
  static const std::vector<CodeFile> files = {
      {"FARMER", thai("ตารางรหัสชาวนาชาวไร่")},  {"COMPANY", thai("ตารางรหัสพ่อค้า")},
      {"PRODUCT", thai("ตารางรหัสสินค้า")},      {"EMPLOYEE", thai("ตารางรหัสพนักงาน")},
      {"REPLIST", thai("ตารางรหัสรายงาน")},
  };
  return files;
}

bool validSetName(const std::string& name) {
  // Any byte outside the listed ranges fails, including lower-case letters and Thai bytes (0x80
  // and up), whether char is signed or not.
  if (name.empty() || name.size() > 7) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

std::string setNameRefusal(const std::string& name) {
  // An empty string means the name is accepted, so callers test the result with empty().
  if (validSetName(name)) return {};
  if (name.empty()) return thai("กรุณาระบุชื่อแฟ้มสำเนาข้อมูล");
  return thai("ชื่อแฟ้ม ") + name + thai(" ใช้ได้เฉพาะ A-Z 0-9 - _ ไม่เกิน 7 ตัว");
}

// The digit is appended as one character: set "BK-01" with table digit '3' gives "BK-013".
std::string setTableName(const std::string& setName, const SetTable& table) { return setName + table.digit; }

}  // namespace storage
