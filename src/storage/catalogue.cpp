/*
 * Builds the table catalogue once, on the first call to catalogue(), as a static list of
 * definitions: name, folder global, display name, group, fields and indexes. Code tables go under
 * CDRV1, each with one CODE index named after the table. The transaction tables, STATUS and AUDIT
 * go under CDRV2. The two report work tables under CDRV4 have their own static definitions and are
 * not in the list. findTable searches the list by upper-cased name.
 */
#include "storage/catalogue.h"

#include "platform/host_path.h"
#include "storage/transaction_kind.h"

namespace storage {

namespace {

using xbase::FieldDef;

std::vector<FieldDef> moneyFields(bool withProduct) {
  std::vector<FieldDef> f = {{"TICKET", 'C', 6, 0}, {"COMPANY", 'C', 10, 0}};
  // PRODUCT is inserted after COMPANY only for kinds that open the product table.
  if (withProduct) f.push_back({"PRODUCT", 'C', 10, 0});
  f.insert(f.end(), {{"DATE", 'D', 8, 0}, {"TIME", 'C', 5, 0}, {"REMARK1", 'C', 50, 0}, {"REMARK2", 'C', 50, 0},
                     {"AMOUNT", 'N', 14, 2}, {"STAFF", 'C', 10, 0}});
  return f;
}

std::vector<FieldDef> statusFields() {
  std::vector<FieldDef> f = {{"DATE", 'D', 8, 0}, {"CODE", 'C', 10, 0}, {"TIME", 'C', 5, 0}};
  for (const char* n : {"M_BEG", "M_IN", "M_OUT", "M_BUY", "M_TRN", "M_MOV", "M_SCL", "M_OTH", "M_SER", "M_INT",
                        "P_BEG", "P_IN", "P_OUT", "P_ADJ", "P_INC", "P_MOV", "P_TRN"})
    f.push_back({n, 'N', 12, 2});
  // Nine six-digit quantity fields follow the seventeen money fields with two decimals.
  for (const char* n : {"Q_W1", "Q_W2", "Q_W3", "Q_W4", "Q_W5", "Q_W6", "Q_R1", "Q_R2", "Q_SK"}) f.push_back({n, 'N', 6, 0});
  return f;
}

std::vector<TableDef> build() {
  std::vector<TableDef> t;
  // Each code table has one index, tagged with the table's own name and keyed on CODE.
  auto code = [&](const char* name, const char* display, std::vector<FieldDef> fields) {
    t.push_back({name, "CDRV1", display, TableGroup::Code, std::move(fields), {{name, "CODE"}}});
  };
  const FieldDef name40{"NAME", 'C', 40, 0};
  code("FARMER", "FARMER", {{"CODE", 'C', 10, 0}, name40, {"ADDR1", 'C', 40, 0}, {"ADDR2", 'C', 40, 0}, {"ADDR3", 'C', 40, 0}});
  code("COMPANY", "COMPANY",
       {{"CODE", 'C', 10, 0}, name40, {"ADDR1", 'C', 40, 0}, {"ADDR2", 'C', 40, 0}, {"ADDR3", 'C', 40, 0},
        {"ATTENTION", 'C', 30, 0}, {"TELEPHONE", 'C', 20, 0}, {"PASSWORD", 'C', kPasswordFieldWidth, 0},
        {"CREDIT", 'N', 12, 0}, {"LOCK", 'C', 1, 0}, {"SERVICE", 'N', 10, 2}, {"SERVAR", 'C', 1, 0},
        {"LEVEL1", 'N', 12, 0}, {"LEVEL2", 'N', 12, 0}, {"LEVEL3", 'N', 12, 0}, {"LEVEL4", 'N', 12, 0},
        {"LEVELC", 'C', 1, 0}, {"INT_R1", 'N', 7, 3}, {"INT_R2", 'N', 7, 3}, {"INT_R3", 'N', 7, 3},
        {"INT_R4", 'N', 7, 3}, {"INT_R5", 'N', 7, 3}});
  code("PRODUCT", "PRODUCT",
       {{"CODE", 'C', 10, 0}, name40, {"PRICE", 'N', 10, 2}, {"REMARK1", 'C', 40, 0}, {"REMARK2", 'C', 40, 0},
        {"REMARK3", 'C', 40, 0}});
  code("EMPLOYEE", "EMPLOYEE",
       {{"CODE", 'C', 10, 0}, name40, {"PASS_W", 'C', kPasswordFieldWidth, 0}, {"TRUSTEE", 'C', 30, 0}});
  code("REPLIST", "ตารางรหัสรายงาน", {{"CODE", 'C', 10, 0}, {"NAME", 'C', 60, 0}});
  // CONSEC, the running-number table, has a single six-character field and no index.
  t.push_back({"CONSEC", "CDRV1", "CONSEC", TableGroup::RunningNumbers, {{"CODE", 'C', 6, 0}}, {}});
  for (const TransactionKind& k : transactionKinds()) {
    const std::string name = k.table;
    // Weighing kinds get three indexes, tagged name, name2 and name3: STAT+TRUCK, day and time in,
    // and STAT with day and time out. Other kinds get one index on date, time and ticket.
    if (k.weighing)
      t.push_back({name, "CDRV2", name, TableGroup::Transaction, weighingFields(),
                   {{name, "STAT+TRUCK"}, {name + "2", "DTOS(DAYIN)+TMIN+TICKET"}, {name + "3", "STAT+DTOS(DAYOUT)+TMOUT"}}});
    else
      t.push_back({name, "CDRV2", name, TableGroup::Transaction, moneyFields(k.opens("PRODUCT")),
                   {{name, "DTOS(DATE)+TIME+TICKET"}}});
  }
  t.push_back({"STATUS", "CDRV2", "STATUS", TableGroup::Transaction, statusFields(), {{"STATUS", "DTOS(DATE)+CODE"}}});
  // TIME has eight characters for hh:mm:ss and TICKET eight for a key such as 1-000123. The single
  // DTOS(DATE)+TIME index gives the oldest-first order that the audit list and report rely on.
  t.push_back({"AUDIT", "CDRV2", "บันทึกการแก้ไข", TableGroup::Transaction,
               {{"DATE", 'D', 8, 0}, {"TIME", 'C', 8, 0}, {"TICKET", 'C', 8, 0}, {"STAFF", 'C', 10, 0},
                {"DESCRIP", 'C', 40, 0}, {"OLDDATA", 'C', 60, 0}, {"NEWDATA", 'C', 60, 0}},
               {{"AUDIT", "DTOS(DATE)+TIME"}}});
  return t;
}

std::vector<FieldDef> statementLineFields() {
  std::vector<FieldDef> f = {{"CODE", 'C', 10, 0},   {"DATE", 'D', 8, 0},     {"TIME", 'C', 5, 0},
                             {"TMOUT", 'C', 5, 0},   {"STAT", 'C', 1, 0},     {"TRUCK", 'C', 20, 0},
                             {"TICKET", 'C', 6, 0},  {"DESC", 'C', 20, 0},    {"NAME", 'C', 30, 0},
                             {"PRODUCT", 'C', 10, 0}, {"REMARK1", 'C', 40, 0}, {"REMARK2", 'C', 40, 0},
                             {"REMARK3", 'C', 40, 0}, {"PRICE", 'N', 12, 2},  {"WIN", 'N', 6, 0},
                             {"WOUT", 'N', 6, 0},    {"ADJ_W", 'N', 6, 0}};
  // Twenty money fields with two decimals: ten M_, three S_ and seven P_, in an order different
  // from statusFields.
  for (const char* n : {"M_BEG", "M_IN", "M_OUT", "M_BUY", "M_MOV", "M_SCL", "M_OTH", "M_TRN", "M_SER", "M_INT",
                        "S_MOV", "S_SCL", "S_OTH", "P_BEG", "P_IN", "P_OUT", "P_TRN", "P_MOV", "P_INC", "P_ADJ"})
    f.push_back({n, 'N', 12, 2});
  return f;
}

std::vector<FieldDef> productSummaryFields() {
  return {{"CODE", 'C', 10, 0},    {"PRODUCT", 'C', 10, 0}, {"TRIP", 'N', 10, 0},    {"REMARK1", 'N', 14, 2},
          {"REMARK2", 'N', 14, 2}, {"REMARK3", 'N', 14, 2}, {"PRICE", 'N', 14, 2},   {"WEIGHT", 'N', 14, 0},
          {"ADJ_W", 'N', 14, 0},   {"M_BUY", 'N', 14, 2},   {"S_MOV", 'N', 14, 2},   {"S_SCL", 'N', 14, 2},
          {"S_OTH", 'N', 14, 2},   {"P_IN", 'N', 14, 2}};
}

}  // namespace

const TableDef& statementLines() {
  // Function-local statics are built on first use; D_ has no index and C_ has one on CODE+PRODUCT.
  static const TableDef t{"D_", "CDRV4", "รายงาน", TableGroup::Work, statementLineFields(), {}};
  return t;
}

const TableDef& productSummary() {
  static const TableDef t{"C_", "CDRV4", "รายงาน", TableGroup::Work, productSummaryFields(), {{"C_", "CODE+PRODUCT"}}};
  return t;
}

std::vector<xbase::FieldDef> weighingFields() {
  return {
      {"STAT", 'C', 1, 0},     {"TICKET", 'C', 6, 0},   {"TRUCK", 'C', 20, 0},
      {"COMPANY", 'C', 10, 0}, {"FARMER", 'C', 10, 0},  {"FMNAME", 'C', 40, 0},
      {"PRODUCT", 'C', 10, 0}, {"REMARK1", 'C', 40, 0}, {"REMARK2", 'C', 40, 0},
      {"REMARK3", 'C', 40, 0}, {"DAYIN", 'D', 8, 0},    {"TMIN", 'C', 5, 0},
      {"WIN", 'N', 6, 0},      {"DAYOUT", 'D', 8, 0},   {"TMOUT", 'C', 5, 0},
      {"WOUT", 'N', 6, 0},     {"ADJ_W", 'N', 10, 0},   {"PRICE", 'N', 10, 2},
      {"ADJ_M", 'N', 10, 2},   {"MOVE", 'N', 10, 2},    {"SCALE", 'N', 10, 2},
      {"STAFF", 'C', 10, 0},
  };
}

const std::vector<TableDef>& catalogue() {
  // Built once on the first call, so the returned reference and the pointers from findTable remain
  // valid afterwards.
  static const std::vector<TableDef> tables = build();
  return tables;
}

const TableDef* findTable(const std::string& name) {
  // Only the name field is compared, never the display name, after the wanted name is upper-cased
  // for ASCII letters.
  const std::string want = platform::asciiUpper(name);
  for (const TableDef& t : catalogue())
    if (t.name == want) return &t;
  return nullptr;
}

}  // namespace storage
