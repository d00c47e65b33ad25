#include "storage/transaction_kind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "storage/weighing_figures.h"

namespace {

using namespace storage;

bool hasField(const TableDef& t, const char* name) {
  for (const xbase::FieldDef& f : t.fields)
    if (f.name == name) return true;
  return false;
}

// Every field a kind names must exist where it is read or written: a misspelt STATUS field would
// fail only at the first booking of that kind.
TEST(TransactionKind, EveryNameAKindUsesIsInTheCatalogue) {
  const TableDef& status = *findTable("STATUS");
  for (const TransactionKind& k : transactionKinds()) {
    SCOPED_TRACE(k.number);
    const TableDef& table = k.tableDef();
    EXPECT_EQ(table.group, TableGroup::Transaction);
    EXPECT_EQ(table.indexes.size(), k.weighing ? 3u : 1u);
    EXPECT_TRUE(hasField(table, k.dateField));
    EXPECT_TRUE(hasField(table, k.timeField));
    if (!k.weighing) EXPECT_EQ(hasField(table, "PRODUCT"), k.opens("PRODUCT"));  // the weighings share one structure
    for (const char* code : k.codeTables) EXPECT_EQ(findTable(code)->group, TableGroup::Code) << code;
    for (const char* field : {k.posting.amountField, k.posting.quantityField, k.posting.countField})
      if (field) EXPECT_TRUE(hasField(status, field)) << field;
  }
}

// Each transaction table of the catalogue belongs to exactly one kind, and each kind has its own
// counter record, permission position, form and routine.
TEST(TransactionKind, KindsShareNoTableCounterOrRoutine) {
  std::set<std::string> tables, routines, forms;
  std::set<int> counters, permissions;
  for (const TransactionKind& k : transactionKinds()) {
    tables.insert(k.table);
    routines.insert(k.routine);
    forms.insert(k.form);
    counters.insert(k.counterRecord);
    permissions.insert(k.permission);
  }
  for (const auto* s : {&tables, &routines, &forms}) EXPECT_EQ(s->size(), 9u);
  EXPECT_EQ(counters.size(), 9u);
  EXPECT_EQ(permissions.size(), 9u);
  for (const TableDef& t : catalogue())
    if (t.group == TableGroup::Transaction && t.name != "STATUS" && t.name != "AUDIT")
      EXPECT_EQ(tables.count(t.name), 1u) << t.name;
  EXPECT_EQ(transactionKind(0), nullptr);
  EXPECT_EQ(transactionKind(10), nullptr);
  EXPECT_EQ(transactionTable(10), "");
}

// Net, quantity and amount of each weighing, a truck leaving heavier than it came (weigh-in 4,000,
// weigh-out 10,000), 100 kg deducted, 1,234.56 baht per tonne, amounts to two decimals.
TEST(WeighingFigures, EachKindFromItsWeights) {
  struct Case {
    int kind;
    double net, quantity, amount;
  } cases[] = {
      {1, 6000, 5900, 7283.90},  {2, 6000, 5900, 0}, {3, 6000, 5900, 7283.90},
      {4, -6000, -6100, 0},      {5, 6000, 5900, 0}, {6, 6000, 5900, 0},
  };
  for (const Case& c : cases) {
    const TransactionKind& k = *transactionKind(c.kind);
    const WeighingFigures f = weighingFigures(k, bookedNet(k, 4000, 10000), 100, 1234.56, 2, true);
    EXPECT_EQ(f.net, c.net) << c.kind;
    EXPECT_EQ(f.quantity, c.quantity) << c.kind;
    EXPECT_NEAR(f.amount, c.amount, 1e-9) << c.kind;
  }
  // Whole baht, and a negative quantity gives a negative amount.
  const TransactionKind& buying = *transactionKind(1);
  EXPECT_EQ(weighingFigures(buying, 6000, 100, 1234.56, 0, true).amount, 7284);
  EXPECT_NEAR(weighingFigures(buying, 50, 100, 1000, 2, true).amount, -50, 1e-9);
}

}  // namespace
