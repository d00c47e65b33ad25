// A print job: the pages drawn on it (a common::PageSurface) go to a PDF file, to a printer
// named by the configuration (the system's default when the name is empty or unknown), or to a
// preview window from which the operator prints. Pages are kept as drawn and rendered when the
// job finishes, so the same drawing serves every destination.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/page_surface.h"

class QPrinter;
class QPainter;

namespace ui {

class PrintJob : public common::PageSurface {
 public:
  enum class Destination { Pdf, Printer, Preview };
  // target: the PDF file for Pdf, the printer's name for Printer and Preview.
  PrintJob(std::string title, Destination destination, std::string target, int dpi = 300);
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
  // Renders the pages to the destination (for Preview: shows the preview until it is closed).
  // False with errorText() when the destination cannot be written.
  bool finish();
  const std::string& errorText() const { return error_; }

 private:
  struct Op;
  void render(QPrinter& printer);
  void configure(QPrinter& printer) const;

  std::string title_;
  Destination destination_;
  std::string target_;
  int dpi_;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  std::vector<std::vector<std::shared_ptr<Op>>> pages_;
  std::string error_;
};

}  // namespace ui
