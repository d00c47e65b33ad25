/*
 * Carries drawing calls either straight to a PagePainter or, with a preview, into kept_ as Op
 * records that finish replays. painting() makes the painter on the first drawing call, on the
 * PdfStream or QPrinter the constructor kept. newPage hands the stream the ended page's texts so
 * it can mark them. A preview's pages are replayed for the window and again for the chosen target;
 * a PDF target gets a fresh PdfStream from writePdf. When finish ends with error_ set, printed_ is
 * false.
 */
#include "ui/print_job.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/file.h"
#include "ui/print_preview.h"
#include "ui/qt_text.h"

namespace ui {

// One kept drawing call. A line or picture keeps its far corner in x2, y2, and a picture keeps its
// file name in text.
struct PrintJob::Op {
  enum Kind { Text, Line, Picture } kind;
  double x, y, x2, y2;
  QString text;  // the text, or the picture file
  common::PageFont font;
  common::TextAlign align = common::TextAlign::Left;
  common::PagePen pen;
};

namespace {

// Preview maps to a printer target, since the preview itself is the separate flag the other
// constructor takes.
PrintTarget targetOf(PrintJob::Destination destination, std::string name) {
  return {destination == PrintJob::Destination::Pdf ? PrintTarget::Kind::Pdf : PrintTarget::Kind::Printer,
          std::move(name)};
}

std::string cannotPrint(const PrintTarget& target) {
  return "cannot print to " + (target.name.empty() ? std::string("the printer") : target.name);
}

}  // namespace

PrintJob::PrintJob(std::string title, Destination destination, std::string target, int dpi)
    : PrintJob(std::move(title), targetOf(destination, std::move(target)), destination == Destination::Preview, dpi) {}

PrintJob::PrintJob(std::string title, PrintTarget target, bool preview, int dpi)
    : title_(std::move(title)), target_(std::move(target)), preview_(preview), dpi_(dpi),
      fonts_(std::make_unique<JobFonts>(dpi)) {
  // A printer is made in every case to measure the page: its paint rectangle in pixels at dpi_
  // sets the page size that drawing works in.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  configure(*printer);
  const QRect page = printer->pageLayout().paintRectPixels(dpi_);
  pageWidth_ = page.width();
  pageHeight_ = page.height();
  // A preview starts with one empty page, so kept_.back() exists for the first drawing call.
  if (preview_) kept_.emplace_back();
  else if (target_.kind == PrintTarget::Kind::Pdf)
    pdf_ = std::make_unique<PdfStream>(target_.name, printer->pageLayout(), dpi_, toQt(title_));
  else printer_ = std::move(printer);
}

PrintJob::~PrintJob() = default;

void PrintJob::configure(QPrinter& printer) const {
  printer.setResolution(dpi_);
  printer.setDocName(toQt(title_));
  if (target_.kind == PrintTarget::Kind::Pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);  // the page; the job writes the file itself
  } else if (!target_.name.empty()) {
    const QPrinterInfo named = QPrinterInfo::printerInfo(QString::fromStdString(target_.name));
    // An unknown name leaves the system's default printer in place.
    if (!named.isNull()) printer.setPrinterName(named.printerName());
  }
}

bool PrintJob::painting() {
  // The painter is made only once: after a failed begin, later calls return false without trying
  // again.
  if (painter_) return painter_->isActive();
  painter_ = std::make_unique<PagePainter>(*fonts_, dpi_, pageWidth_);
  QPagedPaintDevice* device = pdf_ ? pdf_->device() : printer_.get();
  // A PdfStream without a device has already named its fault, so its message is kept.
  if (pdf_ && !device) error_ = pdf_->error();
  else if (!device || !painter_->begin(*device)) error_ = cannotPrint(target_);
  return painter_->isActive();
}

void PrintJob::text(double x, double y, const std::string& text, const common::PageFont& font, common::TextAlign align) {
  // A preview only records the call, on the last kept page.
  if (preview_) kept_.back().push_back(Op{Op::Text, x, y, 0, 0, toQt(text), font, align, {}});
  else if (painting()) painter_->text(x, y, toQt(text), font, align);
}

double PrintJob::textWidth(const std::string& text, const common::PageFont& font) const {
  return fonts_->textWidth(toQt(text), font);
}

void PrintJob::line(double x1, double y1, double x2, double y2, const common::PagePen& pen) {
  if (preview_) kept_.back().push_back(Op{Op::Line, x1, y1, x2, y2, {}, {}, {}, pen});
  else if (painting()) painter_->line(x1, y1, x2, y2, pen);
}

