#include "bench_year.h"

#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/transaction_kind.h"

namespace benchyard {

using xbase::JulianDay;
using xbase::Value;

YearYard::YearYard(const YearShape& s) : shape(s) {
  char templ[] = "/tmp/yardscale-year-XXXXXX";
  dir = ::mkdtemp(templ);
  paths.workDir = dir;
  for (const char* t : {"COMPANY", "PRODUCT", "FARMER", "STATUS"})
    xbase::DbfTable::create(dir + "/" + platform::asciiLower(t) + ".dbf", storage::findTable(t)->fields);
  for (const storage::TransactionKind& k : storage::transactionKinds())
    xbase::DbfTable::create(dir + "/" + platform::asciiLower(k.table) + ".dbf", k.tableDef().fields);
  generate();
  station.open(paths);
  station.declareDefaults({"CDRV1", "CDRV2", "CDRV4", "CCUTTM", "CAMTFIX", "CDECCOR", "CUSER"});
  rt.vars().assign("CDRV4", Value::text(".\\"));
  // Amounts rounded strictly.
  rt.vars().assign("CDECCOR", Value::text("N"));
  rt.vars().assign("CUSER", Value::text("ADMIN"));
  common::registerProgramFunctions(rt, station.services());
  // A year of closings, 60 days at a time.
  for (JulianDay from = first; from < last; from += 59)
    if (const accounts::ClosingResult r = close(from, std::min(last, from + 59)); !r.done)
      throw std::runtime_error("the year's closings failed: " + r.problem);
}

YearYard::~YearYard() {
  ws.closeAll();
  std::filesystem::remove_all(dir);
}

std::string YearYard::merchant(int n) { return "M" + std::to_string(1000 + n); }

void YearYard::generate() {
  // What the closing reads, and what only the reports show, from draws of their own.
  std::mt19937 rng(42), shown(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto pickShown = [&](int n) { return static_cast<int>(shown() % static_cast<unsigned>(n)); };
  auto product = [](int n) { return "P" + std::to_string(100 + n); };
  auto farmer = [](int n) { return "F" + std::to_string(10000 + n); };
  xbase::WorkArea& a = ws.area(1);
  a.use(dir + "/company.dbf", xbase::OpenMode::Exclusive);
  for (int i = 0; i < shape.merchants; ++i) {
    a.append();
    a.put("CODE", Value::text(merchant(i)));
    a.put("NAME", Value::text("MERCHANT " + std::to_string(i)));
    a.put("LEVELC", Value::text(i % 10 == 0 ? "F" : "-"));
  }
  a.close();
  auto codeTable = [&](const char* table, int count, auto code, const char* name) {
    a.use(dir + "/" + table + ".dbf", xbase::OpenMode::Exclusive);
    for (int i = 0; i < count; ++i) {
      a.append();
      a.put("CODE", Value::text(code(i)));
      a.put("NAME", Value::text(name + std::to_string(i)));
    }
    a.close();
  };
  codeTable("product", shape.products, product, "PRODUCT ");
  codeTable("farmer", shape.farmers, farmer, "FARMER ");
  const int days = static_cast<int>(last - first) + 1;
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    if (!k.weighing) continue;
    a.use(dir + "/" + platform::asciiLower(k.table) + ".dbf", xbase::OpenMode::Exclusive);
    const bool buyIn = k.priced && !k.posting.sellerFirst;
    const int count = buyIn ? shape.buyIns : shape.otherWeighings;
    for (int i = 0; i < count; ++i) {
      const JulianDay day = first + static_cast<JulianDay>(static_cast<long>(i) * days / count);
      char time[8];
      std::snprintf(time, sizeof time, "%02d:%02d", 7 + pick(11), pick(60));
      a.append();
      a.put("STAT", Value::text("2"));
      a.put("TICKET", Value::text(std::to_string(100000 + i)));
      a.put("TRUCK", Value::text("T" + std::to_string(pickShown(5000))));
      a.put("COMPANY", Value::text(merchant(pick(shape.merchants))));
      // The seller of a transfer sale is a merchant; others name a farmer.
      a.put("FARMER", Value::text(k.posting.sellerFirst ? merchant(pick(shape.merchants)) : farmer(pickShown(shape.farmers))));
      if (k.goods) a.put("PRODUCT", Value::text(product(pickShown(shape.products))));
      a.put("DAYIN", Value::date(day));
      a.put("DAYOUT", Value::date(day));
      a.put("TMIN", Value::text("07:00"));
      a.put("TMOUT", Value::text(time));
      const double full = 12000 + pick(20000), empty = 6000 + pick(3000);
      // Loading out: the truck comes in empty.
      const bool loads = k.posting.quantityField && std::string(k.posting.quantityField) == "P_OUT";
      a.put("WIN", Value::number(loads ? empty : full));
      a.put("WOUT", Value::number(loads ? full : empty));
      a.put("PRICE", Value::number(k.priced ? 8000 + pick(5000) : 0));
      a.put("MOVE", Value::number(buyIn ? 0 : 50));
      a.put("SCALE", Value::number(buyIn ? 0 : 30));
    }
    a.close();
  }
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    if (k.weighing) continue;
    a.use(dir + "/" + platform::asciiLower(k.table) + ".dbf", xbase::OpenMode::Exclusive);
    const std::string field = k.posting.amountField;
    for (int i = 0; i < days * shape.documentsPerDay; ++i) {
      a.append();
      a.put("TICKET", Value::text(std::to_string(100000 + i)));
      a.put("COMPANY", Value::text(merchant(pick(shape.merchants))));
      if (k.opens("PRODUCT")) a.put("PRODUCT", Value::text(product(pickShown(shape.products))));
      a.put("DATE", Value::date(first + i / shape.documentsPerDay));
      a.put("TIME", Value::text("10:00"));
      // Deposits keep the merchants' balances near what they buy, as they do in a yard.
      a.put("AMOUNT", Value::number(field == "M_IN"    ? 1000000 + pick(800000)
                                    : field == "M_OUT" ? 1000 * (1 + pick(50))
                                                       : pick(1000) - 500));
    }
    a.close();
  }
}

accounts::ClosingResult YearYard::close(JulianDay from, JulianDay to) {
  storage::ClosingLock lock(dir);
  accounts::ClosingContext c{rt, station.access(), ui, lock, [](JulianDay) { return true; }, {}, {}, "ADMIN", "bench"};
  return accounts::CALCLOOP(c, from, to);
}

}  // namespace benchyard
