// The PDF files print jobs write. Qt's PDF engine draws each glyph and maps it back to text
// through the font's character map alone, so the text of a shaped Thai cluster reads back wrong:
// a tone mark lowered where no upper vowel stands is a private-use glyph, SARA AM is drawn as
// NIKHAHIT and SARA AA with the tone mark between them, and the marks' own positions make
// readers break words. Each text drawn is therefore marked with what it says (a /Span with
// /ActualText around its glyphs), which text extraction and search take instead of the glyphs.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace ui {

// A text drawn on a page, and how many text objects (glyph runs) drawing it wrote.
struct PdfText {
  QString text;
  int runs = 0;
};

// The PDF with every text of pages[p] marked with its own words, the texts in the order they
// were drawn on page p. Added as an incremental update: the pages' content streams are
// replaced, nothing else changes. A page whose text objects do not match the texts drawn is
// left as it was.
std::string withActualText(const std::string& pdf, const std::vector<std::vector<PdfText>>& pages);

// Whether the bytes are a whole PDF: the header, a cross-reference and the end-of-file marker
// after it.
bool isCompletePdf(const std::string& pdf);

}  // namespace ui
