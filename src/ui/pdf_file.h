// The PDF files print jobs write. Qt's PDF engine draws each glyph and maps it back to text
// through the font's character map alone, so the text of a shaped Thai cluster reads back wrong:
// a tone mark lowered where no upper vowel stands is a private-use glyph, SARA AM is drawn as
// NIKHAHIT and SARA AA with the tone mark between them, and the marks' own positions make
// readers break words. Each text drawn is therefore marked with what it says (a /Span with
// /ActualText around its glyphs), which text extraction and search take instead of the glyphs.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A text drawn on a page, and how many text objects (glyph runs) drawing it wrote.
struct PdfText {
  QString text;
  int runs = 0;
};

// A replacement for an object of a PDF, to be added by an incremental update.
struct PdfObject {
  int number = 0;
  std::string text;  // "n 0 obj ... endobj"
};

// bytes hold the objects the PDF engine wrote for one page (its page object, the page's content
// stream and that stream's length, as it writes them when the page ends): the content stream
// with every text of texts, in the order they were drawn, marked with its own words. Nothing
// when the page's objects are not all there or its text objects are not those of the texts.
std::optional<PdfObject> markedPage(const std::string& bytes, const std::vector<PdfText>& texts);

// The end of an incremental update of a PDF whose own end is tail (from its last cross-reference
// on, with its trailer): the cross-reference of the replaced objects (number and offset in the
// file) and a trailer that points back at the PDF's own; the text starts at offset xref of the
// file. Empty when tail has no trailer.
std::string updateEnd(const std::string& tail, const std::map<int, uint64_t>& replaced, uint64_t xref);

// Whether the bytes are a whole PDF: the header, a cross-reference and the end-of-file marker
// after it.
bool isCompletePdf(const std::string& pdf);

}  // namespace ui
