// A PDF file written page by page as a print job's pages end, so that a long report never
// holds more than a page: the PDF engine writes into a temporary file beside the file's name,
// each page's content is marked with what its texts say as it is written (the marked contents
// wait in a second temporary file and are added as an incremental update at the end), and the
// whole file is synced and renamed into place when complete. A file that fails, or is never
// finished, leaves neither temporary behind, and an older file of the name stays as it was.
// All writes go through platform::File (its fault hook reaches them).
#pragma once

#include <QPageLayout>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "ui/pdf_file.h"

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

namespace ui {

class PdfStream {
 public:
  PdfStream(std::string path, const QPageLayout& layout, int dpi, const QString& title);
  ~PdfStream();
  PdfStream(const PdfStream&) = delete;
  PdfStream& operator=(const PdfStream&) = delete;

  // The device to paint the pages on; null when the temporary file cannot be made (error()).
  QPagedPaintDevice* device() const;
  // Ends the page being painted (texts: what its texts say, as drawn) and begins the next.
  void newPage(const std::vector<PdfText>& texts);
  // Ends the last page (texts as for newPage) and the painter, and puts the completed file in
  // place. False with error() naming the file and the fault.
  bool finish(QPainter& painter, const std::vector<PdfText>& texts);
  const std::string& error() const { return error_; }

 private:
  class Sink;
  // bytes: what the engine wrote while the page ended.
  void pageWritten(const std::string& bytes, const std::vector<PdfText>& texts);
  bool complete(const std::string& tail);
  void fail(const std::string& fault);
  void removeTemporaries();

  std::string path_;
  std::string temporary_;
  std::string updates_;
  platform::File file_;
  platform::File update_;
  uint64_t updateSize_ = 0;
  std::map<int, uint64_t> replaced_;  // object -> its offset in the update file
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<QPdfWriter> writer_;
  std::string error_;
  bool finished_ = false;
};

}  // namespace ui
