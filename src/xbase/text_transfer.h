// Text files in and out of tables: the fixed-column import of xBase (APPEND FROM ... SDF) and
// the comma-delimited export (COPY TO ... DELIMITED).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "xbase/work_area.h"

namespace xbase {

// Appends one record per line of the text file; each field takes the next field-width
// characters of the line (a table with one character field takes the line cut at its width).
// Line ends CR LF or LF; a final Ctrl-Z is ignored. Records are written Deferred; the caller
// commits. Returns the number of records appended. Throws Error when the file cannot be read or
// an append is refused.
uint32_t appendFromSdf(WorkArea& area, const std::string& textPath);

// Writes every record (deletion-marked ones too) in record order as one line: character fields
// without their trailing blanks in double quotes, numbers trimmed, dates yyyymmdd, logicals T or
// F, separated by commas, lines ended by CR LF, a Ctrl-Z at the end. The text goes into a file
// beside textPath under a temporary name, is synced and renamed over it: a failure leaves no new
// file and an older one as it was. Returns the number of records written; throws Error naming
// textPath when the file cannot be written. The area's record stays where it stood.
uint32_t copyToDelimited(WorkArea& area, const std::string& textPath);

// The records of a copy in index order: from the first key at or after fromKey in the area's
// controlling order, as long as `within` holds for the record (COPY TO ... WHILE).
struct DelimitedRange {
  std::string fromKey;
  std::function<bool()> within;
};
uint32_t copyToDelimited(WorkArea& area, const std::string& textPath, const DelimitedRange& range);

}  // namespace xbase
