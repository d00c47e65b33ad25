/*
 * Adds /ActualText spans to a finished PDF through an incremental update, so that each drawn text
 * carries its own string. Objects reads the last classic cross-reference table and its trailer so
 * that objects can be found by number. withActualText walks from /Root through /Pages and /Kids to
 * each page's content stream and inflates it if it is flate-encoded. markTexts then wraps the
 * page's text objects, and the new content objects are appended with a new xref section and a
 * trailer that points back through /Prev. A page that cannot be read is left as it is.
 * isCompletePdf checks the header, the end marker and where startxref points.
 */
#include "ui/pdf_file.h"

#include <QByteArray>
#include <QtEndian>
#include <cstdio>
#include <map>
#include <optional>

namespace ui {

namespace {

// The objects of a PDF as its cross-reference table places them (Qt writes one classic table).
class Objects {
 public:
  explicit Objects(const std::string& pdf) : pdf_(pdf) {
    // The last startxref in the file; adding 9 skips the keyword to reach its number.
    const size_t at = pdf.rfind("startxref");
    if (at == std::string::npos) return;
    xref_ = std::strtoull(pdf.c_str() + at + 9, nullptr, 10);
    if (pdf.compare(xref_, 4, "xref") != 0) return;
    // Skips the line that holds the "xref" keyword.
    size_t p = pdf.find('\n', xref_) + 1;
    // Each subsection header gives the first object number and a count, and the entries for those
    // objects follow it.
    while (p < pdf.size() && pdf.compare(p, 7, "trailer") != 0) {
      unsigned first = 0, count = 0;
      if (std::sscanf(pdf.c_str() + p, "%u %u", &first, &count) != 2) return;
      p = pdf.find('\n', p) + 1;
      // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space,
      // then n or f, then a two-byte end. Byte 17 is the type, so only in-use objects are kept.
      // For example, "0000001234 00000 n \n" maps object first+i to offset 1234.
      for (unsigned i = 0; i < count && p + 20 <= pdf.size(); ++i, p += 20)
        if (pdf[p + 17] == 'n') offsets_[static_cast<int>(first + i)] = std::strtoull(pdf.c_str() + p, nullptr, 10);
    }
    // After the last subsection p stands at "trailer". Its dictionary is kept without the << and
    // >>.
    trailer_ = dictionaryAt(p);
  }

  size_t xref() const { return xref_; }
  const std::string& trailer() const { return trailer_; }
  // The text of object n from "obj" up to its stream or its end.
  std::string body(int n) const {
    // The text starts after "obj" at the recorded offset and stops at whichever comes first,
    // endobj or stream. For a stream object that leaves just its dictionary.
    auto it = offsets_.find(n);
    if (it == offsets_.end()) return {};
    const size_t from = pdf_.find("obj", it->second);
    const size_t to = std::min(pdf_.find("endobj", from), pdf_.find("stream", from));
    return from == std::string::npos || to == std::string::npos ? std::string() : pdf_.substr(from + 3, to - from - 3);
  }
  // The data of stream object n.
  std::optional<std::string> stream(int n) const {
    auto it = offsets_.find(n);
    if (it == offsets_.end()) return std::nullopt;
    const std::string head = body(n);
    const size_t start = pdf_.find("stream", it->second);
    std::optional<long> length = number(head, "/Length");
    // An indirect length such as "/Length 7 0 R" is replaced by the first number in object 7's
    // body.
    if (const std::optional<int> indirect = reference(head, "/Length")) length = number(body(*indirect), "");
    if (start == std::string::npos || !length || *length < 0) return std::nullopt;
    size_t data = start + 6;
    // The keyword ends with CRLF or LF. The data is then taken by /Length, not by searching for
    // endstream.
    if (pdf_.compare(data, 2, "\r\n") == 0) data += 2;
    else if (pdf_[data] == '\n') data += 1;
    if (data + static_cast<size_t>(*length) > pdf_.size()) return std::nullopt;
    return pdf_.substr(data, static_cast<size_t>(*length));
  }

