#include "app/demo_yard.h"

#include <sodium.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include "accounts/status_posting.h"
#include "app/installation.h"
#include "app/workstation.h"
#include "common/number_helpers.h"
#include "common/thai_text.h"
#include "platform/sound.h"
#include "shell/config.h"
#include "storage/catalogue.h"
#include "storage/transaction_kind.h"
#include "users/login.h"
#include "users/passwords.h"
#include "weighing/family.h"
#include "xbase/runtime.h"

namespace app {

using common::thai;
using xbase::Value;

std::string randomPassword() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string p;
  for (int i = 0; i < 6; ++i) p += kChars[randombytes_uniform(sizeof kChars - 1)];
  return p;
}

namespace {

class Tables {
 public:
  Tables(xbase::Workspace& ws, const InstallationFolders& dirs) : ws_(ws), dirs_(dirs) {}
  xbase::WorkArea& open(const std::string& name) {
    const storage::TableDef* def = storage::findTable(name);
    const std::string dir = def->folderGlobal == "CDRV1" ? dirs_.tables : dirs_.data;
    if (xbase::WorkArea* a = ws_.find(name)) return *a;
    xbase::WorkArea& a = ws_.area(ws_.freeArea());
    a.use(dir + platform::asciiLower(name) + ".dbf", xbase::OpenMode::Exclusive, name);
    return a;
  }
  // Rebuilds the indexes of every table opened here, then closes them.
  void finish() {
    for (int n = 1; n <= xbase::Workspace::kMaxAreas; ++n) {
      xbase::WorkArea& a = ws_.area(n);
      if (!a.isOpen()) continue;
      const storage::TableDef* def = storage::findTable(a.alias());
      const std::string dir = def->folderGlobal == "CDRV1" ? dirs_.tables : dirs_.data;
      for (const auto& ix : def->indexes) a.createIndex(dir + platform::asciiLower(ix.name) + ".ntx", ix.expression);
      a.commit(xbase::Durability::Durable);
      a.close();
    }
  }

 private:
  xbase::Workspace& ws_;
  const InstallationFolders& dirs_;
};

void put(xbase::WorkArea& a, const char* field, Value v) { a.put(field, std::move(v)); }
Value text(const std::string& s) { return Value::text(s); }
Value num(double n) { return Value::number(n); }

// How busy the demo yard is with each kind of weighing, and the figures of its own its tickets
// carry; the rest (farmer or seller, price, fees, product) is what the kind itself decides.
struct Traffic {
  int kind;
  int trucks;       // a day at least, plus a random count below moreTrucks
  int moreTrucks;
  int lastDay;      // more on the last day: the one still waiting for its second weighing
  int deduction;    // weight deductions below this, kg; 0: none
  double otherFee;  // ADJ_M
};
const Traffic kTraffic[] = {
    {.kind = 1, .trucks = 8, .moreTrucks = 6, .lastDay = 0, .deduction = 150, .otherFee = 0},
    {.kind = 2, .trucks = 1, .moreTrucks = 3, .lastDay = 0, .deduction = 150, .otherFee = 0},
    {.kind = 3, .trucks = 1, .moreTrucks = 3, .lastDay = 0, .deduction = 150, .otherFee = 0},
    {.kind = 4, .trucks = 0, .moreTrucks = 2, .lastDay = 1, .deduction = 0, .otherFee = 200},
    {.kind = 5, .trucks = 0, .moreTrucks = 2, .lastDay = 1, .deduction = 0, .otherFee = 0},
    {.kind = 6, .trucks = 0, .moreTrucks = 2, .lastDay = 1, .deduction = 0, .otherFee = 0},
};

// The document kind that books its amount to that field of the day records.
const storage::TransactionKind& documentBooking(const char* field) {
  for (const storage::TransactionKind& k : storage::transactionKinds())
    if (!k.weighing && k.posting.amountField && std::strcmp(k.posting.amountField, field) == 0) return k;
  throw std::logic_error(std::string("no document books ") + field);
}

std::string hhmm(int minutes) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return b;
}

}  // namespace

