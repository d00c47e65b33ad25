// The record editors of the five code tables as data: each editor's extent, folder pages,
// labels and fields with their pictures and checks, buttons and the order in which Save
// writes the fields; the edit buffers with the merchant's defaults, and the save itself. One
// dialog (codes/screens/code_editor) draws every editor from this description.
#pragma once

#include <map>
#include <string>
#include <vector>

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
// is stored as a hash; an empty buffer keeps the stored password, hashing one that an older
// installation stored in plain text.
void storeBuffers(xbase::WorkArea& area, int table, const Buffers& buffers);

}  // namespace codes