  // "/Key n 0 R" in a dictionary's text: n.
  static std::optional<int> reference(const std::string& text, const std::string& key) {
    // The key must be followed by a space or a newline, so a longer name that begins with it does
    // not match.
    const size_t at = text.find(key + ' ') != std::string::npos ? text.find(key + ' ') : text.find(key + '\n');
    if (at == std::string::npos) return std::nullopt;
    int n = 0, generation = 0;
    char r = 0;
    // Needs a number, a generation and R: "/Root 1 0 R" gives 1, while a direct value gives
    // nothing.
    if (std::sscanf(text.c_str() + at + key.size(), " %d %d %c", &n, &generation, &r) != 3 || r != 'R') return std::nullopt;
    return n;
  }
  // The number after key (the first number of the text for an empty key).
  static std::optional<long> number(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    long n = 0;
    // With an empty key, find returns 0, so the first number of the text is read.
    if (at == std::string::npos || std::sscanf(text.c_str() + at + key.size(), " %ld", &n) != 1) return std::nullopt;
    return n;
  }
  // The objects "n 0 R" of the array after key.
  static std::vector<int> references(const std::string& text, const std::string& key) {
    std::vector<int> found;
    const size_t at = text.find(key);
    if (at == std::string::npos) return found;
    size_t p = text.find('[', at);
    const size_t end = text.find(']', p);
    // Stops at the closing bracket or at the first item that is not a reference.
    while (p != std::string::npos && p < end) {
      int n = 0, generation = 0, used = 0;
      if (std::sscanf(text.c_str() + p + 1, " %d %d R%n", &n, &generation, &used) != 2 || !used) break;
      found.push_back(n);
      // %n counts the characters read from p+1, so p lands on the R just read and the next scan
      // starts after it. "[3 0 R 5 0 R]" yields 3, then 5.
      p += 1 + static_cast<size_t>(used) - 1;
    }
    return found;
  }

 private:
  std::string dictionaryAt(size_t p) const {
    // From the first << after p to the first >> after that.
    const size_t open = pdf_.find("<<", p), close = pdf_.find(">>", open);
    return open == std::string::npos || close == std::string::npos ? std::string() : pdf_.substr(open + 2, close - open - 2);
  }