bool PrintJob::picture(double x, double y, double width, double height, const std::string& file) {
  // A missing picture file is refused before anything is kept or painted.
  if (!platform::isFile(file)) return false;
  const QString name = QString::fromStdString(file);
  if (preview_) kept_.back().push_back(Op{Op::Picture, x, y, x + width, y + height, name, {}, {}, {}});
  else if (painting()) painter_->picture(x, y, x + width, y + height, name);
  return true;
}

void PrintJob::newPage() {
  // The count grows even when painting has failed, so pages() follows the drawing calls.
  ++pages_;
  if (preview_) kept_.emplace_back();
  else if (!painting()) return;
  else if (pdf_) pdf_->newPage(painter_->takeTexts());
  else printer_->newPage();
}

bool PrintJob::replay(PagePainter& painter, const std::function<void()>& endPage,
                      const std::function<bool(int done)>& pageDone) const {
  // With three kept pages, pageDone is asked with 1 and 2 before the next page begins, and with 3
  // at the end. A false at any point returns before that page is ended.
  for (size_t p = 0; p < kept_.size(); ++p) {
    if (p > 0 && pageDone && !pageDone(static_cast<int>(p))) return false;
    if (p > 0) endPage();
    for (const Op& op : kept_[p]) {
      switch (op.kind) {
        case Op::Text: painter.text(op.x, op.y, op.text, op.font, op.align); break;
        case Op::Line: painter.line(op.x, op.y, op.x2, op.y2, op.pen); break;
        case Op::Picture: painter.picture(op.x, op.y, op.x2, op.y2, op.text); break;
      }
    }
  }
  return !pageDone || pageDone(static_cast<int>(kept_.size()));
}

bool PrintJob::writePdf() {
  QPrinter printer(QPrinter::HighResolution);
  configure(printer);
  PdfStream pdf(target_.name, printer.pageLayout(), dpi_, toQt(title_));
  // painter is declared after pdf, so it is destroyed first and never outlives the device it
  // paints on.
  PagePainter painter(*fonts_, dpi_, pageWidth_);
  if (!pdf.device()) {
    error_ = pdf.error();
    return false;
  }
  if (!painter.begin(*pdf.device())) {
    error_ = cannotPrint(target_);
    return false;
  }
  // Each page but the last ends through the stream with its own texts, while finish takes the last
  // page's texts.
  replay(painter, [&] { pdf.newPage(painter.takeTexts()); });
  if (!pdf.finish(painter.painter(), painter.takeTexts())) error_ = pdf.error();
  return error_.empty();
}

bool PrintJob::finish() {
  error_.clear();
  if (preview_) {
    QPrinter printer(QPrinter::HighResolution);
    configure(printer);
    const bool pdf = target_.kind == PrintTarget::Kind::Pdf;
    // The preview's own pages are drawn first, with progress and a way to stop; printing from
    // it draws them again, without.
    bool previewDrawn = false, stopped = false;
    const int total = static_cast<int>(kept_.size());
    printed_ = showPrintPreview(
        nullptr, printer, title_,
        [&](QPrinter& p, bool forPreview) {
          PagePainter painter(*fonts_, dpi_, pageWidth_);
          painter.drawTextsAsText(forPreview);
          if (!painter.begin(p)) {
            error_ = cannotPrint(target_);
            return;
          }
          std::function<bool(int)> pageDone;
          // Progress is reported only for the first drawing, the preview's own; printing from the
          // window replays without it.
          if (!previewDrawn && pageProgress_) pageDone = [&](int done) { return pageProgress_(done, total); };
          previewDrawn = true;
          // The preview reads stopped once its pages are drawn, and true keeps the window from
          // showing.
          stopped = !replay(painter, [&p] { p.newPage(); }, pageDone);
          painter.painter().end();
        },
        pdf ? std::function<void()>([this] { writePdf(); }) : std::function<void()>(), [&stopped] { return stopped; });
  } else if (painting()) {
    if (pdf_) {
      // The stream ends the last page, marks it and puts the file in place.
      if (!pdf_->finish(painter_->painter(), painter_->takeTexts())) error_ = pdf_->error();
    } else {
      painter_->painter().end();
    }
    printed_ = true;
  } else if (pdf_) {
    error_ = pdf_->error();
  }
  // Any fault, including one from writePdf during a preview, means the pages were not printed.
  if (!error_.empty()) printed_ = false;
  return error_.empty();
}

}  // namespace ui
