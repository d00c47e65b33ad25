// The site transfer on a head office holding a year (bench_year.h): every merchant's year served
// over an in-memory cable (the server's poll and the client's pull stepped in turn by a fake
// clock) and merged, into an empty client and again into the same one; one merchant's year
// written to a diskette folder and read from it into an empty client. Wall time is the
// benchmark's; the pull and the merge are also counted apart, in wall and processor seconds (the
// latter tell the work where other processes share the machine), with the frames. Memory is
// measured from the moment the server has checked the password (its hash takes memory of its
// own): resident_MB, the resident high-water mark lowered then, counts the pages of the tables
// the process maps as well; heap_MB is the peak of its anonymous memory, heap_start_MB what it
// held at that moment (the head office's year among it); for the diskette, from its writing on.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bench_year.h"
#include "resident_memory.h"
#include "common/globals.h"
#include "storage/catalogue.h"
#include "storage/closing_lock.h"
#include "transfer/disk_create.h"
#include "transfer/disk_pull.h"
#include "transfer/file_pull.h"
#include "transfer/frame_layout.h"
#include "transfer/linked_ports.h"
#include "transfer/request_service.h"
#include "transfer/server_poll.h"
#include "transfer/spool_merge.h"
#include "transfer/table_frames.h"
#include "users/passwords.h"

namespace {

using xbase::Value;

constexpr const char* kEveryMerchant = "HEADOFF";  // the head office's all-merchants code
constexpr const char* kPassword = "SECRET";

// The year as a head office serves it: its all-merchants code, a merchant of that code with a
// transfer password, and the date index of every table a request reads built beforehand.
benchyard::YearYard& headOffice() {
  static benchyard::YearYard y;
  static const bool serving = [] {
    y.station.declareDefaults({"CUSERSER"});
    y.rt.vars().assign("CUSERSER", Value::text(kEveryMerchant));
    const std::string cdrv1 = common::globalText(y.rt, "CDRV1", ".\\");
    if (!y.station.access().OPEN(cdrv1, "COMPANY", "CODE", true, "COMPANY", "COMPANY"))
      throw std::runtime_error("the head office's merchants do not open");
    xbase::WorkArea& a = y.ws.current();
    a.append();
    a.put("CODE", Value::text(kEveryMerchant));
    a.putWhole("PASSWORD", Value::text(users::hashPassword(users::normalizePassword(kPassword))));
    a.close();
    for (int kind = transfer::kFirstKind; kind <= transfer::kLastKind; ++kind) {
      if (!transfer::openByDate(y.station.access(), y.rt, kind, "XFERWARM", y.first))
        throw std::runtime_error("the head office's table of kind " + std::to_string(kind) + " does not open");
      y.ws.current().close();
    }
    return true;
  }();
  (void)serving;
  return y;
}

// A yard that pulls: the tables of the ten frame kinds, empty, beside its closing lock.
class Client : public benchyard::BenchStation {
 public:
  Client() : BenchStation("yardscale-client") {
    for (int kind = transfer::kFirstKind; kind <= transfer::kLastKind; ++kind) {
      const storage::TableDef* def = storage::findTable(transfer::frameLayout(kind)->table);
      xbase::DbfTable::create(dir + "/" + platform::asciiLower(def->name) + ".dbf", def->fields);
    }
    station.open(paths);
    station.declareDefaults({"CDRV1", "CDRV2", "CDRV4"});
    rt.vars().declarePublic("CLASTAC") = Value::date(xbase::julianFromYmd(2026, 1, 1));
  }
  accounts::BookingContext context() { return {rt, station.access(), ui, [](xbase::JulianDay) {}, &lock, {}}; }
  transfer::MergeResult merge(const std::string& spool) {
    accounts::BookingContext c = context();
    return transfer::mergeSpool(c, dir, spool, {});
  }
  std::string spoolPath() const { return dir + "/pull.spl"; }