  // A reference: an Objects must not outlive the string it was built from.
  const std::string& pdf_;
  size_t xref_ = 0;
  std::map<int, size_t> offsets_;
  std::string trailer_;
};

std::optional<std::string> inflate(const std::string& data) {
  // qUncompress wants the size ahead of zlib's data; it grows its buffer past a small guess.
  QByteArray framed(4, '\0');
  // The size hint is four times the data plus 64: 1000 bytes of data give 4064.
  qToBigEndian<quint32>(static_cast<quint32>(data.size() * 4 + 64), framed.data());
  framed.append(data.data(), static_cast<qsizetype>(data.size()));
  const QByteArray plain = qUncompress(framed);
  // An empty result from non-empty data is taken as a failed inflate.
  if (plain.isEmpty() && !data.empty()) return std::nullopt;
  return plain.toStdString();
}

std::string deflate(const std::string& data) {
  const QByteArray packed = qCompress(QByteArray::fromStdString(data));
  // qCompress puts a four-byte size before the zlib stream. Dropping it leaves the data that
  // /FlateDecode reads.
  return packed.toStdString().substr(4);  // zlib's data without Qt's size ahead of it
}

// A UTF-16BE hex string that starts with the byte-order mark, as PDF text strings use: "A" adds
// 0041. QChar is a UTF-16 code unit, so a character outside the BMP comes out as its two
// surrogates.
std::string utf16Hex(const QString& text) {
  std::string hex = "FEFF";
  char unit[5];
  for (const QChar c : text) {
    std::snprintf(unit, sizeof unit, "%04X", c.unicode());
    hex += unit;
  }
  return hex;
}

// The content with the text objects of each text (its runs, in order) inside a /Span that says
// the text; nothing when the text objects are not those of the texts.
std::optional<std::string> markTexts(const std::string& content, const std::vector<PdfText>& texts) {
  std::vector<size_t> begins, ends;  // the BT and after the ET of every text object
  for (size_t p = 0; p < content.size();) {
    const size_t eol = content.find('\n', p);
    const size_t next = eol == std::string::npos ? content.size() : eol + 1;
    // Only a line that is exactly BT, with or without its newline, opens a text object.
    if (content.compare(p, next - p, "BT\n") == 0 || content.compare(p, next - p, "BT") == 0) begins.push_back(p);
    // The offset after the ET line is kept, so a cut there keeps ET and its newline.
    if (content.compare(p, next - p, "ET\n") == 0 || content.compare(p, next - p, "ET") == 0) ends.push_back(next);
    p = next;
  }
  size_t objects = 0;
  for (const PdfText& t : texts) objects += static_cast<size_t>(t.runs);
  // One text object is expected per glyph run. Texts with 2 runs and 1 run need exactly 3 BT lines
  // and 3 ET lines, or the page is left unmarked.
  if (begins.size() != objects || ends.size() != objects) return std::nullopt;
  std::string out;
  size_t copied = 0, object = 0;
  for (const PdfText& t : texts) {
    // A text without runs takes no text object and gets no span.
    if (t.runs <= 0) continue;
    // A text with 2 runs starting at object 0 spans from begins[0] to ends[1].
    const size_t from = begins[object], to = ends[object + static_cast<size_t>(t.runs) - 1];
    out += content.substr(copied, from - copied);
    // BDC opens a marked-content sequence that the EMC below closes, tagged with the text's hex
    // string.
    out += "/Span << /ActualText <" + utf16Hex(t.text) + "> >> BDC\n";
    out += content.substr(from, to - from);
    // The last ET of the content may lack a newline, and EMC must start on a line of its own.
    if (out.back() != '\n') out += '\n';
    out += "EMC\n";
    copied = to;
    object += static_cast<size_t>(t.runs);
  }
  // Whatever follows the last marked text is copied unchanged.
  return out + content.substr(copied);
}

}  // namespace

std::string withActualText(const std::string& pdf, const std::vector<std::vector<PdfText>>& pages) {
  const Objects objects(pdf);
  // Without a /Root reference in the trailer, or a /Pages reference below it, the input comes back
  // unchanged.
  const std::optional<int> root = Objects::reference(objects.trailer(), "/Root");
  if (!root) return pdf;
  const std::optional<int> tree = Objects::reference(objects.body(*root), "/Pages");
  if (!tree) return pdf;
  // Pages are paired with Kids by index, and the loop stops at the shorter of the two.
  const std::vector<int> kids = Objects::references(objects.body(*tree), "/Kids");
  std::string out = pdf;
  // The update starts on a fresh line after the original end marker.
  if (!out.empty() && out.back() != '\n') out += '\n';
  std::string update;
  std::map<int, size_t> replaced;  // object -> offset of its new version
  for (size_t p = 0; p < kids.size() && p < pages.size(); ++p) {
    const std::optional<int> contents = Objects::reference(objects.body(kids[p]), "/Contents");
    // A page whose /Contents is not a single reference, or that recorded no texts, is skipped.
    if (!contents || pages[p].empty()) continue;
    const std::optional<std::string> packed = objects.stream(*contents);
    // Compression is judged by /FlateDecode in the stream's dictionary, and the new stream keeps
    // the same filter.
    const bool deflated = objects.body(*contents).find("/FlateDecode") != std::string::npos;
    const std::optional<std::string> content = packed && deflated ? inflate(*packed) : packed;
    if (!content) continue;
    const std::optional<std::string> marked = markTexts(*content, pages[p]);
    if (!marked) continue;
    const std::string data = deflated ? deflate(*marked) : *marked;
    // The new object will start at the end of the original plus everything appended so far.
    replaced[*contents] = out.size() + update.size();
    // The new version keeps the object number with generation 0. A reader following the newest
    // xref takes it in place of the old one.
    update += std::to_string(*contents) + " 0 obj\n<<\n/Length " + std::to_string(data.size()) +
              (deflated ? "\n/Filter /FlateDecode" : "") + "\n>>\nstream\n" + data + "\nendstream\nendobj\n";
  }
  // If no page changed, the original bytes are returned, without the added newline.
  if (replaced.empty()) return pdf;
  const size_t xref = out.size() + update.size();
  update += "xref\n";
  char entry[24];
  for (const auto& [object, offset] : replaced) {
    // One subsection per object: "n 1", then its 20-byte entry. An offset of 123456 gives
    // "0000123456 00000 n \n".
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    update += std::to_string(object) + " 1\n" + entry;
  }
  std::string trailer = objects.trailer();
  while (!trailer.empty() && (trailer.back() == '\n' || trailer.back() == ' ')) trailer.pop_back();
  // The old trailer's entries are repeated, and /Prev points to the original xref, so unchanged
  // objects are still found through it.
  update += "trailer\n<<" + trailer + "\n/Prev " + std::to_string(objects.xref()) + "\n>>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
  return out + update;
}

// A complete file starts with %PDF- and ends in %%EOF, ignoring trailing whitespace. Its last
// startxref must point to an xref keyword.
bool isCompletePdf(const std::string& pdf) {
  if (pdf.compare(0, 5, "%PDF-") != 0) return false;
  size_t end = pdf.size();
  while (end > 0 && (pdf[end - 1] == '\n' || pdf[end - 1] == '\r' || pdf[end - 1] == ' ')) --end;
  // end below 5 also rejects a file too short to hold the end marker.
  if (end < 5 || pdf.compare(end - 5, 5, "%%EOF") != 0) return false;
  const size_t at = pdf.rfind("startxref", end);
  if (at == std::string::npos) return false;
  const size_t xref = std::strtoull(pdf.c_str() + at + 9, nullptr, 10);
  // The offset must lie before the startxref keyword itself, and the text there must be "xref".
  return xref < at && pdf.compare(xref, 4, "xref") == 0;
}

}  // namespace ui
