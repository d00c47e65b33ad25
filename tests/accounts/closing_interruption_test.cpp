// A closing stopped at its k-th write, for every k from its first write to its last, and
// completed by the next closing of a station whose Active date is later already: the day records
// and Active end as one uninterrupted run leaves them, and the day records' index verifies. Three
// times: the process simply stops (what it wrote stays), the power goes (every write since its
// file's last sync is lost), and the disk fills up during the run's index changes (every write
// from then on fails).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "accounts/period_closing.h"
#include "app/workstation.h"
#include "common/program_functions.h"
#include "platform/fault_hook.h"
#include "platform/file.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/scripted_operator.h"
#include "support/stop_at.h"
#include "support/test_support.h"

namespace {

using namespace xbase;
namespace fs = std::filesystem;

JulianDay march(int d) { return julianFromYmd(2024, 3, d); }

// One station over the folder: the configuration's defaults for the booking and the closing,
// amounts rounded strictly, user ADMIN and a given Active date.
struct Station {
  static platform::PathMap folderOf(const std::string& folder) {
    platform::PathMap p;
    p.workDir = folder;
    return p;
  }
  Station(const std::string& folder, JulianDay active) : folder(folder), paths(folderOf(folder)) {
    station.declareDefaults(app::kBookingGlobals);
    station.declareDefaults(app::kClosingGlobals);
    rt.vars().assign("CDECCOR", Value::text("N"));
    rt.vars().assign("CUSER", Value::text("ADMIN"));
    rt.vars().assign("CLASTAC", Value::date(active));
    common::registerProgramFunctions(rt, services);
  }
  accounts::ClosingResult close(JulianDay first, JulianDay last) {
    storage::ClosingLock lock(folder);
    accounts::ClosingContext c{rt, access, ui, lock,
                               [this](JulianDay d) {
                                 int error = 0;
                                 return platform::writeFileAtomically(folder + "/active.txt", dtos(d), error);
                               },
                               {}, {}, "ADMIN", "yard"};
    return accounts::CALCLOOP(c, first, last);
  }
  std::string folder;
  platform::SystemClock clock;
  platform::PathMap paths;
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  app::Workstation station{clock, ui, sound, paths};
  Runtime& rt = station.rt;
  common::ProgramServices& services = station.services();
  storage::TableAccess& access = station.access();
};

void append(const std::string& folder, const char* table, std::vector<std::pair<const char*, Value>> fields) {
  Workspace ws;
  WorkArea& a = ws.area(1);
  a.use(folder + "/" + platform::asciiLower(table) + ".dbf", OpenMode::Exclusive);
  a.append();
  for (const auto& [name, value] : fields) a.put(name, value);
}

// Three days of a small yard: an opening debit, buy-ins, a deposit, a transfer sale, a stock
// adjustment, after three weeks of February whose day records fill two pages of the STATUS index
// (34 keys a page), the last nearly full, so that the run's appends split it. The indexes are built
// by a first closing of the day before, so the run under test appends into indexed tables as the
// program does.
constexpr int kHistoryRecords = 64;

void prepare(const std::string& folder) {
  for (const char* t : {"COMPANY", "STATUS", "WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6", "MONEY1",
                        "MONEY2", "STOCK"})
    DbfTable::create(folder + "/" + platform::asciiLower(t) + ".dbf", storage::findTable(t)->fields);
  for (const char* code : {"M01", "M02", "M03"})
    append(folder, "COMPANY", {{"CODE", Value::text(code)}, {"LEVELC", Value::text("-")}});
  append(folder, "STATUS", {{"DATE", Value::date(march(1))}, {"CODE", Value::text("M01")},
                            {"M_BEG", Value::number(-20000, 12, 2)}, {"P_BEG", Value::number(500, 12, 2)}});
  {
    Workspace ws;
    WorkArea& s = ws.area(1);
    s.use(folder + "/status.dbf", OpenMode::Exclusive);
    const char* codes[] = {"M01", "M02", "M03"};
    for (int i = 0; i < kHistoryRecords; ++i) {
      s.append();
      s.put("DATE", Value::date(julianFromYmd(2024, 2, 1 + i / 3)));
      s.put("CODE", Value::text(codes[i % 3]));
    }
  }
  auto weighing = [&](int kind, const char* code, const char* farmer, int day, double win, double wout, double price) {
    append(folder, ("WDATA" + std::to_string(kind)).c_str(),
           {{"STAT", Value::text("2")}, {"TICKET", Value::text("000001")}, {"COMPANY", Value::text(code)},
            {"FARMER", Value::text(farmer)}, {"DAYIN", Value::date(march(day))}, {"TMIN", Value::text("08:00")},
            {"WIN", Value::number(win)}, {"DAYOUT", Value::date(march(day))}, {"TMOUT", Value::text("10:00")},
            {"WOUT", Value::number(wout)}, {"PRICE", Value::number(price)}, {"SCALE", Value::number(30)}});
  };
  weighing(1, "M01", "F01", 1, 15000, 5200, 4500);
  weighing(1, "M02", "F02", 2, 12000, 2000, 9800);
  weighing(3, "M02", "M03", 3, 20000, 10000, 5000);
  weighing(2, "M01", "", 2, 8000, 20000, 0);
  append(folder, "MONEY1", {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M01")},
                            {"DATE", Value::date(march(2))}, {"TIME", Value::text("09:00")},
                            {"AMOUNT", Value::number(30000)}});
  append(folder, "STOCK", {{"TICKET", Value::text("000001")}, {"COMPANY", Value::text("M03")},
                           {"DATE", Value::date(march(3))}, {"TIME", Value::text("09:00")},
                           {"AMOUNT", Value::number(-250)}});
  Station warmUp(folder, march(1));
  const accounts::ClosingResult warm = warmUp.close(march(1), march(1));  // builds every index
  ASSERT_TRUE(warm.done) << warm.problem << " " << (warmUp.ui.said.empty() ? "" : warmUp.ui.said.back().text);
}

// Every day record, by key, with its mark and all its fields, and the Active written. A blank
// marked record (an append stopped before it was filled) is no day record.
std::string outcome(const std::string& folder) {
  Workspace ws;
  WorkArea& s = ws.area(1);
  s.use(folder + "/status.dbf", OpenMode::Shared);
  std::multimap<std::string, std::string> rows;
  for (uint32_t r = 1; r <= s.recCount(); ++r) {
    s.goTo(r);
    if (s.deleted() && s.get("DATE").asDate() == kEmptyDate) continue;
    std::string row = s.deleted() ? "*" : " ";
    for (size_t i = 0; i < s.table().fields().size(); ++i) row += s.table().raw(static_cast<int>(i));
    rows.insert({dtos(s.get("DATE").asDate()) + s.get("CODE").asText(), row});
  }
  std::string out;
  for (const auto& [key, row] : rows) out += row + "\n";
  const std::string active = folder + "/active.txt";
  return out + (platform::isFile(active) ? testsupport::readFile(active) : std::string("no Active"));
}

// What verifying the day records' index against the table finds (nothing when it is sound: one
// key per record, each the key of its record, in order).
std::vector<std::string> indexFaults(const std::string& folder) {
  Workspace ws;
  WorkArea& s = ws.area(1);
  s.use(folder + "/status.dbf", OpenMode::Shared);
  s.openIndex(folder + "/status.ntx", testsupport::concatKey({"DATE", "CODE"}));
  const int date = s.fieldIndex("DATE"), code = s.fieldIndex("CODE");
  return s.index(1).verify(s.recCount(), [&](uint32_t r, char* out) {
    s.goTo(r);
    const std::string key = std::string(s.table().raw(date)) + std::string(s.table().raw(code));
    std::memcpy(out, key.data(), key.size());
  });
}

void copyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::copy(from, to);
}

