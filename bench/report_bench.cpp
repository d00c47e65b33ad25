// The shipped buy-in daily list over a yard holding a year (bench_year.h, default shape: 500
// merchants, 200,000 buy-ins): all merchants, the whole year, the table opened shared and ordered
// by the run's private index built for it. Printed onto a surface that only counts what is drawn
// (the engine's own cost), to a PDF file through a print job, and beside them the year's merchant
// statement build. Wall time is the benchmark's; the peak resident memory since the benchmark
// began (getrusage's ru_maxrss, the high-water mark reset first where the system allows) and
// what the run drew are counters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

#include "app/installation.h"
#include "bench_year.h"
#include "common/page_surface.h"
#include "reports/report_run.h"
#include "reports/statement_build.h"
#include "resident_memory.h"
#include "ui/print_job.h"

namespace {

namespace fs = std::filesystem;
using benchyard::peakResidentMb;
using benchyard::resetPeakResident;

class CountingSurface : public common::PageSurface {
 public:
  int dpi() const override { return 300; }
  double pageWidth() const override { return 2480; }
  double pageHeight() const override { return 3508; }
  void text(double, double, const std::string&, const common::PageFont&, common::TextAlign) override { ++texts; }
  // Every byte as wide as half the font's height.
  double textWidth(const std::string& t, const common::PageFont& f) const override {
    return static_cast<double>(t.size()) * f.height / 2 * dpi() / 72.0;
  }
  void line(double, double, double, double, const common::PagePen&) override { ++lines; }
  bool picture(double, double, double, double, const std::string&) override { return true; }
  void newPage() override { ++pages; }

  long texts = 0, lines = 0, pages = 1;
};

// The year, with the report globals of a configuration and the shipped definitions of the buy-in
// daily list and the merchant statement in its tables folder.
benchyard::YearYard& yard() {
  static benchyard::YearYard y;
  static const bool installed = [] {
    y.station.declareDefaults(app::kReportGlobals);
    y.station.registerRoutines();
    y.rt.vars().assign("CDRV4", xbase::Value::text(".\\"));
    const std::string data = app::installationDataFolder();
    if (data.empty()) throw std::runtime_error("the installation data folder was not found");
    for (const char* file : {"trn201.txt", "sta1.txt"})
      fs::copy_file(fs::path(data) / "reports" / file, fs::path(y.dir) / file, fs::copy_options::overwrite_existing);
    return true;
  }();
  (void)installed;
  return y;
}

reports::RunResult printDailyList(benchyard::YearYard& y, common::PageSurface& page) {
  reports::ReportRun run(y.rt, y.station.access(), y.ui);
  if (!run.prepare("TRN201", "BUY-IN DAILY LIST")) return {};
  reports::ReportRange range = run.form().defaults;  // the first and the last merchant
  range.fromDay = y.first;
  range.toDay = y.last;
  return run.REPCREA(range, page);
}

void reportRun(benchmark::State& state, const reports::RunResult& r) {
  if (r.outcome != reports::RunOutcome::Printed) state.SkipWithError("the daily list printed nothing");
  state.counters["pages"] = r.pages;
  state.counters["details"] = static_cast<double>(r.details);
}

void BM_DailyListOfTheYearCounted(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  const double before = peakResidentMb();
  const bool reset = resetPeakResident();
  CountingSurface page;
  for (auto _ : state) {
    page = {};
    reportRun(state, printDailyList(y, page));
  }
  state.counters["texts"] = static_cast<double>(page.texts);
  state.counters["lines"] = static_cast<double>(page.lines);
  state.counters["peak_rss_mb"] = reset ? peakResidentMb() : before;
}
BENCHMARK(BM_DailyListOfTheYearCounted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DailyListOfTheYearToPdf(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  const double before = peakResidentMb();
  const bool reset = resetPeakResident();
  const std::string pdf = y.dir + "/trn201.pdf";
  for (auto _ : state) {
    ui::PrintJob job("BUY-IN DAILY LIST", ui::PrintJob::Destination::Pdf, pdf);
    reportRun(state, printDailyList(y, job));
    if (!job.finish()) state.SkipWithError(job.errorText().c_str());
  }
  state.counters["pdf_mb"] = static_cast<double>(fs::file_size(pdf)) / (1024.0 * 1024.0);
  state.counters["peak_rss_mb"] = reset ? peakResidentMb() : before;
  fs::remove(pdf);
}
BENCHMARK(BM_DailyListOfTheYearToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StatementBuildOfTheYear(benchmark::State& state) {
  benchyard::YearYard& y = yard();
  const double before = peakResidentMb();
  const bool reset = resetPeakResident();
  const reports::StatementRange range{benchyard::YearYard::merchant(0),
                                      benchyard::YearYard::merchant(y.shape.merchants - 1), y.first, y.last,
                                      "CODE+DTOS(DATE)+TIME+STAT"};
  for (auto _ : state) {
    const reports::StatementResult r = reports::buildStatement(y.rt, y.station.access(), range, "ADMIN", y.ui);
    if (!r.built()) state.SkipWithError("the statement build failed");
    state.counters["lines"] = static_cast<double>(r.lines);
    y.ws.closeAll();
  }
  state.counters["peak_rss_mb"] = reset ? peakResidentMb() : before;
}
BENCHMARK(BM_StatementBuildOfTheYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
