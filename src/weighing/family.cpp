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

const std::array<Family, 6> kFamilies = {{
    {1, "  ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า", "พ่อค้า", true, false, true, true, WeightOrder::FirstHeavier,
     true, 21, kAllFields},
    {2, "  ส่วนบันทึกข้อมูลการชั่งพ่อค้าตักออก", "พ่อค้า", false, false, true, false,
     WeightOrder::FirstLighter, false, 22, kMerchantFields},
    {3, "  ส่วนบันทึกข้อมูลการชั่งขายโอนระหว่างพ่อค้า", "ผู้ซื้อ", false, true, true, true, WeightOrder::None,
     true, 23, kAllFields},
    {4, "  ส่วนบันทึกข้อมูลการชั่งรับจ้างตาก", "ผู้จ้าง", false, false, true, false, WeightOrder::None, false,
     24, kMerchantFields},
    {5, "  ส่วนบันทึกข้อมูลการชั่งพ่อค้าเทรวมกอง", "พ่อค้า", false, false, true, false,
     WeightOrder::FirstHeavier, false, 25, kMerchantFields},
    {6, "  ส่วนบันทึกข้อมูลการรับจ้างชั่งรถ", "ผู้จ้าง", false, false, false, false, WeightOrder::None, false,
     26, kHireFields},
}};

}  // namespace

const Family* family(int kind) {
  if (kind < 1 || kind > 6) return nullptr;
  return &kFamilies[static_cast<size_t>(kind - 1)];
}

std::string ticketForm(int kind, const std::string& state) { return "Ticket" + std::to_string(kind) + state; }

}  // namespace weighing
