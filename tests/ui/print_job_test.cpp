// Print jobs straight to a PDF file: pages written as they end, marked to read as drawn, and
// the file in place only when complete.
#include "ui/print_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/thai_text.h"
#include "platform/fault_hook.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

const common::PageFont kFont{"EucrosiaUPC", 12};

std::string lineText(int page, int line) {
  return common::thai("น้ำหนักสุทธิ ") + std::to_string(page) + "-" + std::to_string(line);
}

// What the files of the folder hold together.
uintmax_t bytesIn(const std::string& folder) {
  uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
  return bytes;
}

size_t filesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

void drawPage(ui::PrintJob& job, int page) {
  for (int line = 0; line < 40; ++line) job.text(100, 100 + line * 60, lineText(page, line), kFont, common::TextAlign::Left);
}

// Each page goes out beside the file's name when the next begins, not at the end of the job; the
// file appears whole at the end, every page's Thai text reading back as drawn.
TEST(PrintJobPdf, PagesAreWrittenAsTheyEnd) {
  testsupport::TempDir dir;
  const std::string pdf = dir.file("list.pdf");
  ui::PrintJob job("list", ui::PrintJob::Destination::Pdf, pdf);
  std::vector<uintmax_t> written;
  for (int page = 1; page <= 4; ++page) {
    if (page > 1) job.newPage();
    drawPage(job, page);
    written.push_back(bytesIn(dir.path()));
  }
  for (size_t p = 1; p < written.size(); ++p) EXPECT_GT(written[p], written[p - 1]) << "after page " << p;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  ASSERT_TRUE(job.finish()) << job.errorText();
  EXPECT_EQ(filesIn(dir.path()), 1u);
  for (int page = 1; page <= 4; ++page) {
    const std::string n = std::to_string(page);
    const std::string text = platform::runProcess("pdftotext", {"-f", n, "-l", n, pdf, "-"}).output;
    for (int line : {0, 39})
      EXPECT_NE(text.find(xbase::cp874ToUtf8(lineText(page, line))), std::string::npos) << page << " " << line << text;
  }
}

// A write that fails in the middle of a job, or a job never finished, leaves neither the file
// nor a temporary one, and an older file of the name stays as it was.
TEST(PrintJobPdf, AJobFailingOrLeftUnfinishedLeavesNoFile) {
  struct Case {
    bool fails;
    bool finished;
  } cases[] = {{true, true}, {false, false}};
  testsupport::TempDir dir;
  const std::string pdf = dir.file("list.pdf");
  testsupport::writeFile(pdf, "older");
  for (const Case& c : cases) {
    platform::FailNth failing(platform::IoOp::Write, 2, platform::IoFault::NoSpace, "list.pdf", true);
    std::optional<platform::ScopedFaultHook> installed;
    if (c.fails) installed.emplace(failing);
    {
      ui::PrintJob job("list", ui::PrintJob::Destination::Pdf, pdf);
      for (int page = 1; page <= 3; ++page) {
        if (page > 1) job.newPage();
        drawPage(job, page);
      }
      if (c.finished) {
        EXPECT_FALSE(job.finish());
        EXPECT_NE(job.errorText().find(pdf), std::string::npos) << job.errorText();
        EXPECT_EQ(filesIn(dir.path()), 1u);
      }
    }
    EXPECT_EQ(failing.fired(), c.fails);
    EXPECT_EQ(testsupport::readFile(pdf), "older");
    EXPECT_EQ(filesIn(dir.path()), 1u);
  }
}

}  // namespace
