// SACTION: the first row, the last row, or a text search in a browse of a document or report
// list. The search steps forward from the record after the highlighted one until the expression
// (evaluated as text on each record, upper-cased) contains the text, trimmed and upper-cased;
// at the end of the table it goes back to where it started and says "ไม่พบข้อความที่ระบุ".
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "ui/browse.h"
#include "xbase/runtime.h"

namespace ui {

// action 1: first row; 2: last row; 3: search. Always true (it may stand as a field's VALID).
bool SACTION(xbase::Runtime& rt, common::OperatorInterface& ui, Browse& browse, int action, const std::string& text,
             const std::string& expression);

}  // namespace ui
