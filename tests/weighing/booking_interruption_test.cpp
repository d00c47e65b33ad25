// The second weighing of a transfer sale writes the ticket, then books the seller and then the
// buyer. A station killed after the ticket or between the two postings leaves the sale booked for
// neither merchant or for one; the next closing, from the Active date the station left, must
// bring both day records to what an uninterrupted save and closing give.
#include <gtest/gtest.h>

#include <map>

#include "accounts/period_closing.h"
#include "platform/fault_hook.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "support/station.h"
#include "support/transfer_sale.h"

namespace {

using namespace xbase;
using testsupport::Station;

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }

// Ends the process (exit 9) at the first write after `file` was written and that write reached
// the disk.
class KillAfter : public platform::FaultHook {
 public:
  explicit KillAfter(std::string file) : file_(std::move(file)) {}
  platform::IoFault check(platform::IoOp op, const std::string& path) override {
    if (op != platform::IoOp::Write) return platform::IoFault::None;
    if (synced_) ::_exit(9);
    written_ = written_ || isFile(path);
    return platform::IoFault::None;
  }
  void synced(platform::SyncScope scope, const std::string& path, uint64_t) override {
    synced_ = synced_ || (written_ && (scope == platform::SyncScope::Filesystem || isFile(path)));
  }

 private:
  bool isFile(const std::string& path) const {
    return path.size() > file_.size() && path.compare(path.size() - file_.size() - 1, std::string::npos, "/" + file_) == 0;
  }
  std::string file_;
  bool written_ = false, synced_ = false;
};

// A yard whose accounts are closed up to `active`: the buyer M02 and the seller M03 (no credit
// limits), their day records of 2 and 3 March, and a transfer sale waiting for its second weight.
void prepare(const testsupport::TempDir& dir) {
  for (const char* t : {"COMPANY", "STATUS", "AUDIT", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6",
                        "MONEY1", "MONEY2", "STOCK"})
    DbfTable::create(dir.file(platform::asciiLower(t) + ".dbf"), storage::findTable(t)->fields);
  testsupport::addSaleMerchants(dir, {march(2), march(3)});
  testsupport::addWaitingSale(dir, "000007", "T 1", march(2));
}

// A station of the yard whose Active date says where the next closing starts; it writes Active
// to active.txt durably, as the configuration is written.
struct Yard : Station {
  Yard(const testsupport::TempDir& dir, JulianDay active) : Station(dir), folder(dir.path()) {
    *rt.vars().find("CLASTAC") = Value::date(active);
    station.declareDefaults(app::kClosingGlobals);
    rt.vars().assign("CLEVELC", Value::text("F"));  // interest at one rate
    booking.writeActive = [this](JulianDay d) { writeActive(d); };
  }
  bool writeActive(JulianDay d) {
    int error = 0;
    return platform::writeFileAtomically(folder + "/active.txt", dtos(d), error);
  }
  // The second weighing of the sale, weighed out on `day`.
  weighing::SaveResult weighOut(int day) {
    if (!open("WDATA3")) return weighing::SaveResult::Refused;
    return testsupport::weighOutSale(*this, 1, "000007", "T 1", march(2), march(day));
  }
  // The next closing, as the program runs it: from the Active date left on disk (the one the
  // station started with when none was written) to 3 March.
  bool closeFromActive() {
    const std::string written = testsupport::readFile(folder + "/active.txt");
    const JulianDay first = written.empty() ? rt.vars().find("CLASTAC")->asDate() : julianFromDtos(written);
    storage::ClosingLock lock(folder);
    accounts::ClosingContext c{rt, access, ui, lock, [this](JulianDay d) { return writeActive(d); }, {}, {},
                               "ADMIN", "yard"};
    const accounts::ClosingResult r = accounts::CALCLOOP(c, first, march(3));
    if (!r.done) ADD_FAILURE() << r.problem << " " << (ui.said.empty() ? "" : ui.said.back().text);
    return r.done;
  }
  std::string folder;
};

// The day records, by day and merchant: the totals of the sale and the balances carried.
std::map<std::string, std::vector<double>> dayRecords(const std::string& folder) {
  Workspace ws;
  WorkArea& s = ws.area(1);
  s.use(folder + "/status.dbf", OpenMode::Shared);
  std::map<std::string, std::vector<double>> out;
  for (uint32_t r = 1; r <= s.recCount(); ++r) {
    s.goTo(r);
    std::vector<double>& row = out[dtos(s.get("DATE").asDate()) + s.get("CODE").asText()];
    for (const char* field : {"M_BEG", "P_BEG", "M_TRN", "P_TRN", "Q_W3", "M_SCL"}) row.push_back(s.get(field).asNumber());
  }
  return out;
}

TEST(BookingInterruption, AKilledSaleIsMadeGoodByTheNextClosing) {
  struct Case {
    const char* name;
    int day;                 // of the weigh-out; the accounts are closed up to 3 March
    const char* killAfter;   // the file whose synced write the kill follows
    double sellerLeft;       // the seller's M_TRN the kill leaves (the buyer's is 0)
  } cases[] = {
      {"between the ticket and the seller, on the day the next closing starts", 3, "wdata3.dbf", 0},
      {"between the ticket and the seller, on a day closed already", 2, "wdata3.dbf", 0},
      {"between the seller and the buyer, on the day the next closing starts", 3, "status.dbf", 50000},
      {"between the seller and the buyer, on a day closed already", 2, "status.dbf", 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir reference, run;
    prepare(reference);
    prepare(run);
    {
      Yard whole(reference, march(3));
      ASSERT_EQ(whole.weighOut(c.day), weighing::SaveResult::Saved);
      ASSERT_TRUE(whole.closeFromActive());
    }
    const int status = testsupport::runChild([&] {
      Yard killed(run, march(3));
      KillAfter hook(c.killAfter);
      platform::ScopedFaultHook installed(hook);
      killed.weighOut(c.day);
      return 0;
    });
    ASSERT_EQ(status, 9) << "the save was not stopped";
    std::string seller = dtos(march(c.day)) + "M03", buyer = dtos(march(c.day)) + "M02";
    seller.resize(18, ' ');
    buyer.resize(18, ' ');
    const auto left = dayRecords(run.path());
    EXPECT_EQ(left.at(seller)[2], c.sellerLeft);
    EXPECT_EQ(left.at(buyer)[2], 0);
    Yard next(run, march(3));
    ASSERT_TRUE(next.closeFromActive());
    const auto expected = dayRecords(reference.path());
    EXPECT_EQ(dayRecords(run.path()), expected);
    // Both merchants carry the sale: 10,000 kg at 5,000 baht per 1,000 kg.
    ASSERT_TRUE(expected.count(seller) && expected.count(buyer));
    EXPECT_EQ(expected.at(seller)[2], 50000);
    EXPECT_EQ(expected.at(buyer)[2], -50000);
  }
}

}  // namespace
