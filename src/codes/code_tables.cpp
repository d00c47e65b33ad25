/*
 * Holds the fixed descriptions of the five code tables and the browser's work on a table's work
 * area that needs no window. The seeks and the search save the area's place as a record number
 * plus an end-of-file flag and restore it when they fail, so a lookup that finds nothing leaves
 * the browse where it was. Codes are compared upper-cased and trimmed. toggleMark and linesAbove
 * select the area themselves before they work.
 */
#include "codes/code_tables.h"
#include "platform/host_path.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace codes {

namespace {

// Entry i holds table number i + 1, which codeTable relies on for its index.
const std::array<CodeTable, 5> kTables = {{
    {1, "FARMER", "  ส่วนจัดการตารางรหัสชาวนาชาวไร่", 13, "  รหัส", "  ชื่อชาวนาชาวไร่", "Farmer->code",
     "  เพิ่มข้อมูลรหัสชาวนาชาวไร่", "  แก้ไขข้อมูลรหัสชาวนาชาวไร่เดิม"},
    {2, "COMPANY", "  ส่วนจัดการตารางรหัสพ่อค้า", 14, "  รหัสพ่อค้า", "  ชื่อพ่อค้า", "Company->code",
     "  เพิ่มข้อมูลรหัสพ่อค้า", "  แก้ไขข้อมูลรหัสพ่อค้าเดิม"},
    {3, "EMPLOYEE", "  ส่วนจัดการตารางรหัสพนักงาน", 16, "  รหัสพนักงาน", "  ชื่อพนักงาน", "Employee->code",
     "  เพิ่มข้อมูลรหัสพนักงานใหม่", "  แก้ไขข้อมูลรหัสพนักงานเดิม"},
    {4, "REPLIST", "  ส่วนจัดการตารางรหัสรายงาน", 17, "  รหัสรายงาน", "  ชื่อรายงาน", "RepList->code",
     "  เพิ่มข้อมูลรหัสรายงานใหม่", "  แก้ไขข้อมูลรหัสรายงานเดิม"},
    {5, "PRODUCT", "  ส่วนจัดการตารางรหัสสินค้า", 15, "  รหัสสินค้า", "  ชื่อสินค้า", "Product->code",
     "  เพิ่มข้อมูลรหัสสินค้าใหม่", "  แก้ไขข้อมูลรหัสสินค้าเดิม"},
}};

// The end-of-file flag is kept so that a place past the last record returns to the blank record 0
// rather than to a record number.
struct Place {
  uint32_t recno;
  bool eof;
};
Place placeOf(xbase::WorkArea& a) { return {a.recNo(), a.eof()}; }
void restore(xbase::WorkArea& a, const Place& p) { a.goTo(p.eof ? 0 : p.recno); }

}  // namespace

const CodeTable* codeTable(int number) {
  if (number < 1 || number > 5) return nullptr;
  return &kTables[static_cast<size_t>(number - 1)];
}

EditRights editRights(int digit) { return users::recordRights(digit); }

// Trailing spaces go first; for an all-space string s is then empty, find_first_not_of gives npos,
// and min keeps the erase in range. "  ab " becomes "AB".
std::string upperTrimmed(const std::string& text) {
  std::string s = text;
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return platform::asciiUpper(s);
}

bool beginsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The typed text is upper-cased but not trimmed.
bool seekTypedCode(xbase::WorkArea& area, const std::string& typed) { return area.seek(platform::asciiUpper(typed)); }

bool seekPrefix(xbase::WorkArea& area, const std::string& prefix) {
  const Place saved = placeOf(area);
  const std::string key = upperTrimmed(prefix);
  // An empty prefix is no filter: the area goes to the first record and the seek counts as found.
  if (key.empty()) {
    area.goTop();
    return true;
  }
  if (area.seek(key)) return true;
  restore(area, saved);
  return false;
}

bool searchForward(xbase::WorkArea& area, const std::string& prefix, const std::string& text) {
  const std::string wanted = upperTrimmed(text);
  if (wanted.empty()) return false;
  const std::string codePrefix = upperTrimmed(prefix);
  const Place saved = placeOf(area);
  // Starts on the record after the current one, so repeating a search moves on to the next match.
  area.skip(1);
  while (!area.eof()) {
    const std::string code = area.get("CODE").asText();
    // Relies on code order: the first code without the prefix ends the walk. An empty prefix
    // matches every code.
    if (!beginsWith(code, codePrefix)) break;
    // Code and name are joined with no separator, so a text can match across the join: code "A1"
    // with name "BOB" matches "1B".
    const std::string both = platform::asciiUpper(code + area.get("NAME").asText());
    if (both.find(wanted) != std::string::npos) return true;
    area.skip(1);
  }
  restore(area, saved);
  return false;
}

// When the record lock fails nothing is changed and nothing released.
void toggleMark(storage::TableAccess& access, xbase::WorkArea& area) {
  area.workspace().select(area.number());
  if (!access.REC_LOCK(0)) return;
  area.setDeleted(!area.deleted());
  access.commitAll();
  area.workspace().unlockAll();
}

// An empty keyValue matches every text key; a key that is not text stops the count.
int linesAbove(xbase::Runtime& rt, xbase::WorkArea& area, const std::string& keyExpression,
               const std::string& keyValue, int limit) {
  const Place saved = placeOf(area);
  rt.workspace().select(area.number());
  int count = 0;
  area.skip(-1);
  while (!area.bof() && count < limit) {
    const xbase::Value key = rt.evaluate(keyExpression);
    if (key.type() != xbase::Value::Type::Text || !beginsWith(key.asText(), keyValue)) break;
    ++count;
    area.skip(-1);
  }
  restore(area, saved);
  return count;
}

}  // namespace codes
