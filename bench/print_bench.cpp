// Texts of a report-sized job drawn on a print job and written to a PDF file: the lines of a
// daily list, ten figures and names a line in the three report fonts, right-aligned and centred
// texts measured as the report engine measures them. Peak resident memory is reported beside.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "common/page_surface.h"
#include "ui/print_job.h"
#include "xbase/codepage.h"

namespace {

constexpr int kLinesPerPage = 60;
constexpr int kTextsPerLine = 10;

double peakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void drawReport(common::PageSurface& page, int texts) {
  const common::PageFont fonts[3] = {{"EucrosiaUPC", 8}, {"EucrosiaUPC", 8, 0, true}, {"EucrosiaUPC", 10}};
  const std::string name = xbase::utf8ToCp874("นายสมชาย ใจดี");
  const double lineHeight = page.pageHeight() / (kLinesPerPage + 5);
  int line = 0;
  for (int i = 0; i < texts; ++i) {
    const int column = i % kTextsPerLine;
    if (column == 0 && i > 0 && ++line == kLinesPerPage) {
      page.newPage();
      line = 0;
    }
    const double x = 60 + column * (page.pageWidth() - 120) / kTextsPerLine;
    const common::PageFont& font = fonts[column % 3];
    const std::string text = column == 2 ? name : std::to_string(1000 + i) + ",250.00";
    const common::TextAlign align = column % 2 ? common::TextAlign::Right : common::TextAlign::Left;
    common::textWithinPage(page, x, line * lineHeight, text, font, align);
  }
}

void BM_TextsToPdf(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("print_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string pdf = (folder / "list.pdf").string();
  for (auto _ : state) {
    ui::PrintJob job("  print benchmark", ui::PrintJob::Destination::Pdf, pdf);
    drawReport(job, static_cast<int>(state.range(0)));
    if (!job.finish()) state.SkipWithError(job.errorText().c_str());
  }
  state.counters["texts"] = static_cast<double>(state.range(0));
  state.counters["pdf_kb"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1024.0;
  state.counters["peak_rss_mb"] = peakResidentMb();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TextsToPdf)->Arg(26520)->Arg(265200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same texts in a preview: its pages are drawn (as a long report's are after its last
// record) and the window, once it shows, is closed. Pages: 600 texts each.
void BM_TextsToPreview(benchmark::State& state) {
  int pages = 0;
  for (auto _ : state) {
    ui::PrintJob job("  print benchmark", ui::PrintJob::Destination::Preview, "");
    drawReport(job, static_cast<int>(state.range(0)));
    job.setPageProgress([&pages](int done, int) {
      pages = done;
      return true;
    });
    QTimer::singleShot(0, [] {
      if (QWidget* preview = QApplication::activeModalWidget()) preview->close();
    });
    job.finish();
  }
  state.counters["pages"] = pages;
  state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_TextsToPreview)->Arg(175200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
