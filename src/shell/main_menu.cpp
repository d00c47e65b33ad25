/*
 * Builds the main window's menu tree, toolbar and picture click areas as plain data. Entries for
 * transaction kinds take their permission number and action from the storage transaction-kind
 * table through kindItem, so that table and the menu agree; every other entry carries a literal
 * permission number and action name. The server flag changes only the names of the transfer
 * actions. pictureAreaAt searches areas built on its first call and kept in a function-local
 * static.
 */
#include "shell/main_menu.h"

#include "common/thai_text.h"
#include "storage/transaction_kind.h"

namespace shell {

namespace {

// Children are left empty, so the entry is a leaf that runs action.
MenuEntry item(const char* caption, const char* message, int permission, std::string action) {
  return {caption, message, permission, std::move(action), {}};
}
// A separator has caption "-", no message, permission 0 and no action.
MenuEntry line() { return {"-", "", 0, "", {}}; }

// A transaction kind's menu entry: its permission position and its screen's routine.
MenuEntry kindItem(const char* caption, const char* message, int kind) {
  // kind must be a number transactionKind knows, since its result is dereferenced without a check.
  const storage::TransactionKind& k = *storage::transactionKind(kind);
  return item(caption, message, k.permission, k.routine);
}

// The nine kinds' areas stand one under the other at the picture's left, the reports' lower right.
std::vector<PictureArea> pictureAreas() {
  std::vector<PictureArea> areas;
  // Each kind's area is 20 rows high with 12 rows between areas, in columns 20 to 180. Example:
  // the first covers rows 104 to 124 and the second rows 136 to 156.
  int top = 104;
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    areas.push_back({top, top + 20, 20, 180, k.permission, k.routine});
    top += 32;
  }
  // The report area uses permission 11 and action "REPORT", the same as the report entries in the
  // menu and toolbar. It is appended after the kind areas, and pictureAreaAt returns the first
  // area that holds a point.
  areas.push_back({340, 400, 252, 344, 11, "REPORT"});
  return areas;
}

}  // namespace

