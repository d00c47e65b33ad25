/*
 * Holds the fixed table of the nine screen families, stored in kind order, and the lookups over
 * it. Each entry's field list says which WDATA fields a save writes, in order. The six weighings
 * share one print question, while the documents carry their own texts and amount rules. Whether a
 * kind is a weighing, carries goods or has a price comes from storage::transactionKind, which both
 * the lookups and Family's inline helpers consult.
 */
#include "weighing/family.h"

#include <array>

namespace weighing {

namespace {

// Every field a weighing ticket can hold; kinds 1 and 3 write all of them, and the other lists are
// subsets.
const std::vector<const char*> kAllFields = {"STAT",  "TICKET", "TRUCK", "COMPANY", "FARMER", "FMNAME", "PRODUCT",
                                             "REMARK1", "REMARK2", "REMARK3", "DAYIN", "TMIN", "WIN", "DAYOUT",
                                             "TMOUT", "WOUT",  "ADJ_W", "PRICE", "ADJ_M",  "MOVE",   "SCALE", "STAFF"};
// Kinds 2, 4 and 5 write no farmer, FMNAME, REMARK3 or PRICE.
const std::vector<const char*> kMerchantFields = {"STAT",    "TICKET",  "TRUCK", "COMPANY", "PRODUCT", "REMARK1",
                                                  "REMARK2", "DAYIN",   "TMIN",  "WIN",     "DAYOUT",  "TMOUT",
                                                  "WOUT",    "ADJ_W",   "ADJ_M", "MOVE",    "SCALE",   "STAFF"};
// The hire of kind 6 writes no product, no REMARK2 or REMARK3, and no deduction but SCALE.
const std::vector<const char*> kHireFields = {"STAT", "TICKET", "TRUCK",  "COMPANY", "REMARK1", "DAYIN", "TMIN",
                                              "WIN",  "DAYOUT", "TMOUT", "WOUT",    "SCALE",   "STAFF"};
// Money documents 7 and 8 write DATE, TIME and AMOUNT instead of weights and have no STAT, so
// storeRecord's state is not written for them. Stock document 9 adds PRODUCT.
const std::vector<const char*> kMoneyFields = {"TICKET", "COMPANY", "REMARK1", "REMARK2",
                                               "DATE",   "TIME",    "AMOUNT",  "STAFF"};
const std::vector<const char*> kStockFields = {"TICKET", "COMPANY", "PRODUCT", "REMARK1", "REMARK2",
                                               "DATE",   "TIME",    "AMOUNT",  "STAFF"};

// One question and title are shared by kinds 1 to 6.
const char* const kTicketQuestion = "พิมพ์ใบชั่งน้ำหนัก";
const char* const kTicketTitle = "  ส่วนการพิมพ์ใบชั่ง";

// family() finds an entry at index kind - 1, so each entry must sit at the position of its kind.
// The cue is always kind + 20. Only kind 2 moves its buttons (5 pixels), and only kind 4 has a
// different label for other fees.
const std::array<Family, 9> kFamilies = {{
    {.kind = 1,
     .caption = "  ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า",
     .partyLabel = "พ่อค้า",
     .order = WeightOrder::FirstHeavier,
     .cue = 21,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kAllFields,
     .printQuestion = kTicketQuestion,
     .printTitle = kTicketTitle,
     .amountLabel = "",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::None},
    {.kind = 2,
     .caption = "  ส่วนบันทึกข้อมูลการชั่งพ่อค้าตักออก",
     .partyLabel = "พ่อค้า",
     .order = WeightOrder::FirstLighter,
     .cue = 22,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 5,
     .written = kMerchantFields,
     .printQuestion = kTicketQuestion,
     .printTitle = kTicketTitle,
     .amountLabel = "",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::None},
    {.kind = 3,
     .caption = "  ส่วนบันทึกข้อมูลการชั่งขายโอนระหว่างพ่อค้า",
     .partyLabel = "ผู้ซื้อ",
     .order = WeightOrder::None,
     .cue = 23,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kAllFields,
     .printQuestion = kTicketQuestion,
     .printTitle = kTicketTitle,
     .amountLabel = "",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::None},
    {.kind = 4,
     .caption = "  ส่วนบันทึกข้อมูลการชั่งรับจ้างตาก",
     .partyLabel = "ผู้จ้าง",
     .order = WeightOrder::None,
     .cue = 24,
     .otherFeeLabel = "ค่าตาก",
     .buttonDrop = 0,
     .written = kMerchantFields,
     .printQuestion = kTicketQuestion,
     .printTitle = kTicketTitle,
     .amountLabel = "",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::None},
    {.kind = 5,
     .caption = "  ส่วนบันทึกข้อมูลการชั่งพ่อค้าเทรวมกอง",
     .partyLabel = "พ่อค้า",
     .order = WeightOrder::FirstHeavier,
     .cue = 25,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kMerchantFields,
     .printQuestion = kTicketQuestion,
     .printTitle = kTicketTitle,
     .amountLabel = "",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::None},
    {.kind = 6,
     .caption = "  ส่วนบันทึกข้อมูลการรับจ้างชั่งรถ",
     .partyLabel = "ผู้จ้าง",
     .order = WeightOrder::None,
     .cue = 26,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kHireFields,
     .printQuestion = kTicketQuestion,
     .printTitle = kTicketTitle,
     .amountLabel = "",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::None},
    {.kind = 7,
     .caption = "  ส่วนบันทึกข้อมูลการรับเงินฝาก",
     .partyLabel = "รหัสพ่อค้า",
     .order = WeightOrder::None,
     .cue = 27,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kMoneyFields,
     .printQuestion = "พิมพ์ใบรับฝากเงิน",
     .printTitle = "  ส่วนการพิมพ์ใบรับฝากเงิน",
     .amountLabel = "รับเงิน",
     .remark1 = "รับเงินฝาก",
     .remark2 = "เพื่อใช้ในการซื้อพืชผลทางการเกษตรจากเกษตรกร",
     .amount = AmountRule::Positive},
    {.kind = 8,
     .caption = "  ส่วนบันทึกข้อมูลการถอนเงินฝาก",
     .partyLabel = "รหัสพ่อค้า",
     .order = WeightOrder::None,
     .cue = 28,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kMoneyFields,
     .printQuestion = "พิมพ์ใบถอนเงินฝาก",
     .printTitle = "  ส่วนการพิมพ์ใบถอนเงินฝาก",
     .amountLabel = "ถอนเงิน",
     .remark1 = "คืนเงินฝาก",
     .remark2 = "",
     .amount = AmountRule::Positive},
    {.kind = 9,
     .caption = "  ส่วนบันทึกข้อมูลการปรับปรุงจำนวนสินค้า",
     .partyLabel = "รหัสพ่อค้า",
     .order = WeightOrder::None,
     .cue = 29,
     .otherFeeLabel = "หักอื่นๆ",
     .buttonDrop = 0,
     .written = kStockFields,
     .printQuestion = "พิมพ์ใบปรับปรุงสินค้า",
     .printTitle = "  ส่วนการพิมพ์ใบปรับปรุงสินค้า",
     .amountLabel = "จำนวน",
     .remark1 = "",
     .remark2 = "",
     .amount = AmountRule::NotZero},
}};

}  // namespace

const Family* family(int kind) {
  // Kind 0 or 10 gives nullptr; kind 9 gives the last entry.
  if (kind < 1 || kind > static_cast<int>(kFamilies.size())) return nullptr;
  return &kFamilies[static_cast<size_t>(kind - 1)];
}

const Family* weighingFamily(int kind) {
  const Family* f = family(kind);
  // A kind whose descriptor is not a weighing gives nullptr, just as an out-of-range kind does.
  return f && !f->document() ? f : nullptr;
}

std::string screenRoutine(int kind) {
  const storage::TransactionKind* k = storage::transactionKind(kind);
  // Empty when the kind has no descriptor.
  return k ? k->routine : std::string();
}

std::string ticketForm(int kind, const std::string& state) {
  const storage::TransactionKind* k = storage::transactionKind(kind);
  if (!k) return {};
  // The state is appended only for a weighing kind; a document kind ignores it, so both states
  // give the same form.
  return k->form + (k->weighing ? state : std::string());
}

}  // namespace weighing
