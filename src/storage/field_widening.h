// Widening a character field of an existing table, for tables of older installations (for
// example a six-character PASS_W that must hold a password hash). Record numbers, deletion
// marks and every other field stay as they were, so the table's indexes remain valid.
#pragma once

#include <string>

namespace storage {

// Returns false when the field is already at least that wide (nothing changes). Throws
// xbase::Error when the table cannot be opened exclusively, the field does not exist or is not
// a character field, or the new file cannot be written; the old table is then untouched.
bool widenCharacterField(const std::string& tablePath, const std::string& field, int width);

}  // namespace storage
