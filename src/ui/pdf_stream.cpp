/*
 * Streams the PDF engine's output through a gathering device into the temporary file, and captures
 * the bytes written while each page ends so that markedPage can rebuild that page's content
 * object. Each replacement goes to the second temporary file, and its offset there is recorded.
 * When the file is finished, the replacements are copied after the engine's file, followed by
 * updateEnd's cross-reference and trailer. The result is then synced and renamed into place. The
 * first fault recorded by fail stands, and any later page is left unmarked.
 */
#include "ui/pdf_stream.h"

#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <cstring>
#include <unistd.h>

namespace ui {

// The engine's output into the temporary file, gathered into large writes; while a page ends
// it is also kept aside to be marked.
class PdfStream::Sink : public QIODevice {
 public:
  explicit Sink(platform::File& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return true; }
  // While into is set, every byte written is also appended to it; null stops capturing, and the
  // caller keeps the string alive meanwhile.
  void capture(std::string* into) { capture_ = into; }
  // Writes what is gathered; false (with errorCode()) once a write has failed.
  bool flush() {
    // With nothing pending, this returns the earlier outcome; once a write has failed, no further
    // write is tried.
    if (failed_ || pending_.empty()) return !failed_;
    try {
      file_.writeAt(written_, pending_.data(), pending_.size());
      written_ += pending_.size();
      pending_.clear();
    } catch (const std::system_error& e) {
      failed_ = true;
      code_ = e.code().value();
    }
    return !failed_;
  }
  uint64_t written() const { return written_; }
  int errorCode() const { return code_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    if (failed_) return -1;
    pending_.append(data, static_cast<size_t>(length));
    if (capture_) capture_->append(data, static_cast<size_t>(length));
    // Bytes gather until at least kGathered (1 MiB, 1048576 bytes) are pending. After a failed
    // flush, this write and every later one return -1 to the engine.
    if (pending_.size() >= kGathered && !flush()) return -1;
    return length;
  }

 private:
  static constexpr size_t kGathered = 1 << 20;
  platform::File& file_;
  std::string pending_;
  std::string* capture_ = nullptr;
  uint64_t written_ = 0;
  bool failed_ = false;
  int code_ = 0;
};

// The temporaries are named from path_, not from the moved-from path, which relies on path_ being
// declared before them.
PdfStream::PdfStream(std::string path, const QPageLayout& layout, int dpi, const QString& title)
    : path_(std::move(path)), temporary_(platform::temporaryNameBeside(path_)),
      updates_(platform::temporaryNameBeside(path_)) {
  // If either file cannot be made, sink_ and writer_ stay null, so device() returns null and
  // finish goes straight to removing the temporaries.
  if (!file_.create(temporary_)) {
    fail(std::strerror(file_.errorCode()));
    return;
  }
  if (!update_.create(updates_)) {
    fail(std::strerror(update_.errorCode()));
    return;
  }
  sink_ = std::make_unique<Sink>(file_);
  writer_ = std::make_unique<QPdfWriter>(sink_.get());
  writer_->setPageLayout(layout);
  writer_->setResolution(dpi);
  writer_->setTitle(title);
}

PdfStream::~PdfStream() {
  // The writer goes first, so none of it is left to write through the sink into the files that are
  // closed and removed next.
  writer_.reset();
  if (!finished_) removeTemporaries();
}

QPagedPaintDevice* PdfStream::device() const { return writer_.get(); }

void PdfStream::newPage(const std::vector<PdfText>& texts) {
  std::string bytes;
  // Capturing only around the engine's newPage makes bytes exactly what it wrote as the page
  // ended, which is what markedPage reads.
  sink_->capture(&bytes);
  writer_->newPage();
  sink_->capture(nullptr);
  pageWritten(bytes, texts);
}

void PdfStream::pageWritten(const std::string& bytes, const std::vector<PdfText>& texts) {
  if (!error_.empty()) return;
  const std::optional<PdfObject> marked = markedPage(bytes, texts);
  if (!marked) return;  // the page reads as the engine wrote it
  try {
    update_.writeAt(updateSize_, marked->text.data(), marked->text.size());
    // The offset is recorded only after the write has succeeded.
    replaced_[marked->number] = updateSize_;
    updateSize_ += marked->text.size();
  } catch (const std::system_error& e) {
    fail(std::strerror(e.code().value()));
  }
}

bool PdfStream::finish(QPainter& painter, const std::vector<PdfText>& texts) {
  std::string tail;
  if (sink_) {
    sink_->capture(&tail);
    // Ending the painter makes the engine write the last page and the file's end, so tail holds
    // both the page objects and the trailer.
    painter.end();
    sink_->capture(nullptr);
    pageWritten(tail, texts);
  }
  // error_ is tested first, so complete, which uses sink_, is never reached when construction
  // failed.
  if (error_.empty() && complete(tail)) finished_ = true;
  else removeTemporaries();
  return finished_;
}

bool PdfStream::complete(const std::string& tail) {
  // Flushing first makes written() the full length of the engine's file, which is where the update
  // begins.
  if (!sink_->flush()) {
    fail(std::strerror(sink_->errorCode()));
    return false;
  }
  if (tail.find("%%EOF") == std::string::npos || tail.rfind("startxref") == std::string::npos) {
    fail("the PDF came out incomplete");
    return false;
  }
  try {
    // The marked contents follow the engine's file, then their cross-reference.
    const uint64_t base = sink_->written();
    std::map<int, uint64_t> offsets;
    // Update-file offsets become file offsets. For example, after 50000 engine bytes, objects at 0
    // and 1200 land at 50000 and 51200.
    for (const auto& [object, offset] : replaced_) offsets[object] = base + offset;
    const std::string end = offsets.empty() ? std::string() : updateEnd(tail, offsets, base + updateSize_);
    // If no page was marked, or if updateEnd found no trailer, nothing is appended and the file
    // stays as the engine wrote it.
    if (!end.empty()) {
      std::string chunk(1 << 20, '\0');
      for (uint64_t at = 0; at < updateSize_;) {
        const size_t read = update_.readAt(at, chunk.data(), chunk.size());
        // A zero read before updateSize_ bytes have been copied counts as an I/O error instead of
        // looping.
        if (read == 0) throw std::system_error(EIO, std::generic_category());
        file_.writeAt(base + at, chunk.data(), read);
        at += read;
      }
      file_.writeAt(base + updateSize_, end.data(), end.size());
    }
    file_.sync();
  } catch (const std::system_error& e) {
    fail(std::strerror(e.code().value()));
    return false;
  }
  file_.close();
  update_.close();
  ::unlink(updates_.c_str());
  int code = 0;
  // Any older file of the name is replaced only here; every earlier failure leaves it untouched.
  if (!platform::renameFile(temporary_, path_, code)) {
    fail(std::strerror(code));
    return false;
  }
  return true;
}

void PdfStream::fail(const std::string& fault) {
  // Only the first fault is kept, so error() names what went wrong first.
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + fault;
}

void PdfStream::removeTemporaries() {
  file_.close();
  update_.close();
  ::unlink(temporary_.c_str());
  ::unlink(updates_.c_str());
}

}  // namespace ui
