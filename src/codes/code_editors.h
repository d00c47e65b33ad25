// The record editors of the five code tables as data: each editor's extent, folder pages,
// labels and fields with their pictures and checks, buttons and the order in which Save
// writes the fields; the edit buffers with the merchant's defaults, and the save itself. One
// dialog (codes/screens/code_editor) draws every editor from this description.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/operator_interface.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

namespace codes {

enum class Check { None, Code, NotEmpty, NotNegative, NotBelowMinusOne };
enum class Kind { Edit, Password, Choice, Text };

struct EditorControl {
  int page;              // folder page (0-based); -1 on the dialog itself
  const char* label;     // UTF-8; may be empty
  int labelRow, labelColumn, labelWidth;
  const char* field;     // buffer name; nullptr for a label alone
  int row, column, width, height;
  const char* picture;
  Kind kind;
  std::vector<const char*> choices;
  Check check;
};

struct EditorLayout {
  int width, height;                  // pixels
  std::vector<const char*> pages;     // UTF-8 folder tabs; empty: no folder
  int folderRow, folderColumn, folderWidth, folderHeight;
  std::vector<EditorControl> controls;
  int buttonRow, saveColumn, cancelColumn, buttonWidth, buttonHeight;
  std::vector<const char*> saveOrder;
};

// The layout of table number 1..5 (codeTable numbers).
const EditorLayout& editorLayout(int table);

using Buffers = std::map<std::string, xbase::Value>;

// The edit buffers of the area's current record (append: blank and zero values), with the
// merchant's defaults: the general interest tiers and rates (CLEVEL1..4, CINT_R1..5) and credit
// -1, lock "N", own service "N", method "-" for a new merchant; "N", "N", "-" for empty fields
// of a stored one. The merchant's password buffer always starts empty.
Buffers loadBuffers(xbase::Runtime& rt, xbase::WorkArea& area, int table, bool append);

// Writes the buffers to the current record in the table's save order. The merchant's password
// is stored as a hash; an empty buffer leaves the stored password as it is. The code and the
// password hash are stored whole (xbase::Error of data width when one does not fit).
void storeBuffers(xbase::WorkArea& area, int table, const Buffers& buffers);

// CODCHK of the stored expressions in the current area: a code other than the stored one must
// not exist yet (the operator is alerted when it does).
bool codeIsFree(xbase::Runtime& rt, const std::string& stored, const std::string& typed);

enum class SaveResult { Saved, CodeTaken, DoesNotFit, NotWritten };

// The editor's Save on the table's work area (current): adds a record (append) or changes
// record recno. Under the table's file lock (waiting without limit) the code is tested again,
// since another station may have stored it after the field was left, and the record is added
// or locked, written, committed and every lock released. A code longer than its field is
// refused with a message; a new merchant password for a PASSWORD field too narrow for its
// hash (a table of an older installation) widens the field first, and is refused with a
// message when other stations hold the table open. Nothing is written unless Saved.
SaveResult saveRecord(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui, int table,
                      bool append, uint32_t recno, const std::string& storedCode, const Buffers& buffers);

}  // namespace codes
