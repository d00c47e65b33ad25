// A print job: the pages drawn on it (a common::PageSurface) go to a PDF file or to a printer
// named by the configuration (the system's default when the name is empty or unknown), either
// straight or through a preview window from which the operator prints. Straight to a file or a
// printer, each page is painted as it is drawn and put out when it ends, so a long report holds
// one page at a time; a preview keeps the pages as drawn and paints them when the job finishes,
// for the window and again for the printer or file chosen from it. Fonts and their metrics are
// made once per job.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/page_surface.h"
#include "ui/job_fonts.h"
#include "ui/page_painter.h"
#include "ui/pdf_stream.h"

class QPrinter;

namespace ui {

// Where a job's pages go: an installed printer by its name, or a PDF file (host path).
struct PrintTarget {
  enum class Kind { Printer, Pdf };
  Kind kind = Kind::Printer;
  std::string name;
};

class PrintJob : public common::PageSurface {
 public:
  enum class Destination { Pdf, Printer, Preview };
  // target: the PDF file for Pdf, the printer's name for Printer and Preview.
  PrintJob(std::string title, Destination destination, std::string target, int dpi = 300);
  // preview: the pages are shown first and go to the target when the operator prints them.
  PrintJob(std::string title, PrintTarget target, bool preview, int dpi = 300);
  ~PrintJob() override;

  int dpi() const override { return dpi_; }
  double pageWidth() const override { return pageWidth_; }
  double pageHeight() const override { return pageHeight_; }
  void text(double x, double y, const std::string& text, const common::PageFont& font,
            common::TextAlign align) override;
  double textWidth(const std::string& text, const common::PageFont& font) const override;
  common::TextReach textReach(const common::PageFont& font) const override { return fonts_->textReach(font); }
  void line(double x1, double y1, double x2, double y2, const common::PagePen& pen) override;
  bool picture(double x, double y, double width, double height, const std::string& file) override;
  void newPage() override;

  int pages() const { return pages_; }
  // With a preview: told each page as the preview's pages are drawn (done of total, before the
  // window shows); false stops the drawing, and the preview is neither shown nor printed.
  using PageProgress = std::function<bool(int done, int total)>;
  void setPageProgress(PageProgress progress) { pageProgress_ = std::move(progress); }
  // Ends the job: the last page goes to the target, or, with a preview, the preview shows the
  // pages until it is closed, printing if the operator prints. A PDF file is written beside its
  // name, its text marked to read as drawn, and renamed when complete (see PdfStream): a
  // failure, or a job destroyed unfinished, leaves no file (and any older one as it was). False
  // with errorText() when the target cannot be written. Called once.
  bool finish();
  const std::string& errorText() const { return error_; }
  // Whether the last finish() put the pages on the target (not so for a preview closed unprinted).
  bool printed() const { return printed_; }

 private:
  struct Op;
  // Paints the kept pages on the device, ending each page but the last with endPage; after each
  // page asks pageDone (when given) whether to go on. False when stopped.
  bool replay(PagePainter& painter, const std::function<void()>& endPage,
              const std::function<bool(int done)>& pageDone = {}) const;
  void configure(QPrinter& printer) const;
  // Begins painting on the target when drawing straight; false when it cannot be painted on.
  bool painting();
  bool writePdf();

  std::string title_;
  PrintTarget target_;
  bool preview_;
  int dpi_;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  int pages_ = 1;
  std::unique_ptr<JobFonts> fonts_;
  std::vector<std::vector<Op>> kept_;  // with a preview: the pages as drawn
  std::unique_ptr<QPrinter> printer_;  // straight to a printer
  std::unique_ptr<PdfStream> pdf_;     // straight to a PDF file
  std::unique_ptr<PagePainter> painter_;  // ends before the device it paints on goes
  std::string error_;
  bool printed_ = false;
  PageProgress pageProgress_;
};

}  // namespace ui