void addDemoData(const std::string& folder, const platform::Clock& clock, std::ostream& log) {
  const InstallationFolders dirs = foldersOf(folder);
  common::SilentOperator quiet;
  platform::SilentSound silent;
  Workstation station(clock, quiet, silent);
  xbase::Workspace& ws = station.ws;
  Tables tables(ws, dirs);
  std::mt19937 rng(20240301);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

  // Code tables.
  const char* const farmerNames[] = {"สมชาย ใจดี", "สมศรี มีนา", "บุญมี ทองคำ", "ประเสริฐ นาดี", "มานะ ขยันดี",
                                     "สุดา ไร่งาม", "วิชัย พืชผล", "อำนาจ ข้าวหอม", "จันทร์ เพ็ญศรี", "ทองใบ นาสวน"};
  xbase::WorkArea& farmer = tables.open("FARMER");
  for (int i = 0; i < 30; ++i) {
    farmer.append();
    char code[16];
    std::snprintf(code, sizeof code, "F%04d", i + 1);
    put(farmer, "CODE", text(code));
    put(farmer, "NAME", text(thai(farmerNames[i % 10])));
    put(farmer, "ADDR1", text(thai("หมู่ ") + std::to_string(1 + i % 9)));
  }
  const char* const merchantNames[] = {"ร้านรุ่งเรืองพืชผล", "หจก. ข้าวทองการค้า", "ร้านเจริญการเกษตร", "บริษัท ไร่ใหญ่ จำกัด",
                                       "ร้านสองพี่น้อง", "ร้านมั่นคงค้าข้าว", "หจก. ศรีสวัสดิ์", "ร้านโชคดีพืชไร่"};
  xbase::WorkArea& company = tables.open("COMPANY");
  std::vector<std::string> merchants;
  for (int i = 0; i < 8; ++i) {
    company.append();
    char code[16];
    std::snprintf(code, sizeof code, "C%03d", i + 1);
    merchants.push_back(std::string(code) + std::string(10 - std::strlen(code), ' '));
    put(company, "CODE", text(code));
    put(company, "NAME", text(thai(merchantNames[i])));
    put(company, "CREDIT", num(i % 3 == 0 ? -1 : 500000 * (1 + i % 3)));
    put(company, "LOCK", text("N"));
    put(company, "PASSWORD", text(users::hashPassword("PW" + std::to_string(1000 + i))));
    // Interest terms: half the merchants on the yard's general terms, the others on terms of
    // their own (stepped, percent a day); some pay a service rate of their own.
    if (i % 2 == 0) {
      put(company, "LEVELC", text("-"));
    } else {
      put(company, "LEVELC", text(i % 4 == 1 ? "S" : "F"));
      const double levels[4] = {100000, 300000, 600000, 1000000};
      for (int l = 0; l < 4; ++l) put(company, ("LEVEL" + std::to_string(l + 1)).c_str(), num(levels[l]));
      for (int r = 0; r < 5; ++r) put(company, ("INT_R" + std::to_string(r + 1)).c_str(), num(0.02 + 0.01 * r));
    }
    put(company, "SERVAR", text(i % 3 == 1 ? "Y" : "N"));
    if (i % 3 == 1) put(company, "SERVICE", num(0.2));
  }
  const struct {
    const char* code;
    const char* name;
    double price;
  } products[] = {{"RICE1", "ข้าวเปลือกหอมมะลิ", 12500}, {"RICE2", "ข้าวเปลือกเจ้า", 9800},
                  {"CORN", "ข้าวโพดเลี้ยงสัตว์", 8200},  {"CASSAVA", "มันสำปะหลัง", 2600}};
  xbase::WorkArea& product = tables.open("PRODUCT");
  for (const auto& p : products) {
    product.append();
    put(product, "CODE", text(p.code));
    put(product, "NAME", text(thai(p.name)));
    put(product, "PRICE", num(p.price));
  }
  xbase::WorkArea& employee = tables.open("EMPLOYEE");
  const struct {
    const char* code;
    const char* name;
    std::string trustee;
  } staff[] = {{"CLERK", "พนักงานชั่ง", "333333111110000000000000000000"},
               {"ACCOUNT", "พนักงานบัญชี", "111111555554000000000000000000"},
               {"VIEWER", "ผู้ตรวจสอบ", "111111111111111110000000000000"}};
  for (const auto& s : staff) {
    const std::string password = randomPassword();
    employee.append();
    put(employee, "CODE", text(s.code));
    put(employee, "NAME", text(thai(s.name)));
    users::setPassword(employee, password);
    put(employee, "TRUSTEE", text(s.trustee));
    log << "demo employee " << s.code << " password " << password << "\n";
  }

  // Three weeks of transactions up to today, booked as the booking rules book them.
  const platform::LocalTime now = clock.now();
  const xbase::JulianDay today = xbase::julianFromYmd(now.year, now.month, now.day);
  const xbase::JulianDay first = today - 20;
  int counters[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // the next number of each kind, by kind number
  std::map<std::pair<xbase::JulianDay, std::string>, std::map<std::string, double>> status;
  std::map<std::string, double> money;  // each merchant's balance so far
  auto book = [&](const accounts::Transaction& t) {
    accounts::Booking b = accounts::bookingOf(t, +1, "24:00", 2, true);
    for (const auto& p : b.postings) {
      status[{b.day, p.code}][p.field] += p.delta;
      if (p.field == "M_IN" || p.field == "M_TRN") money[p.code] += p.delta;
      else if (p.field[0] == 'M') money[p.code] -= p.delta;
    }
  };
  auto ticket = [&](int kind) { return common::zeroPadded(counters[kind]++, 6); };
  // Thai plates as trucks carry them: two letters, a blank and up to four digits ("กข 1234").
  const char* const letters[] = {"ก", "ข", "ค", "ง", "จ", "ฉ", "ช", "ฌ", "ญ", "ฎ", "ฐ", "ฒ", "ณ", "ด", "ต", "ถ", "ท", "น", "บ", "ป"};
  auto plate = [&] {
    return thai(letters[pick(20)]) + thai(letters[pick(20)]) + " " + std::to_string(1 + pick(9999));
  };
  const storage::TransactionKind& deposit = documentBooking("M_IN");
  const storage::TransactionKind& withdrawal = documentBooking("M_OUT");
  const storage::TransactionKind& adjustment = documentBooking("P_ADJ");
  for (xbase::JulianDay day = first; day <= today; ++day) {
    int minute = 7 * 60;
    for (const Traffic& traffic : kTraffic) {
      const storage::TransactionKind& k = *storage::transactionKind(traffic.kind);
      const int count = traffic.trucks + pick(traffic.moreTrucks) + (day == today ? traffic.lastDay : 0);
      xbase::WorkArea& w = tables.open(k.table);
      for (int i = 0; i < count; ++i) {
        minute += 5 + pick(20);
        accounts::Transaction t;
        t.kind = k.number;
        t.company = merchants[static_cast<size_t>(pick(8))];
        if (k.opens("FARMER")) {
          t.farmer = "F" + common::zeroPadded(1 + pick(30), 4);
        } else if (k.posting.sellerFirst) {  // the seller, another merchant
          t.farmer = merchants[static_cast<size_t>(pick(8))];
          if (t.farmer == t.company) t.farmer = merchants[(static_cast<size_t>(pick(7)) + 1) % 8];
        }
        // Loading out: empty in, full out.
        const bool loaded = weighing::family(k.number)->order == weighing::WeightOrder::FirstLighter;
        const double full = 12000 + pick(20000), empty = 6000 + pick(3000);
        t.win = loaded ? empty : full;
        t.wout = loaded ? full : empty;
        t.adjW = traffic.deduction ? pick(traffic.deduction) : 0;
        t.price = k.priced ? products[pick(4)].price : 0;
        t.move = k.posting.charges == storage::Charges::All ? 50 : 0;
        t.scale = k.posting.charges == storage::Charges::None ? 0 : 30;
        t.adjM = traffic.otherFee;
        t.date = day;
        t.time = hhmm(minute + 30 + pick(40));
        // The day's last truck of each kind is still on the yard, waiting for its second weighing.
        const bool waiting = day == today && i == count - 1;
        w.append();
        put(w, "STAT", text(waiting ? "1" : "2"));
        put(w, "TICKET", text(ticket(k.number)));
        put(w, "TRUCK", text(plate()));
        put(w, "COMPANY", text(t.company));
        put(w, "FARMER", text(t.farmer));
        if (k.opens("FARMER")) put(w, "FMNAME", text(thai(farmerNames[pick(10)])));
        put(w, "PRODUCT", text(k.opens("PRODUCT") ? products[pick(4)].code : ""));
        put(w, "DAYIN", Value::date(day));
        put(w, "TMIN", text(hhmm(minute)));
        put(w, "WIN", num(t.win));
        if (!waiting) {
          put(w, "DAYOUT", Value::date(day));
          put(w, "TMOUT", text(t.time));
          put(w, "WOUT", num(t.wout));
          put(w, "ADJ_W", num(t.adjW));
          put(w, "PRICE", num(t.price));
          put(w, "MOVE", num(t.move));
          put(w, "SCALE", num(t.scale));
          put(w, "ADJ_M", num(t.adjM));
          book(t);
        }
        put(w, "STAFF", text("CLERK"));
      }
    }
    // Merchants keep money with the yard for what they buy: one that has bought into a debit
    // brings a deposit that day; one with much left takes some out. Each keeps a
    // balance of its own, some a little in debit (and so pay interest).
    // A stock adjustment (a document on a product) adds or takes a random quantity.
    struct Document {
      const storage::TransactionKind* kind;
      std::string company;
      double amount;
      const char* remark;
    };
    std::vector<Document> documents;
    for (size_t m = 0; m < merchants.size(); ++m) {
      const double balance = money[merchants[m]];
      const double floor = -20000.0 * static_cast<double>(m % 4), keep = 50000.0 + 40000.0 * static_cast<double>(m % 5);
      if (balance < floor)
        documents.push_back({&deposit, merchants[m], std::ceil((keep - balance) / 10000) * 10000, "รับเงินฝาก"});
      else if (balance > 300000)
        documents.push_back({&withdrawal, merchants[m], std::floor((balance - keep) / 10000) * 10000, "ถอนเงินฝาก"});
    }
    for (int i = pick(2); i > 0; --i)
      documents.push_back({&adjustment, merchants[static_cast<size_t>(pick(8))], 0, "ปรับปรุงจำนวน"});
    for (const storage::TransactionKind& k : storage::transactionKinds()) {
      if (k.weighing) continue;
      xbase::WorkArea& d = tables.open(k.table);
      for (const Document& doc : documents) {
        if (doc.kind != &k) continue;
        accounts::Transaction t;
        t.kind = k.number;
        t.company = doc.company;
        t.date = day;
        t.time = hhmm(8 * 60 + pick(9 * 60));
        t.amount = k.opens("PRODUCT") ? (pick(2) ? 1 : -1) * (100 + pick(900)) : doc.amount;
        d.append();
        put(d, "TICKET", text(ticket(k.number)));
        put(d, "COMPANY", text(t.company));
        if (k.opens("PRODUCT")) put(d, "PRODUCT", text(products[pick(4)].code));
        put(d, "DATE", Value::date(day));
        put(d, "TIME", text(t.time));
        put(d, "REMARK1", text(thai(doc.remark)));
        put(d, "AMOUNT", num(t.amount));
        put(d, "STAFF", text("ACCOUNT"));
        book(t);
      }
    }
  }
  // Daily status: the day totals, and the balances brought forward from each merchant's
  // previous day (no service charge or interest yet: the period closing has not run).
  xbase::WorkArea& st = tables.open("STATUS");
  std::map<std::string, std::pair<double, double>> balance;  // money, quantity
  for (const auto& [key, totals] : status) {
    auto& [carried, carriedQuantity] = balance[key.second];
    st.append();
    put(st, "DATE", Value::date(key.first));
    put(st, "CODE", text(key.second));
    put(st, "M_BEG", num(carried));
    put(st, "P_BEG", num(carriedQuantity));
    for (const auto& [field, value] : totals) put(st, field.c_str(), num(value));
    const auto& dayTotals = totals;  // a named reference: lambdas cannot capture structured bindings everywhere
    auto v = [&dayTotals](const char* f) {
      auto it = dayTotals.find(f);
      return it == dayTotals.end() ? 0.0 : it->second;
    };
    carried += v("M_IN") - v("M_OUT") + v("M_TRN") - v("M_BUY") - v("M_MOV") - v("M_SCL") - v("M_OTH");
    carriedQuantity += v("P_IN") + v("P_MOV") + v("P_INC") - v("P_OUT") + v("P_ADJ") + v("P_TRN");
  }
  xbase::WorkArea& consec = tables.open("CONSEC");
  for (const storage::TransactionKind& k : storage::transactionKinds()) {
    consec.goTo(static_cast<uint32_t>(k.counterRecord));
    put(consec, "CODE", text(common::zeroPadded(counters[k.number], 6)));
  }
  tables.finish();

  // The period closing has not run over these days yet.
  shell::Configuration& cfg = station.config;
  std::string problem;
  if (!station.load((std::filesystem::absolute(folder) / "kesto.ini").string(), problem)) throw std::runtime_error(problem);
  cfg.writeKey("Data", "Name", thai("บริษัท ท่าข้าวรุ่งเรืองพืชผล จำกัด"));
  cfg.writeKey("Data", "Address1", thai("99 หมู่ 4 ถนนพหลโยธิน"));
  cfg.writeKey("Data", "Address2", thai("ตำบลบ้านหมี่ อำเภอบ้านหมี่"));
  cfg.writeKey("Data", "Address3", thai("จังหวัดลพบุรี 15110 โทร. 036-471234"));
  cfg.writeKey("Data", "Tax ID", "0165551000123");
  cfg.writeKey("Date", "Active", xbase::dateToText(first));
  cfg.writeKey("Date", "Lock", xbase::dateToText(first));
  log << "demo transactions from " << xbase::dateToText(first) << " to " << xbase::dateToText(today) << "\n";
}

}  // namespace app
