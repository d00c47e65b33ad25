// Where the controls of a transaction screen stand, by kind: the three row plans of the weighings
// (kinds 1 and 3; kinds 2, 4 and 5; kind 6) and the two of the documents (money, stock) as data,
// with each field's variable, picture, validation and the step in which it can be edited. The
// screen draws whatever this gives.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace weighing {

// Time: a real HH:MM; Amount: the kind's amount rule; Number: an edited document number, six
// digits and not used by another document.
enum class FieldCheck { None, Merchant, Farmer, Seller, Product, Calculate, DayLock, Time, Amount, Number };
// When a field can be edited: never; in a correction (key fields); its weight in a correction
// with the weight-edit code (first, second); the second weighing's date and time of a completed
// ticket; in every step; in a second weighing or on a completed ticket (deductions and fees).
enum class Editable { Never, Key, FirstWeight, SecondWeight, SecondTime, Always, Charges };
enum class LabelStyle { Normal, Header, Pass, Status, Balance, Separator };

struct FieldPlace {
  const char* variable;
  int row, column, width;
  const char* picture;
  FieldCheck check;
  int field;  // PROCSAY's field number for FieldCheck::Calculate
  Editable editable;
};

struct LabelPlace {
  std::string text;  // UTF-8; "$CSTAT", "$CRECP", "$CSAYSTAT", "$CREMNAME1".. name a variable
  int row, column, width;
  LabelStyle style;
};

struct ScreenLayout {
  int width, height;  // pixels
  std::vector<LabelPlace> labels;
  std::vector<FieldPlace> fields;
  int weighRow;    // W1 at column 195, W2 at 225; -1 without (documents)
  int buttonRow;   // the twelve picture buttons from column 40, every 15
};

ScreenLayout screenLayout(int kind);

// Dates, times, weights and money are shown centred in their fields; texts and codes from the left.
bool shownCentred(const FieldPlace& field, const xbase::Value& value);

}  // namespace weighing
