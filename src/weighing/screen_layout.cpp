/*
 * Describes a transaction screen's controls as data, in pixel rows spaced 15 apart. screenLayout
 * looks up the family of the kind and sends documents to documentLayout, which has money and stock
 * variants. Weighings get one of three plans: priced (seller, product, three remarks, charges and
 * money), without product (one remark, scale fee and net), or with product but no price.
 * weighingRows adds the header row and the in and out rows that the plans share. shownCentred
 * decides each field's alignment from its value's type and picture.
 */
#include "weighing/screen_layout.h"

#include "weighing/family.h"

namespace weighing {

namespace {

using E = Editable;
using C = FieldCheck;
// Display pictures shared by every money and weight field in the plans below.
const char* const kMoney = "999,999,999.99";
const char* const kWeight = "99,999";

// The header row and the two weighing rows below it.
void weighingRows(ScreenLayout& l, int header) {
  l.labels.push_back({"รายการ", header, 10, 58, LabelStyle::Header});
  l.labels.push_back({"วันที่", header, 70, 58, LabelStyle::Header});
  l.labels.push_back({"เวลา", header, 130, 58, LabelStyle::Header});
  l.labels.push_back({"น้ำหนัก", header, 190, 58, LabelStyle::Header});
  l.labels.push_back({"รถเข้า", header + 15, 10, 58, LabelStyle::Pass});
  l.labels.push_back({"รถออก", header + 30, 10, 58, LabelStyle::Pass});
  // The in and out rows sit 15 and 30 pixels under the header; a header at 130 gives rows 145 and
  // 160.
  const int in = header + 15, out = header + 30;
  l.fields.push_back({"CDAYIN", in, 70, 58, "", C::DayLock, 0, E::Key});
  l.fields.push_back({"CTMIN", in, 130, 58, "99:99", C::None, 0, E::Key});
  // 5 and 6 are the field numbers that PROCSAY calculates for the first and second weights.
  l.fields.push_back({"CWIN", in, 190, 58, kWeight, C::Calculate, 5, E::FirstWeight});
  l.fields.push_back({"CDAYOUT", out, 70, 58, "", C::DayLock, 0, E::SecondTime});
  l.fields.push_back({"CTMOUT", out, 130, 58, "99:99", C::None, 0, E::SecondTime});
  l.fields.push_back({"CWOUT", out, 190, 58, kWeight, C::Calculate, 6, E::SecondWeight});
}

// A deposit, a withdrawal or a stock adjustment.
ScreenLayout documentLayout(const Family& f) {
  const bool stock = f.product();
  // Two product rows of 15 pixels each, at 115 and 130, push the remarks, amount and buttons down;
  // the buttons move from row 195 to 225 and the height grows by 60.
  const int shift = stock ? 30 : 0;  // the product rows push the rest down
  ScreenLayout l;
  l.width = 520;
  l.height = stock ? 490 : 430;
  // Labels whose text starts with '$' are drawn empty and filled from the variable they name.
  l.labels = {{"เลขที่", 10, 10, 58, LabelStyle::Normal},      {"", 30, 5, 260, LabelStyle::Separator},
              {"วันที่", 40, 10, 58, LabelStyle::Normal},        {"$CSTAT", 40, 130, 58, LabelStyle::Status},
              {"$CRECP", 40, 190, 58, LabelStyle::Normal},      {"เวลา", 55, 10, 58, LabelStyle::Normal},
              {"", 75, 5, 260, LabelStyle::Separator},          {"รหัสพ่อค้า", 85, 10, 58, LabelStyle::Normal},
              {"$CSAYSTAT", 85, 130, 118, LabelStyle::Balance}, {"ชื่อพ่อค้า", 100, 10, 58, LabelStyle::Normal},
              {"", 120 + shift, 5, 260, LabelStyle::Separator},  {"รายการ", 130 + shift, 10, 58, LabelStyle::Normal},
              {"หมายเหตุ", 145 + shift, 10, 58, LabelStyle::Normal}, {"", 165 + shift, 5, 260, LabelStyle::Separator},
              {f.amountLabel, 175 + shift, 10, 58, LabelStyle::Normal}};
  // Only documents check an edited number (C::Number); the weighing plan below leaves CTICKET
  // unchecked.
  l.fields = {{"CTICKET", 10, 70, 58, "@9", C::Number, 0, E::Key},
              {"CDATE", 40, 70, 58, "", C::DayLock, 0, E::Key},
              {"CTIME", 55, 70, 58, "99:99", C::Time, 0, E::Key},
              {"CCOMPANY", 85, 70, 58, "@!", C::Merchant, 0, E::Always},
              {"CCOMNAME", 100, 70, 118, "", C::None, 0, E::Never}};
  // In a stock document, the product occupies rows 115 and 130, so the first remark moves from 130
  // to 160.
  if (stock) {
    l.labels.push_back({"รหัสสินค้า", 115, 10, 58, LabelStyle::Normal});
    l.labels.push_back({"ชื่อสินค้า", 130, 10, 58, LabelStyle::Normal});
    l.fields.push_back({"CPRODUCT", 115, 70, 58, "@!", C::Product, 0, E::Always});
    l.fields.push_back({"CPRONAME", 130, 70, 118, "", C::None, 0, E::Never});
  }
  l.fields.push_back({"CREMARK1", 130 + shift, 70, 118, "", C::None, 0, E::Always});
  l.fields.push_back({"CREMARK2", 145 + shift, 70, 118, "", C::None, 0, E::Always});
  l.fields.push_back({"CAMOUNT", 175 + shift, 70, 58, kMoney, C::Amount, 0, E::Always});
  // -1 means the screen builds no W1 and W2 buttons.
  l.weighRow = -1;
  l.buttonRow = 195 + shift;
  return l;
}

}  // namespace

ScreenLayout screenLayout(int kind) {
  // The kind must have a family, because the pointer is dereferenced here; transactionScreen
  // returns before this when family(kind) gives none.
  const Family& f = *family(kind);
  if (f.document()) return documentLayout(f);
  ScreenLayout l;
  l.labels = {{"เลขที่", 10, 10, 58, LabelStyle::Normal},      {"ทะเบียนรถ", 25, 10, 58, LabelStyle::Normal},
              {f.partyLabel, 40, 10, 58, LabelStyle::Normal},   {"$CSTAT", 10, 130, 58, LabelStyle::Status},
              {"$CRECP", 10, 190, 58, LabelStyle::Normal}};
  l.fields = {{"CTICKET", 10, 70, 58, "@9", C::None, 0, E::Key},
              {"CTRUCK", 25, 70, 58, "@!", C::None, 0, E::Key},
              {"CCOMPANY", 40, 70, 58, "@!", C::Merchant, 0, E::Always},
              {"CCOMNAME", 40, 130, 118, "", C::None, 0, E::Never}};
  // Priced plan: seller, product, three remarks, the weighing rows, then weights on the right and
  // money on the left.
  if (f.price()) {
    l.width = 520;
    l.height = 550;
    l.labels.push_back({"ผู้ขาย", 55, 10, 58, LabelStyle::Normal});
    // A farmer family checks the code as a farmer and lets the farmer's name be typed; otherwise
    // the code is checked as a seller and the name is read-only.
    l.fields.push_back({"CFARMER", 55, 70, 58, "@!", f.farmer() ? C::Farmer : C::Seller, 0, E::Always});
    l.fields.push_back({"CFMNAME", 55, 130, 118, "", C::None, 0, f.farmer() ? E::Always : E::Never});
    l.labels.push_back({"สินค้า", 70, 10, 58, LabelStyle::Normal});
    l.fields.push_back({"CPRODUCT", 70, 70, 58, "@!", C::Product, 1, E::Always});
    l.fields.push_back({"CPRONAME", 70, 130, 118, "", C::None, 0, E::Never});
    // The remarks land on rows 85, 100 and 115 and are calculated as fields 2, 3 and 4; the
    // product is field 1.
    for (int i = 1; i <= 3; ++i) {
      const int row = 70 + 15 * i;
      l.labels.push_back({"$CREMNAME" + std::to_string(i), row, 10, 58, LabelStyle::Normal});
      l.fields.push_back({i == 1 ? "CREMARK1" : i == 2 ? "CREMARK2" : "CREMARK3", row, 70, 118, "", C::Calculate, i + 1,
                          E::Always});
    }
    // A header at 130 puts the in row at 145 and the out row at 160.
    weighingRows(l, 130);
    const char* right[] = {"น้ำหนักสุทธิ", "ปรับน้ำหนัก", "น้ำหนักคงเหลือ", "ราคาสุทธิ", "จำนวนเงิน"};
    // Weight captions run down rows 175 to 235 in column 130, beside the fields at column 190;
    // money captions run down rows 175 to 220 in column 10, beside the fields at column 70.
    for (int i = 0; i < 5; ++i) l.labels.push_back({right[i], 175 + 15 * i, 130, 58, LabelStyle::Normal});
    const char* left[] = {"ค่าลง", "ค่าชั่ง", "หักอื่นๆ", "เงินคงเหลือ"};
    for (int i = 0; i < 4; ++i) l.labels.push_back({left[i], 175 + 15 * i, 10, 58, LabelStyle::Normal});
    // The balance line shares row 235 with CAMOUNT and is narrower for a farmer family (98 against
    // 118).
    l.labels.push_back({"$CSAYSTAT", 235, 10, f.farmer() ? 98 : 118, LabelStyle::Balance});
    // Calculated fields 7 to 11 are the weight adjustment, price, moving fee, scale fee and money
    // adjustment; the other fields in this list are read-only results.
    l.fields.insert(l.fields.end(), {{"CNET", 175, 190, 58, kWeight, C::None, 0, E::Never},
                                     {"CADJ_W", 190, 190, 58, kWeight, C::Calculate, 7, E::Charges},
                                     {"CQTY", 205, 190, 58, kWeight, C::None, 0, E::Never},
                                     {"CPRICE", 220, 190, 58, kMoney, C::Calculate, 8, E::Always},
                                     {"CAMOUNT", 235, 190, 58, kMoney, C::None, 0, E::Never},
                                     {"CMOVE", 175, 70, 58, kMoney, C::Calculate, 9, E::Charges},
                                     {"CSCALE", 190, 70, 58, kMoney, C::Calculate, 10, E::Charges},
                                     {"CADJ_M", 205, 70, 58, kMoney, C::Calculate, 11, E::Charges},
                                     {"CTOTAL", 220, 70, 58, kMoney, C::None, 0, E::Never}});
    // Row of the W1 and W2 buttons: 95 for a farmer family, 93 otherwise.
    l.weighRow = f.farmer() ? 95 : 93;
    l.buttonRow = 255;
  } else if (!f.product()) {
    l.width = 520;
    l.height = 330;
    l.labels.push_back({"$CREMNAME1", 55, 10, 58, LabelStyle::Normal});
    l.fields.push_back({"CREMARK1", 55, 70, 118, "", C::None, 0, E::Always});
    l.labels.push_back({"$CSAYSTAT", 70, 10, 178, LabelStyle::Balance});
    // A header at 85 gives the in and out rows at 100 and 115.
    weighingRows(l, 85);
    l.labels.push_back({"ค่าชั่ง", 130, 10, 58, LabelStyle::Normal});
    // Here CSCALE has no check; in the priced plans it is calculated as field 10.
    l.fields.push_back({"CSCALE", 130, 70, 58, kMoney, C::None, 0, E::Charges});
    l.labels.push_back({"น้ำหนักสุทธิ", 130, 130, 58, LabelStyle::Normal});
    l.fields.push_back({"CNET", 130, 190, 58, kWeight, C::None, 0, E::Never});
    l.weighRow = 57;
    l.buttonRow = 145;
  } else {
    l.width = 520;
    // buttonDrop counts twice in the height but once in the button row; for example, a buttonDrop
    // of 10 gives height 470 and button row 215.
    l.height = 450 + 2 * f.buttonDrop;
    l.labels.push_back({"สินค้า", 55, 10, 58, LabelStyle::Normal});
    l.fields.push_back({"CPRODUCT", 55, 70, 58, "@!", C::Product, 1, E::Always});
    l.fields.push_back({"CPRONAME", 55, 130, 118, "", C::None, 0, E::Never});
    // The two remarks land on rows 70 and 85 and are calculated as fields 2 and 3.
    for (int i = 1; i <= 2; ++i) {
      const int row = 55 + 15 * i;
      l.labels.push_back({"$CREMNAME" + std::to_string(i), row, 10, 58, LabelStyle::Normal});
      l.fields.push_back({i == 1 ? "CREMARK1" : "CREMARK2", row, 70, 118, "", C::Calculate, i + 1, E::Always});
    }
    // A header at 100 gives the in and out rows at 115 and 130.
    weighingRows(l, 100);
    const char* right[] = {"น้ำหนักสุทธิ", "ปรับน้ำหนัก", "น้ำหนักคงเหลือ"};
    for (int i = 0; i < 3; ++i) l.labels.push_back({right[i], 145 + 15 * i, 130, 58, LabelStyle::Normal});
    // The third money caption comes from the family (otherFeeLabel).
    const char* left[] = {"ค่าลง", "ค่าชั่ง", f.otherFeeLabel, "รวมเงิน"};
    for (int i = 0; i < 4; ++i) l.labels.push_back({left[i], 145 + 15 * i, 10, 58, LabelStyle::Normal});
    l.labels.push_back({"$CSAYSTAT", 190, 130, 118, LabelStyle::Balance});
    l.fields.insert(l.fields.end(), {{"CNET", 145, 190, 58, kWeight, C::None, 0, E::Never},
                                     {"CMOVE", 145, 70, 58, kMoney, C::Calculate, 9, E::Charges},
                                     {"CADJ_W", 160, 190, 58, kWeight, C::Calculate, 7, E::Charges},
                                     {"CSCALE", 160, 70, 58, kMoney, C::Calculate, 10, E::Charges},
                                     {"CQTY", 175, 190, 58, kWeight, C::None, 0, E::Never},
                                     {"CADJ_M", 175, 70, 58, kMoney, C::Calculate, 11, E::Charges},
                                     {"CTOTAL", 190, 70, 58, kMoney, C::None, 0, E::Never}});
    l.weighRow = 73;
    l.buttonRow = 205 + f.buttonDrop;
  }
  return l;
}

// Times are kept as text, so their "99:99" picture marks them for centring alongside numbers and
// dates.
bool shownCentred(const FieldPlace& field, const xbase::Value& value) {
  return value.type() == xbase::Value::Type::Number || value.type() == xbase::Value::Type::Date ||
         std::string(field.picture) == "99:99";
}

}  // namespace weighing
