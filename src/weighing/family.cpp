#include "weighing/family.h"

#include <array>

namespace weighing {

namespace {

const std::vector<const char*> kAllFields = {"STAT",  "TICKET", "TRUCK", "COMPANY", "FARMER", "FMNAME", "PRODUCT",
                                             "REMARK1", "REMARK2", "REMARK3", "DAYIN", "TMIN", "WIN", "DAYOUT",
                                             "TMOUT", "WOUT",  "ADJ_W", "PRICE", "ADJ_M",  "MOVE",   "SCALE", "STAFF"};
const std::vector<const char*> kMerchantFields = {"STAT",    "TICKET",  "TRUCK", "COMPANY", "PRODUCT", "REMARK1",
                                                  "REMARK2", "DAYIN",   "TMIN",  "WIN",     "DAYOUT",  "TMOUT",
                                                  "WOUT",    "ADJ_W",   "ADJ_M", "MOVE",    "SCALE",   "STAFF"};
const std::vector<const char*> kHireFields = {"STAT", "TICKET", "TRUCK",  "COMPANY", "REMARK1", "DAYIN", "TMIN",
                                              "WIN",  "DAYOUT", "TMOUT", "WOUT",    "SCALE",   "STAFF"};
const std::vector<const char*> kMoneyFields = {"TICKET", "COMPANY", "REMARK1", "REMARK2",
                                               "DATE",   "TIME",    "AMOUNT",  "STAFF"};
const std::vector<const char*> kStockFields = {"TICKET", "COMPANY", "PRODUCT", "REMARK1", "REMARK2",
                                               "DATE",   "TIME",    "AMOUNT",  "STAFF"};

const char* const kTicketQuestion = "พิมพ์ใบชั่งน้ำหนัก";
const char* const kTicketTitle = "  ส่วนการพิมพ์ใบชั่ง";

const std::array<Family, 9> kFamilies = {{
    {1, "WDATA1", "  ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า", "พ่อค้า", true, false, true, true, WeightOrder::FirstHeavier,
     true, 21, kAllFields, kTicketQuestion, kTicketTitle, false, "", "", "", AmountRule::None},
    {2, "WDATA2", "  ส่วนบันทึกข้อมูลการชั่งพ่อค้าตักออก", "พ่อค้า", false, false, true, false,
     WeightOrder::FirstLighter, false, 22, kMerchantFields, kTicketQuestion, kTicketTitle, false, "", "", "",
     AmountRule::None},
    {3, "WDATA3", "  ส่วนบันทึกข้อมูลการชั่งขายโอนระหว่างพ่อค้า", "ผู้ซื้อ", false, true, true, true,
     WeightOrder::None, true, 23, kAllFields, kTicketQuestion, kTicketTitle, false, "", "", "", AmountRule::None},
    {4, "WDATA4", "  ส่วนบันทึกข้อมูลการชั่งรับจ้างตาก", "ผู้จ้าง", false, false, true, false, WeightOrder::None,
     false, 24, kMerchantFields, kTicketQuestion, kTicketTitle, false, "", "", "", AmountRule::None},
    {5, "WDATA5", "  ส่วนบันทึกข้อมูลการชั่งพ่อค้าเทรวมกอง", "พ่อค้า", false, false, true, false,
     WeightOrder::FirstHeavier, false, 25, kMerchantFields, kTicketQuestion, kTicketTitle, false, "", "", "",
     AmountRule::None},
    {6, "WDATA6", "  ส่วนบันทึกข้อมูลการรับจ้างชั่งรถ", "ผู้จ้าง", false, false, false, false, WeightOrder::None,
     false, 26, kHireFields, kTicketQuestion, kTicketTitle, false, "", "", "", AmountRule::None},
    {7, "MONEY1", "  ส่วนบันทึกข้อมูลการรับเงินฝาก", "รหัสพ่อค้า", false, false, false, false, WeightOrder::None,
     false, 27, kMoneyFields, "พิมพ์ใบรับฝากเงิน", "  ส่วนการพิมพ์ใบรับฝากเงิน", true, "รับเงิน", "รับเงินฝาก",
     "เพื่อใช้ในการซื้อพืชผลทางการเกษตรจากเกษตรกร", AmountRule::Positive},
    {8, "MONEY2", "  ส่วนบันทึกข้อมูลการถอนเงินฝาก", "รหัสพ่อค้า", false, false, false, false, WeightOrder::None,
     false, 28, kMoneyFields, "พิมพ์ใบถอนเงินฝาก", "  ส่วนการพิมพ์ใบถอนเงินฝาก", true, "ถอนเงิน", "คืนเงินฝาก", "",
     AmountRule::Positive},
    {9, "STOCK", "  ส่วนบันทึกข้อมูลการปรับปรุงจำนวนสินค้า", "รหัสพ่อค้า", false, false, true, false,
     WeightOrder::None, false, 29, kStockFields, "พิมพ์ใบปรับปรุงสินค้า", "  ส่วนการพิมพ์ใบปรับปรุงสินค้า", true,
     "จำนวน", "", "", AmountRule::NotZero},
}};

}  // namespace

const Family* family(int kind) {
  if (kind < 1 || kind > 9) return nullptr;
  return &kFamilies[static_cast<size_t>(kind - 1)];
}

const Family* weighingFamily(int kind) { return kind >= 1 && kind <= 6 ? family(kind) : nullptr; }

std::string screenRoutine(int kind) {
  if (kind == 7 || kind == 8) return "MNPROC" + std::to_string(kind - 6);
  if (kind == 9) return "STKPROC";
  return "TRKPROC" + std::to_string(kind);
}

std::string ticketForm(int kind, const std::string& state) {
  return "Ticket" + std::to_string(kind) + (kind <= 6 ? state : std::string());
}

}  // namespace weighing
