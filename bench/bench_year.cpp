/*
 * Fills a fresh folder with a generated year of yard data and closes it. The constructor creates
 * empty catalogue and transaction tables, generate() writes merchants, products, farmers, the
 * weighings and then the documents through work area 1, and only then is the station opened,
 * configured and made to run closings. Those cover 60-day windows that share their boundary day:
 * they start at first+0, +59, +118 … +354, seven closings, the last clamped to last. One generator
 * feeds the fields the closing reads, another the fields only reports show.
 */
#include "bench_year.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/transaction_kind.h"

namespace benchyard {

using xbase::JulianDay;
using xbase::Value;

YearYard::YearYard(const YearShape& s) : BenchStation("yardscale-year"), shape(s) {
  // Empty tables with the catalogue's field lists, under lower-case file names, e.g. COMPANY to
  // company.dbf.
  for (const char* t : {"COMPANY", "PRODUCT", "FARMER", "STATUS"})
    xbase::DbfTable::create(dir + "/" + platform::asciiLower(t) + ".dbf", storage::findTable(t)->fields);
  // One table per transaction kind, weighing or document, from its own table definition.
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

// Merchant codes are offset by 1000: merchant(0) is M1000, and the default 500 run to M1499.
std::string YearYard::merchant(int n) { return "M" + std::to_string(1000 + n); }

void YearYard::generate() {
  // What the closing reads, and what only the reports show, from draws of their own.
  std::mt19937 rng(42), shown(7);
  // Values 0..n-1 by modulo; each call advances its generator, so the order of calls fixes every
  // figure.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto pickShown = [&](int n) { return static_cast<int>(shown() % static_cast<unsigned>(n)); };
  auto product = [](int n) { return "P" + std::to_string(100 + n); };
  auto farmer = [](int n) { return "F" + std::to_string(10000 + n); };
  // A single work area is reused: each table is opened exclusive, filled and closed before the
  // next.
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
  // Inclusive count: 2025 gives 364 + 1 = 365 days.
  const int days = static_cast<int>(last - first) + 1;
  // What each merchant buys in each day (the amount, kilograms times price per tonne), for the
  // deposits that pay for it.
  std::vector<std::vector<double>> bought(static_cast<size_t>(days), std::vector<double>(static_cast<size_t>(shape.merchants)));
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    if (!k.weighing) continue;
    a.use(dir + "/" + platform::asciiLower(k.table) + ".dbf", xbase::OpenMode::Exclusive);
    // Buy-ins are the priced kinds whose seller is not first; only they add to bought.
    const bool buyIn = k.priced && !k.posting.sellerFirst;
    const int count = buyIn ? shape.buyIns : shape.otherWeighings;
    for (int i = 0; i < count; ++i) {
      // Records are spread evenly and in date order: with 200,000 buy-ins over 365 days, record
      // 1000 falls on day index 1000*365/200000 = 1.
      const JulianDay day = first + static_cast<JulianDay>(static_cast<long>(i) * days / count);
      char time[8];
      std::snprintf(time, sizeof time, "%02d:%02d", 7 + pick(11), pick(60));
      a.append();
      a.put("STAT", Value::text("2"));
      a.put("TICKET", Value::text(std::to_string(100000 + i)));
      a.put("TRUCK", Value::text("T" + std::to_string(pickShown(5000))));
      const int company = pick(shape.merchants);
      a.put("COMPANY", Value::text(merchant(company)));
      // The seller of a transfer sale is a merchant; others name a farmer.
      a.put("FARMER", Value::text(k.posting.sellerFirst ? merchant(pick(shape.merchants)) : farmer(pickShown(shape.farmers))));
      if (k.goods) a.put("PRODUCT", Value::text(product(pickShown(shape.products))));
      a.put("DAYIN", Value::date(day));
      a.put("DAYOUT", Value::date(day));
      a.put("TMIN", Value::text("07:00"));
      a.put("TMOUT", Value::text(time));
      // Gross 12000..31999 kg against tare 6000..8999, so the net weight is always positive.
      const double full = 12000 + pick(20000), empty = 6000 + pick(3000);
      // Loading out: the truck comes in empty.
      const bool loads = k.posting.quantityField && std::string(k.posting.quantityField) == "P_OUT";
      a.put("WIN", Value::number(loads ? empty : full));
      a.put("WOUT", Value::number(loads ? full : empty));
      const double price = k.priced ? 8000 + pick(5000) : 0;
      a.put("PRICE", Value::number(price));
      // The price is per tonne: 20000 - 8000 kg at 10000 gives 12000 * 10000 / 1000 = 120000.
      if (buyIn) bought[static_cast<size_t>(day - first)][static_cast<size_t>(company)] += (full - empty) * price / 1000;
      a.put("MOVE", Value::number(buyIn ? 0 : 50));
      a.put("SCALE", Value::number(buyIn ? 0 : 30));
    }
    a.close();
  }
  // Documents come second because the deposits read bought, which the weighing pass fills.
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    if (k.weighing) continue;
    a.use(dir + "/" + platform::asciiLower(k.table) + ".dbf", xbase::OpenMode::Exclusive);
    const std::string field = k.posting.amountField;
    const bool deposits = field == "M_IN";
    // As in a yard, the merchants who owe the most for what they bought pay in each day, their
    // whole debt: every balance stays within a few weeks of buying.
    std::vector<double> owed(static_cast<size_t>(shape.merchants));
    std::vector<int> payers(static_cast<size_t>(shape.merchants));
    for (int i = 0; i < days * shape.documentsPerDay; ++i) {
      const int dayIndex = i / shape.documentsPerDay, nth = i % shape.documentsPerDay;
      // At each day's first document that day's purchases join owed, and merchants are ranked by
      // owed, highest first; stable_sort keeps lower numbers first on ties.
      if (deposits && nth == 0) {
        for (size_t m = 0; m < owed.size(); ++m) owed[m] += bought[static_cast<size_t>(dayIndex)][m];
        std::iota(payers.begin(), payers.end(), 0);
        std::stable_sort(payers.begin(), payers.end(), [&](int x, int y) { return owed[static_cast<size_t>(x)] > owed[static_cast<size_t>(y)]; });
      }
      // The nth deposit of a day goes to the nth largest debtor: 20 a day among 500 merchants
      // means the top 20 pay.
      const int company = deposits ? payers[static_cast<size_t>(nth) % payers.size()] : pick(shape.merchants);
      double amount = field == "M_OUT" ? 1000 * (1 + pick(50)) : pick(1000) - 500;
      if (deposits) {
        // A deposit clears the whole debt rounded up to thousands plus 1000..50000 more: owed
        // 120500 gives 121000 plus the extra, and owed drops to zero.
        amount = 1000 * std::ceil(owed[static_cast<size_t>(company)] / 1000) + 1000 * (1 + pick(50));
        owed[static_cast<size_t>(company)] = 0;
      }
      a.append();
      a.put("TICKET", Value::text(std::to_string(100000 + i)));
      a.put("COMPANY", Value::text(merchant(company)));
      if (k.opens("PRODUCT")) a.put("PRODUCT", Value::text(product(pickShown(shape.products))));
      // Document i is dated day i / documentsPerDay: with 20 a day, documents 0..19 fall on first.
      a.put("DATE", Value::date(first + dayIndex));
      a.put("TIME", Value::text("10:00"));
      a.put("AMOUNT", Value::number(amount));
    }
    a.close();
  }
}

// The lock on the folder lives for this call only; every day is accepted and the run is made as
// user ADMIN.
accounts::ClosingResult YearYard::close(JulianDay from, JulianDay to) {
  storage::ClosingLock lock(dir);
  accounts::ClosingContext c{rt, station.access(), ui, lock, [](JulianDay) { return true; }, {}, {}, "ADMIN", "bench"};
  return accounts::CALCLOOP(c, from, to);
}

}  // namespace benchyard
