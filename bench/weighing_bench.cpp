// Weighing figures on a shared installation holding a year of data: 200,000 weighings of kind 1
// and 500 merchants. A complete save of a second weighing (ticket, day record, audit row, each
// durable), opening a weighing screen's tables, and the plate lookup of a waiting truck.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench_station.h"
#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "storage/sample_yard.h"
#include "weighing/ticket_save.h"
#include "weighing/transaction_tables.h"
#include "xbase/runtime.h"

namespace {

using xbase::Value;

// The installation, made once: the generated year of weighings with its indexes, the merchants,
// the other tables empty, and a workstation over it.
struct Installation : benchyard::BenchStation {
  std::vector<std::string> waitingPlates;
  int nextTruck = 0;

  Installation() : BenchStation("yardscale-weighing") {
    storage::SampleYard sample;
    sample.records = 200000;
    storage::writeSampleWeighings(dir + "/wdata1.dbf", sample);
    storage::buildWeighingIndexes(dir + "/wdata1.dbf");
    for (const char* t : {"COMPANY", "FARMER", "PRODUCT", "EMPLOYEE", "STATUS", "AUDIT", "CONSEC"}) {
      const std::string lower = platform::asciiLower(t);
      xbase::DbfTable::create(dir + "/" + lower + ".dbf", storage::findTable(t)->fields);
    }
    {
      xbase::WorkArea& a = ws.area(1);
      a.use(dir + "/company.dbf", xbase::OpenMode::Exclusive);
      for (int i = 0; i < 500; ++i) {
        a.append();
        a.put("CODE", Value::text("M" + std::to_string(1000 + i)));
        a.put("CREDIT", Value::number(-1));
      }
      a.close();
      a.use(dir + "/consec.dbf", xbase::OpenMode::Exclusive);
      for (int i = 0; i < 9; ++i) {
        a.append();
        a.put("CODE", Value::text("500000"));
      }
      a.close();
    }
    station.open(paths);
    station.declareDefaults(app::kBookingGlobals);
    // Amounts rounded strictly, the audit trail kept, a clerk with every right.
    for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
             {"CDECCOR", Value::text("N")}, {"CAUDITR", Value::text("Y")}, {"CUSER", Value::text("CLERK")},
             {"CTRUSTEE", Value::text(std::string(30, '6'))}, {"CLASTAC", Value::date(xbase::julianFromYmd(2018, 1, 1))}})
      rt.vars().assign(name, value);
    common::registerProgramFunctions(rt, station.services());
    weighing::openTransactionTables(rt, station.access(), 1);
  }
  // A first weighing saved the way the screen saves it; its plate.
  std::string newWaitingTruck() {
    const std::string plate = "BENCH " + std::to_string(nextTruck++);
    screen(plate, 1);
    weighing::SaveContext c{rt, station.access(), ui, station.numbers(), station.booking()};
    weighing::saveTicket(c, 1, 1);
    return plate;
  }
  void screen(const std::string& plate, int step) {
    for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
             {"CSTEP", Value::number(step)}, {"CTRUCK", Value::text(plate)}, {"CCOMPANY", Value::text("M1042")},
             {"CFARMER", Value::text("F01")}, {"CFMNAME", Value::text("")}, {"CPRODUCT", Value::text("CORN")},
             {"CREMARK1", Value::text("")}, {"CREMARK2", Value::text("")}, {"CREMARK3", Value::text("")},
             {"CDAYIN", Value::date(xbase::julianFromYmd(2019, 1, 5))}, {"CTMIN", Value::text("08:00")},
             {"CWIN", Value::number(15000)}, {"CDAYOUT", Value::date(xbase::julianFromYmd(2019, 1, 5))},
             {"CTMOUT", Value::text("09:00")}, {"CWOUT", Value::number(step == 2 ? 5200 : 0)},
             {"CADJ_W", Value::number(300)}, {"CPRICE", Value::number(step == 2 ? 4600 : 4500)},
             {"CADJ_M", Value::number(0)}, {"CMOVE", Value::number(50)}, {"CSCALE", Value::number(30)},
             {"CTICKET", Value::text("")}, {"CMONEY", Value::number(0)}, {"CAMOUNT", Value::number(0)}})
      rt.vars().assign(name, value);
  }
};

Installation& installation() {
  static Installation i;
  return i;
}

void BM_SaveSecondWeighing(benchmark::State& state) {
  Installation& y = installation();
  weighing::SaveContext c{y.rt, y.station.access(), y.ui, y.station.numbers(), y.station.booking()};
  for (auto _ : state) {
    state.PauseTiming();
    const std::string plate = y.newWaitingTruck();
    const auto ticket = weighing::findWaiting(y.rt, plate);
    y.screen(plate, 2);
    y.rt.vars().assign("CTICKET", y.ws.find("WDATA")->get("TICKET"));
    state.ResumeTiming();
    if (!ticket || weighing::saveTicket(c, 1, 2, *ticket) != weighing::SaveResult::Saved)
      state.SkipWithError("the save was refused");
  }
}
BENCHMARK(BM_SaveSecondWeighing)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_OpenWeighingScreenTables(benchmark::State& state) {
  Installation& y = installation();
  for (auto _ : state)
    if (!weighing::openTransactionTables(y.rt, y.station.access(), 1)) state.SkipWithError("the tables did not open");
}
BENCHMARK(BM_OpenWeighingScreenTables)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlateLookupOfAWaitingTruck(benchmark::State& state) {
  Installation& y = installation();
  if (y.waitingPlates.empty())
    for (int i = 0; i < 20; ++i) y.waitingPlates.push_back(y.newWaitingTruck());
  size_t i = 0;
  for (auto _ : state) {
    if (!weighing::findWaiting(y.rt, y.waitingPlates[i++ % y.waitingPlates.size()]))
      state.SkipWithError("the truck was not found");
  }
}
BENCHMARK(BM_PlateLookupOfAWaitingTruck)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The screen's position text on the last ticket (the screen opens there): every entry before it
// in the order is counted.
void BM_PositionOfTheLastTicket(benchmark::State& state) {
  Installation& y = installation();
  xbase::WorkArea& w = *y.ws.find("WDATA");
  w.goBottom();
  for (auto _ : state)
    if (w.keyPosition() == 0) state.SkipWithError("no position");
}
BENCHMARK(BM_PositionOfTheLastTicket)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