std::vector<MenuEntry> mainMenu(bool server) {
  // Example: with server true, the modem entry runs "FILESERVER(1)", and with false it runs
  // "FILECLIENT(1)".
  const std::string side = server ? "FILESERVER" : "FILECLIENT";
  // Top-level entries with an empty action and permission 0 are sub-menus; the exit entry is the
  // only top-level leaf. Kind items use kinds 1 to 9, and from permission 10 on the numbers are
  // literal. The two backup entries share 23 and the two restore entries share 25.
  return {
      {"บันทึกการชั่งรถ", "ส่วนบันทึกข้อมูลการชั่งรถบรรทุก", 0, "",
       {kindItem("ชั่งรับซื้อเข้า", "ส่วนบันทึกการชั่งรับซื้อเข้าจากชาวนาชาวไร่", 1), line(),
        kindItem("ชั่งตักออก", "ส่วนบันทึกการชั่งตักออกของพ่อค้า", 2), line(),
        kindItem("ชั่งขายโอน", "ส่วนบันทึกการชั่งขายโอนระหว่างพ่อค้า", 3), line(),
        kindItem("ชั่งรับจ้างตาก", "ส่วนบันทึกการชั่งรับจ้างตาก", 4), line(),
        kindItem("ชั่งรับเทรวม", "ส่วนบันทึกการชั่งรับเทรวมหรือเคล้ากอง", 5), line(),
        kindItem("ชั่งรับจ้างชั่ง", "ส่วนบันทึกการรับจ้างชั่งรถ", 6)}},
      {"บันทึกฝากถอนเงิน", "ส่วนการบันทึกข้อมูลการฝากและถอนเงิน", 0, "",
       {kindItem("บันทึกรับฝากเงิน", "ส่วนบันทึกข้อมูลการรับฝากเงินจากพ่อค้า", 7), line(),
        kindItem("บันทึกการถอนเงิน", "ส่วนบันทึกข้อมูลการถอนเงินของพ่อค้า", 8)}},
      {"ปรับปรุงยอดบัญชี", "ส่วนบันทึกข้อมูลการปรับปรุงและยอดบัญชี", 0, "",
       {kindItem("บันทึกปรับปรุงสินค้า", "ส่วนบันทึกข้อมูลการปรับปรุงจำนวนสินค้า", 9), line(),
        item("บันทึกยอดบัญชีพ่อค้า", "ส่วนบันทึกข้อมูลยอดบัญชีของพ่อค้า", 10, "COMSTATUS")}},
      {"รายงาน", "ส่วนการทำรายงานต่างๆ", 0, "",
       {item("รายงานต่างๆ", "ส่วนจัดทำรายงานข้อมูลการชั่ง", 11, "REPORT"), line(),
        item("บันทึกการแก้ไข", "ส่วนข้อมูลบันทึกการแก้ไข", 12, "AUDITLIST")}},
      {"ตารางรหัส", "ส่วนกำหนดรหัสข้อมูลต่างๆ", 0, "",
       {item("รหัสชาวนาชาวไร่", "ส่วนกำหนดตารางรหัสชาวนาชาวไร่", 13, "POPCODE(1)"), line(),
        item("รหัสพ่อค้า", "ส่วนกำหนดตารางรหัสพ่อค้า", 14, "POPCODE(2)"), line(),
        item("รหัสสินค้า", "ส่วนกำหนดตารางรหัสสินค้า", 15, "POPCODE(5)"), line(),
        item("รหัสพนักงาน", "ส่วนกำหนดตารางรหัสพนักงาน", 16, "POPCODE(3)"), line(),
        item("รหัสรายงาน", "ส่วนกำหนดตารางรหัสรายงาน", 17, "POPCODE(4)")}},
      {"จัดการแฟ้มข้อมูล", "ส่วนจัดการระบบแฟ้มข้อมูล", 0, "",
       {item("สรุปคำนวณข้อมูล", "ส่วนสรุปคำนวณและปิดงวดข้อมูล", 18, "CLOSECALC"), line(),
        item("บำรุงรักษาแฟ้มข้อมูล", "ส่วนบำรุงรักษาแฟ้มข้อมูล", 19, "FGINDEX"), line(),
        item("โอนข้อมูลผ่าน Modem", "ส่วนเตรียมการโอนข้อมูลผ่านสายโทรศัพท์", 20, side + "(1)"),
        item("โอนข้อมูลผ่านสายสัญญาณ", "ส่วนเตรียมการโอนข้อมูลผ่านสายสัญญาณ", 21, side + "(2)"),
        item("โอนข้อมูลผ่าน Diskette", "ส่วนการสร้าง Diskette โอนข้อมูล", 22, server ? "DISKSERVER" : "DISKCLIENT"),
        line(),
        {"ทำสำเนาข้อมูล", "ส่วนการทำสำเนาแฟ้มข้อมูล", 0, "",
         {item("สำเนาบันทึกการทำงาน", "ทำสำเนาแฟ้มข้อมูลบันทึกการทำงานต่างๆ", 23, "FGBACKUP(1)"), line(),
          item("สำเนาข้อมูลตารางรหัส", "ส่วนการทำสำเนาแฟ้มข้อมูลตารางรหัสต่างๆ", 23, "FGBACKUP(2)")}},
        item("ลบข้อมูลออก", "ส่วนการสั่งลบข้อมูลการชั่ง", 24, "FGDELETE"),
        {"อ่านข้อมูลกลับ", "ส่วนการอ่านข้อมูลการชั่งจากสำเนา", 0, "",
         {item("อ่านบันทึกการทำงาน", "อ่านแฟ้มข้อมูลบันทึกการทำงานต่างๆ", 25, "FGRESTORE(1)"), line(),
          item("อ่านข้อมูลตารางรหัส", "ส่วนการอ่านแฟ้มข้อมูลตารางรหัสต่างๆ", 25, "FGRESTORE(2)")}}}},
      {"กำหนดค่าระบบ", "ส่วนการกำหนดและตั้งค่าตัวแปรต่างๆ", 0, "",
       {item("วันที่/เวลา", "ส่วนกำหนดค่าวันที่และเวลาของระบบ", 0, "DTSET"), line(),
        item("กำหนดค่าระบบ", "ส่วนกำหนดค่าตัวแปรของระบบ", 26, "VARSET"), line(),
        item("เครื่องพิมพ์", "ส่วนการตั้งค่าเครื่องพิมพ์", 0, "PRINTER"), line(),
        item("อักษรรายงาน 1", "ส่วนกำหนดรูปแบบอักษรข้อมูลรายงาน", 26, "FONTSEL(1)"),
        item("อักษรรายงาน 2", "ส่วนกำหนดรูปแบบอักษรกลุ่มรายงาน", 26, "FONTSEL(2)"),
        item("อักษรรายงาน 3", "ส่วนกำหนดรูปแบบอักษรหัวรายงาน", 26, "FONTSEL(3)"), line(),
        item("อักษรบัตรชั่ง 1", "ส่วนกำหนดรูปแบบอักษรบัตรชั่ง #1", 26, "FONTSEL(4)"),
        item("อักษรบัตรชั่ง 2", "ส่วนกำหนดรูปแบบอักษรบัตรชั่ง #2", 26, "FONTSEL(5)"),
        item("อักษรบัตรชั่ง 3", "ส่วนกำหนดรูปแบบอักษรบัตรชั่ง #3", 26, "FONTSEL(6)"), line(),
        item("NotePad", "ส่วนเรียกใช้ Text editor", 0, "NOTEPAD")}},
      item("ออกจากโปรแกรม", "เสร็จการทำงานและออกจากโปรแกรม", 0, "EXIT"),
  };
}

