// Widening a character field of an existing table, for tables of older installations (for
// example a six-character PASS_W that must hold a password hash). Record numbers, deletion
// marks and every other field stay as they were, so the table's indexes remain valid.
#pragma once

#include <string>

#include "xbase/work_area.h"

namespace storage {

// Returns false when the field is already at least that wide (nothing changes). Throws
// xbase::Error when the table cannot be opened exclusively, the field does not exist or is not
// a character field, or the new file cannot be written; the old table is then untouched.
bool widenCharacterField(const std::string& tablePath, const std::string& field, int width);

// The same for the table open (shared) in area: it is closed, widened, and opened again shared
// under its alias with its indexes, the same order controlling and the same record current.
// False, with the area open again as it was, when another station holds the table open (the
// widening needs it alone); other failures throw as above, the area open again as well.
bool widenOpenField(xbase::WorkArea& area, const std::string& field, int width);

}  // namespace storage
