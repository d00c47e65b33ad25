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
  int counters[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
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
  for (xbase::JulianDay day = first; day <= today; ++day) {
    int minute = 7 * 60;
    for (int kind = 1; kind <= 6; ++kind) {
      const int count = kind == 1 ? 8 + pick(6) : (kind <= 3 ? 1 + pick(3) : pick(2) + (day == today ? 1 : 0));
      xbase::WorkArea& w = tables.open(storage::transactionTable(kind));
      for (int i = 0; i < count; ++i) {
        minute += 5 + pick(20);
        accounts::Transaction t;
        t.kind = kind;
        t.company = merchants[static_cast<size_t>(pick(8))];
        t.farmer = kind == 1 ? "F" + common::zeroPadded(1 + pick(30), 4) : (kind == 3 ? merchants[static_cast<size_t>(pick(8))] : "");
        if (kind == 3 && t.farmer == t.company) t.farmer = merchants[(static_cast<size_t>(pick(7)) + 1) % 8];
        const bool loaded = kind == 2;  // loading out: empty in, full out
        const double full = 12000 + pick(20000), empty = 6000 + pick(3000);
        t.win = loaded ? empty : full;
        t.wout = loaded ? full : empty;
        t.adjW = kind <= 3 ? pick(150) : 0;
        t.price = kind == 1 || kind == 3 ? products[pick(4)].price : 0;
        t.move = kind == 6 || kind == 1 ? 0 : 50;
        t.scale = kind == 1 ? 0 : 30;
        t.adjM = kind == 4 ? 200 : 0;
        t.date = day;
        t.time = hhmm(minute + 30 + pick(40));
        // The day's last truck of each kind is still on the yard, waiting for its second weighing.
        const bool waiting = day == today && i == count - 1;
        w.append();
        put(w, "STAT", text(waiting ? "1" : "2"));
        put(w, "TICKET", text(ticket(kind)));
        put(w, "TRUCK", text(plate()));
        put(w, "COMPANY", text(t.company));
        put(w, "FARMER", text(t.farmer));
        if (kind == 1) put(w, "FMNAME", text(thai(farmerNames[pick(10)])));
        put(w, "PRODUCT", text(kind == 6 ? "" : products[pick(4)].code));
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
    struct Document {
      int kind;
      std::string company;
      double amount;
    };
    std::vector<Document> documents;
    for (size_t m = 0; m < merchants.size(); ++m) {
      const double balance = money[merchants[m]];
      const double floor = -20000.0 * static_cast<double>(m % 4), keep = 50000.0 + 40000.0 * static_cast<double>(m % 5);
      if (balance < floor) documents.push_back({7, merchants[m], std::ceil((keep - balance) / 10000) * 10000});
      else if (balance > 300000) documents.push_back({8, merchants[m], std::floor((balance - keep) / 10000) * 10000});
    }
    for (int i = pick(2); i > 0; --i) documents.push_back({9, merchants[static_cast<size_t>(pick(8))], 0});
    for (int kind = 7; kind <= 9; ++kind) {
      xbase::WorkArea& d = tables.open(storage::transactionTable(kind));
      for (const Document& doc : documents) {
        if (doc.kind != kind) continue;
        accounts::Transaction t;
        t.kind = kind;
        t.company = doc.company;
        t.date = day;
        t.time = hhmm(8 * 60 + pick(9 * 60));
        t.amount = kind == 9 ? (pick(2) ? 1 : -1) * (100 + pick(900)) : doc.amount;
        d.append();
        put(d, "TICKET", text(ticket(kind)));
        put(d, "COMPANY", text(t.company));
        if (kind == 9) put(d, "PRODUCT", text(products[pick(4)].code));
        put(d, "DATE", Value::date(day));
        put(d, "TIME", text(t.time));
        put(d, "REMARK1", text(kind == 7 ? thai("รับเงินฝาก") : (kind == 8 ? thai("ถอนเงินฝาก") : thai("ปรับปรุงจำนวน"))));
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
    auto& [money, qty] = balance[key.second];
    st.append();
    put(st, "DATE", Value::date(key.first));
    put(st, "CODE", text(key.second));
    put(st, "M_BEG", num(money));
    put(st, "P_BEG", num(qty));
    for (const auto& [field, value] : totals) put(st, field.c_str(), num(value));
    const auto& dayTotals = totals;  // a named reference: lambdas cannot capture structured bindings everywhere
    auto v = [&dayTotals](const char* f) {
      auto it = dayTotals.find(f);
      return it == dayTotals.end() ? 0.0 : it->second;
    };
    money += v("M_IN") - v("M_OUT") + v("M_TRN") - v("M_BUY") - v("M_MOV") - v("M_SCL") - v("M_OTH");
    qty += v("P_IN") + v("P_MOV") + v("P_INC") - v("P_OUT") + v("P_ADJ") + v("P_TRN");
  }
  xbase::WorkArea& consec = tables.open("CONSEC");
  for (int n = 1; n <= 9; ++n) {
    consec.goTo(static_cast<uint32_t>(n));
    put(consec, "CODE", text(common::zeroPadded(counters[n], 6)));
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