// The disk fills up at the k-th write of the day records' index, in the middle of the run's
// index changes: that write and every later one of any file fail with ENOSPC.
class DiskFullAt : public platform::FaultHook {
 public:
  explicit DiskFullAt(uint64_t k) : k_(k) {}
  platform::IoFault check(platform::IoOp op, const std::string& path) override {
    if (op != platform::IoOp::Write) return platform::IoFault::None;
    if (path.ends_with("/status.ntx") && ++indexWrites_ == k_) full_ = true;
    return full_ ? platform::IoFault::NoSpace : platform::IoFault::None;
  }
  bool full() const { return full_; }

 private:
  uint64_t k_, indexWrites_ = 0;
  bool full_ = false;
};

enum class Cut { Stop, PowerCut, DiskFull };

// The closing of 01/03-03/03 cut at its k-th write (for a full disk: of the index), in a child
// process: 0 when k lies past the run's last write, 9 when it was cut.
int cutRun(const std::string& folder, uint64_t k, Cut cut) {
  return testsupport::runChild([&] {
    if (cut == Cut::DiskFull) {
      DiskFullAt hook(k);
      platform::ScopedFaultHook installed(hook);
      bool done = false;
      try {
        Station station(folder, march(1));
        done = station.close(march(1), march(3)).done;
      } catch (const std::exception&) {
        // The write error reaches the caller: the run stops there, as the program's does.
      }
      return hook.full() ? 9 : done ? 0 : 1;
    }
    testsupport::StopAt hook(folder, k, cut == Cut::PowerCut);
    platform::ScopedFaultHook installed(hook);
    Station station(folder, march(1));
    return station.close(march(1), march(3)).done ? 0 : 1;
  });
}

