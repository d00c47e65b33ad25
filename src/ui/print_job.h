// A print job: the pages drawn on it (a common::PageSurface) go to a PDF file or to a printer
// named by the configuration (the system's default when the name is empty or unknown), either
// straight or through a preview window from which the operator prints. Pages are kept as drawn
// and rendered when the job finishes, so the same drawing serves every destination.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/page_surface.h"
#include "ui/pdf_file.h"

class QPagedPaintDevice;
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
  void line(double x1, double y1, double x2, double y2, const common::PagePen& pen) override;
  bool picture(double x, double y, double width, double height, const std::string& file) override;
  void newPage() override;

  int pages() const { return static_cast<int>(pages_.size()); }
  // Renders the pages to the target (with a preview: shows it until it is closed, printing if
  // the operator prints). A PDF file is made whole in memory, its text marked to read as drawn,
  // checked complete and written through a temporary name, synced and renamed: a failure leaves
  // no file (and any older one as it was). False with errorText() when the target cannot be
  // written.
  bool finish();
  const std::string& errorText() const { return error_; }
  // Whether the last finish() put the pages on the target (not so for a preview closed unprinted).
  bool printed() const { return printed_; }

 private:
  struct Op;
  // Draws the pages on the device; texts, when given, receives what each page's texts say and
  // how many glyph runs each drew.
  void render(QPagedPaintDevice& device, std::vector<std::vector<PdfText>>* texts = nullptr);
  void configure(QPrinter& printer) const;
  void writePdf();

  std::string title_;
  PrintTarget target_;
  bool preview_;
  int dpi_;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  std::vector<std::vector<std::shared_ptr<Op>>> pages_;
  std::string error_;
  bool printed_ = false;
};

}  // namespace ui