  storage::ClosingLock lock{dir};
};

// The process's processor time, in seconds: beside the wall time on a machine others share.
double processorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every merchant's year pulled over the cable into the client's spool and merged; the figures go
// to the state's counters. False, with the state told, when either fails.
bool pullAndMerge(benchmark::State& state, benchyard::YearYard& server, Client& client) {
  platform::FakeClock clock{{2026, 1, 5, 9, 0, 0}};
  transfer::test::LinkedEnd serverEnd{clock}, clientEnd{clock};
  serverEnd.join(clientEnd);
  clientEnd.join(serverEnd);
  serverEnd.keepWritten = clientEnd.keepWritten = false;  // a year's frames would be kept twice
  transfer::ServerPoll poll{serverEnd, clock, transfer::RequestService(server.station.access(), server.rt)};
  const transfer::RequestScope scope{kEveryMerchant, true, server.first, server.last};
  transfer::PullSpool spool;
  std::string why;
  if (!spool.create(client.spoolPath(), scope, why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  transfer::FilePull pull(clientEnd, clock, transfer::PullRequest{scope, kPassword, ""}, spool);
  const auto start = std::chrono::steady_clock::now();
  const double startCpu = processorSeconds();
  bool marked = false, reset = false;
  double startMb = 0, heapStartMb = 0;
  std::optional<benchyard::AnonymousPeak> heap;
  pull.FILEPULL();
  while (!pull.finished()) {
    poll.TRANCHK();
    if (!marked && poll.state() == transfer::ServerPoll::State::AwaitingAcknowledgement) {
      marked = true;
      reset = benchyard::resetPeakResident();
      startMb = benchyard::peakResidentMb();
      heapStartMb = benchyard::anonymousResidentMb();
      heap.emplace();
    }
    pull.GETDATA();
    clock.advanceMs(1);
  }
  state.counters["pull_s"] = secondsSince(start);
  state.counters["pull_cpu_s"] = processorSeconds() - startCpu;
  state.counters["frames"] = pull.framesReceived();
  if (!pull.complete()) {
    state.SkipWithError(("the pull did not complete: " + pull.message() + " " + poll.lastFault()).c_str());
    return false;
  }
  const auto merging = std::chrono::steady_clock::now();
  const double mergingCpu = processorSeconds();
  const transfer::MergeResult merged = client.merge(client.spoolPath());
  state.counters["merge_s"] = secondsSince(merging);
  state.counters["merge_cpu_s"] = processorSeconds() - mergingCpu;
  state.counters["resident_MB"] = benchyard::peakResidentMb();
  state.counters["start_MB"] = startMb;
  if (heap) {
    state.counters["heap_MB"] = heap->peakMb();
    state.counters["heap_start_MB"] = heapStartMb;
  }
  if (!reset) state.counters["mark_kept"] = 1;
  state.counters["appended"] = merged.appended;
  if (merged.outcome != transfer::MergeResult::Outcome::Merged) {
    state.SkipWithError(("the merge failed: " + merged.fault).c_str());
    return false;
  }
  return true;
}

void BM_EveryMerchantsYearIntoAnEmptyClient(benchmark::State& state) {
  benchyard::YearYard& server = headOffice();
  for (auto _ : state) {
    state.PauseTiming();
    auto client = std::make_unique<Client>();
    state.ResumeTiming();
    if (!pullAndMerge(state, server, *client)) break;
    state.PauseTiming();
    client.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EveryMerchantsYearIntoAnEmptyClient)->Unit(benchmark::kSecond)->Iterations(1);

// The client holds the year already: every record is found by its key and written again.
void BM_EveryMerchantsYearAgainIntoTheSameClient(benchmark::State& state) {
  benchyard::YearYard& server = headOffice();
  Client client;
  if (!pullAndMerge(state, server, client)) return;
  for (auto _ : state) pullAndMerge(state, server, client);
}
BENCHMARK(BM_EveryMerchantsYearAgainIntoTheSameClient)->Unit(benchmark::kSecond)->Iterations(1);

// One merchant's year written to drive A's folder and read from it into an empty client.
void BM_OneMerchantsYearThroughADiskette(benchmark::State& state) {
  benchyard::YearYard& server = headOffice();
  const std::string code = benchyard::YearYard::merchant(7);
  for (auto _ : state) {
    state.PauseTiming();
    auto client = std::make_unique<Client>();
    platform::PathMap drives;
    drives.drives['A'] = client->dir + "/a";
    std::filesystem::create_directory(drives.drives['A']);
    const bool reset = benchyard::resetPeakResident();
    const double heapStartMb = benchyard::anonymousResidentMb();
    const benchyard::AnonymousPeak heap;
    state.ResumeTiming();
    const transfer::DiskRun written =
        transfer::DISKCREA(server.station.access(), server.rt, drives, code, server.first, server.last);
    if (!written.complete) {
      state.SkipWithError(written.fault.c_str());
      break;
    }
    accounts::BookingContext c = client->context();
    const transfer::DiskRun read = transfer::DISKPULL(c, client->dir, drives, code, client->dir + "/disk.spl");
    if (!read.complete) {
      state.SkipWithError(read.fault.c_str());
      break;
    }
    state.PauseTiming();
    state.counters["records"] = read.records;
    state.counters["heap_MB"] = heap.peakMb();
    state.counters["heap_start_MB"] = heapStartMb;
    state.counters["resident_MB"] = benchyard::peakResidentMb();
    if (!reset) state.counters["mark_kept"] = 1;
    client.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OneMerchantsYearThroughADiskette)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
