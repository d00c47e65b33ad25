#include "ui/print_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include "platform/file.h"
#include "ui/font_map.h"
#include "ui/print_preview.h"
#include "ui/qt_text.h"

namespace ui {

struct PrintJob::Op {
  enum Kind { Text, Line, Picture } kind;
  double x, y, x2, y2;
  QString text;  // the text, or the picture file
  common::PageFont font;
  common::TextAlign align = common::TextAlign::Left;
  common::PagePen pen;
};

namespace {

// The Qt font of a page font on a device: the face and height as configured; a configured width
// (the average character width, in points) stretches or narrows the face to it.
QFont qtFont(const common::PageFont& f, const QPaintDevice* device) {
  QFont font(QString::fromStdString(hostFontFace(f.face)));
  font.setPointSizeF(f.height > 0 ? f.height : 10);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  if (f.width > 0) {
    const double own = QFontMetricsF(font, device).averageCharWidth() * 72.0 / device->logicalDpiX();
    if (own > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * f.width / own)), 1, 4000));
  }
  return font;
}

// A device of the job's resolution to measure texts on before there is a printer.
QImage measuringDevice(int dpi) {
  QImage image(1, 1, QImage::Format_RGB32);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  return image;
}

PrintTarget targetOf(PrintJob::Destination destination, std::string name) {
  return {destination == PrintJob::Destination::Pdf ? PrintTarget::Kind::Pdf : PrintTarget::Kind::Printer,
          std::move(name)};
}
}  // namespace

PrintJob::PrintJob(std::string title, Destination destination, std::string target, int dpi)
    : PrintJob(std::move(title), targetOf(destination, std::move(target)), destination == Destination::Preview, dpi) {}

PrintJob::PrintJob(std::string title, PrintTarget target, bool preview, int dpi)
    : title_(std::move(title)), target_(std::move(target)), preview_(preview), dpi_(dpi) {
  QPrinter printer(QPrinter::HighResolution);
  configure(printer);
  const QRect page = printer.pageLayout().paintRectPixels(dpi_);
  pageWidth_ = page.width();
  pageHeight_ = page.height();
  pages_.emplace_back();
}

PrintJob::~PrintJob() = default;

void PrintJob::configure(QPrinter& printer) const {
  printer.setResolution(dpi_);
  printer.setDocName(toQt(title_));
  if (target_.kind == PrintTarget::Kind::Pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);  // the page; the job writes the file itself
  } else if (!target_.name.empty()) {
    const QPrinterInfo named = QPrinterInfo::printerInfo(QString::fromStdString(target_.name));
    if (!named.isNull()) printer.setPrinterName(named.printerName());
  }
}

void PrintJob::text(double x, double y, const std::string& text, const common::PageFont& font, common::TextAlign align) {
  pages_.back().push_back(std::make_shared<Op>(Op{Op::Text, x, y, 0, 0, toQt(text), font, align, {}}));
}

double PrintJob::textWidth(const std::string& text, const common::PageFont& font) const {
  const QImage device = measuringDevice(dpi_);
  return QFontMetricsF(qtFont(font, &device), &device).horizontalAdvance(toQt(text));
}

void PrintJob::line(double x1, double y1, double x2, double y2, const common::PagePen& pen) {
  pages_.back().push_back(std::make_shared<Op>(Op{Op::Line, x1, y1, x2, y2, {}, {}, {}, pen}));
}

bool PrintJob::picture(double x, double y, double width, double height, const std::string& file) {
  if (!platform::isFile(file)) return false;
  pages_.back().push_back(
      std::make_shared<Op>(Op{Op::Picture, x, y, x + width, y + height, QString::fromStdString(file), {}, {}, {}}));
  return true;
}

void PrintJob::newPage() { pages_.emplace_back(); }

void PrintJob::render(QPagedPaintDevice& device, std::vector<std::vector<PdfText>>* texts) {
  QPainter painter;
  if (!painter.begin(&device)) {
    error_ = "cannot print to " + (target_.name.empty() ? std::string("the printer") : target_.name);
    return;
  }
  // Our dots are the printer's pixels at dpi_; a preview printer may have another resolution.
  const auto* printer = dynamic_cast<const QPrinter*>(&device);
  const double scale = (printer ? printer->resolution() : device.logicalDpiX()) / static_cast<double>(dpi_);
  painter.scale(scale, scale);
  for (size_t p = 0; p < pages_.size(); ++p) {
    if (p > 0) device.newPage();
    if (texts) texts->emplace_back();
    for (const auto& op : pages_[p]) {
      switch (op->kind) {
        case Op::Text: {
          // Laid out and drawn run by run, so that the runs a text wrote are known (the PDF's
          // text layer marks them); the glyphs are those drawText would draw.
          const QFont font = qtFont(op->font, &device);
          QTextLayout layout(op->text, font, &device);
          QTextOption option;
          option.setWrapMode(QTextOption::NoWrap);
          layout.setTextOption(option);
          layout.beginLayout();
          QTextLine line = layout.createLine();
          line.setLineWidth(pageWidth_ * 4);
          layout.endLayout();
          const double width = line.naturalTextWidth();
          const double left = op->align == common::TextAlign::Center  ? op->x - width / 2
                              : op->align == common::TextAlign::Right ? op->x - width
                                                                      : op->x;
          const QList<QGlyphRun> runs = line.glyphRuns();
          for (const QGlyphRun& run : runs) painter.drawGlyphRun(QPointF(left, op->y), run);
          if (texts) texts->back().push_back({op->text, static_cast<int>(runs.size())});
          break;
        }
        case Op::Line: {
          QPen pen(QColor((op->pen.rgb >> 16) & 0xFF, (op->pen.rgb >> 8) & 0xFF, op->pen.rgb & 0xFF));
          pen.setWidthF(op->pen.width);
          painter.setPen(pen);
          painter.drawLine(QPointF(op->x, op->y), QPointF(op->x2, op->y2));
          painter.setPen(QPen());
          break;
        }
        case Op::Picture: {
          QImage image(op->text);
          if (!image.isNull()) painter.drawImage(QRectF(op->x, op->y, op->x2 - op->x, op->y2 - op->y), image);
          break;
        }
      }
    }
  }
  painter.end();
}

void PrintJob::writePdf() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  std::vector<std::vector<PdfText>> texts;
  {
    QPrinter printer(QPrinter::HighResolution);
    configure(printer);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(printer.pageLayout());
    writer.setResolution(dpi_);
    writer.setTitle(toQt(title_));
    render(writer, &texts);
  }
  if (!error_.empty()) return;
  const std::string pdf = withActualText(buffer.data().toStdString(), texts);
  if (!isCompletePdf(pdf)) {
    error_ = "cannot write " + target_.name + ": the PDF came out incomplete";
    return;
  }
  int code = 0;
  if (!platform::writeFileAtomically(target_.name, pdf, code))
    error_ = "cannot write " + target_.name + ": " + std::strerror(code);
}

bool PrintJob::finish() {
  error_.clear();
  QPrinter printer(QPrinter::HighResolution);
  configure(printer);
  const bool pdf = target_.kind == PrintTarget::Kind::Pdf;
  if (preview_) {
    printed_ = showPrintPreview(
        nullptr, printer, title_, [this](QPrinter& p) { render(p); },
        pdf ? std::function<void()>([this] { writePdf(); }) : std::function<void()>());
  } else {
    if (pdf) writePdf();
    else render(printer);
    printed_ = true;
  }
  if (!error_.empty()) printed_ = false;
  return error_.empty();
}

}  // namespace ui
