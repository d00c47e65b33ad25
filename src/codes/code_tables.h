// The five code tables as the code browser and its editors see them (farmers, merchants,
// employees, report codes, products), and the browser's work on the table's work area that
// needs no window: which editing buttons a permission digit allows, positioning on a code
// prefix, the text search within a prefix, the deletion mark, and the line of a new record.
// Texts are code page 874.
#pragma once

#include <string>

#include "storage/table_access.h"
#include "users/permissions.h"
#include "xbase/runtime.h"

namespace codes {

struct CodeTable {
  int number;               // 1..5
  const char* table;        // table and index file name, also the alias
  const char* title;        // UTF-8 browser title
  int permission;           // position in CTRUSTEE
  const char* codeHeader;   // UTF-8 column headers
  const char* nameHeader;
  const char* keyExpression;  // the editors' key for placing a new record ("Farmer->code")
  const char* addTitle;     // UTF-8 editor titles
  const char* editTitle;
};

// The table of number 1..5; nullptr for any other number.
const CodeTable* codeTable(int number);

// The browser's adding, editing and deletion buttons follow the rights of the permission digit.
using EditRights = users::RecordRights;
EditRights editRights(int digit);

// Trimmed and upper-cased (ASCII letters; Thai has no case).
std::string upperTrimmed(const std::string& text);
bool beginsWith(const std::string& text, const std::string& prefix);

// Puts the area (in code order) on the record of a code typed into a code field that the table
// validates, as the field's lookup accepts it at once: upper-cased (ASCII letters), compared
// over the length typed (a field as wide as the codes takes the code whole). False when none.
bool seekTypedCode(xbase::WorkArea& area, const std::string& typed);

// Puts the area on the first record whose code begins with the trimmed prefix (the first record
// for an empty one). False, and the area back where it was, when no code begins with it.
bool seekPrefix(xbase::WorkArea& area, const std::string& prefix);

// From the record after the current one, walks forward in code order while the code begins with
// the trimmed prefix, until CODE + NAME (upper-cased) contains the trimmed, upper-cased text.
// False, and the area back where it was, when none does before the prefix or the table ends.
// An empty text finds nothing and moves nothing (false).
bool searchForward(xbase::WorkArea& area, const std::string& prefix, const std::string& text);

// Sets or removes the deletion mark of the current record under its record lock (waiting
// without limit), then writes it and releases every lock.
void toggleMark(storage::TableAccess& access, xbase::WorkArea& area);

// How many records before the current one still have a key (the expression on each record)
// that begins with keyValue, up to limit: the line on which a new record is shown.
int linesAbove(xbase::Runtime& rt, xbase::WorkArea& area, const std::string& keyExpression,
               const std::string& keyValue, int limit);

}  // namespace codes