void interruptEverywhere(Cut cut) {
  testsupport::TempDir dir;
  const std::string start = dir.file("start"), reference = dir.file("reference"), run = dir.file("run");
  fs::create_directory(start);
  prepare(start);
  copyFolder(start, reference);
  {
    Station once(reference, march(1));
    ASSERT_TRUE(once.close(march(1), march(3)).done);
  }
  const std::string expected = outcome(reference);
  // The run splits a page of the index: its root (two bytes of keys at the page the header's
  // bytes 4-7 name) gains a key.
  auto rootKeys = [](const std::string& index) {
    const std::string bytes = testsupport::readFile(index);
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(i))); };
    const size_t root = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
    return at(root) | at(root + 1) << 8;
  };
  ASSERT_EQ(rootKeys(start + "/status.ntx"), 1u);
  ASSERT_EQ(rootKeys(reference + "/status.ntx"), 2u);
  const char* how = cut == Cut::Stop ? "stopped" : cut == Cut::PowerCut ? "power cut" : "disk full";
  int interrupted = 0;
  for (uint64_t k = 1; k < 100000; ++k) {
    copyFolder(start, run);
    const int status = cutRun(run, k, cut);
    if (status == 0) break;  // k lies past the run's last write
    ASSERT_EQ(status, 9) << how << " at write " << k;
    ++interrupted;
    // A station that believes the period closed already closes only its last day: the record of
    // the interrupted run widens it. (A run stopped before it recorded itself changed nothing: the
    // next one starts where Active says.)
    storage::ClosingLock lock(run);
    const std::optional<storage::ClosingRecord> left = lock.read();
    const JulianDay from = left && left->state == "running" ? march(3) : march(1);
    Station next(run, from);
    const accounts::ClosingResult r = next.close(from, march(3));
    ASSERT_TRUE(r.done) << how << " at write " << k << ": " << r.problem;
    EXPECT_EQ(outcome(run), expected) << how << " at write " << k;
    EXPECT_EQ(indexFaults(run), std::vector<std::string>()) << how << " at write " << k;
  }
  EXPECT_GT(interrupted, 10);
}

TEST(ClosingInterruption, AStoppedRunIsCompletedByTheNext) { interruptEverywhere(Cut::Stop); }
TEST(ClosingInterruption, APowerCutRunIsCompletedByTheNext) { interruptEverywhere(Cut::PowerCut); }
TEST(ClosingInterruption, ARunStoppedByAFullDiskIsCompletedByTheNext) { interruptEverywhere(Cut::DiskFull); }

}  // namespace