std::vector<ToolButton> toolbar(bool server) {
  const std::string side = server ? "FILESERVER" : "FILECLIENT";
  // gap puts a separator before the button, and the key text becomes its shortcut. Each button's
  // permission matches the menu entry that runs the same action.
  return {
      {"Report2.bmp", "รายงาน", "ส่วนจัดทำรายงาน", true, 11, "REPORT", "F2"},
      {"Close.bmp", "คำนวณข้อมูล", "ส่วนสรุปคำนวณและปิดงวดข้อมูล", true, 18, "CLOSECALC", "F3"},
      {"Modem.bmp", "โอนข้อมูลผ่าน Modem", "ส่วนโอนข้อมูลผ่านสายโทรศัพท์", true, 20, side + "(1)", "F4"},
      {"Comms.bmp", "โอนข้อมูลผ่านสายสัญญาณ", "ส่วนโอนข้อมูลผ่านสายสัญญาณ", false, 21, side + "(2)", "F5"},
      {"Diskette.bmp", "โอนข้อมูลผ่าน Diskette", "ส่วนโอนข้อมูลผ่าน Diskette", false, 22, server ? "DISKSERVER" : "DISKCLIENT", "F6"},
      {"Prjadd.bmp", "บำรุงรักษา", "ส่วนซ่อมบำรุงรักษาแฟ้มข้อมูล", true, 19, "FGINDEX", "F7"},
      {"Timer.bmp", "ตั้งวันและเวลา", "ส่วนกำหนดวันที่และเวลาของระบบ", false, 0, "DTSET", "F8"},
      {"Folder.bmp", "ตั้งค่าตัวแปร", "ส่วนกำหนดค่าตัวแปรของระบบ", false, 26, "VARSET", "F9"},
      {"Calc.bmp", "เครื่องคิดเลข", "เรียกใช้เครื่องคิดเลข", true, 0, "CALC", "F10"},
      {"report.bmp", "ตั้งค่าเครื่องพิมพ์", "กำหนดและตั้งค่าเครื่องพิมพ์", false, 0, "PRINTER", "F11"},
      {"newfile.bmp", "Notepad", "เรียกใช้ Text Editor", false, 0, "NOTEPAD", "F12"},
      {"door.bmp", "ออกจากโปรแกรม", "เสร็จการทำงานและออกจากโปรแกรม", true, 0, "EXIT", "Alt+X"},
  };
}

const PictureArea* pictureAreaAt(int row, int column) {
  // Built once on first call and kept for the program's life, so the pointers returned stay valid.
  static const std::vector<PictureArea> areas = pictureAreas();
  for (const PictureArea& a : areas)
    if (row >= a.top && row <= a.bottom && column >= a.left && column <= a.right) return &a;
  return nullptr;
}

std::string mainTitle(const std::string& companyLine) {
  // Only the fixed text passes through common::thai; companyLine is appended as given.
  return common::thai("  โปรแกรมชั่งรถบรรทุก สำหรับ ") + companyLine;
}

}  // namespace shell
