// The record editor of a code table (CEDIT01 .. CEDIT05), drawn from the table's layout in
// codes/code_editors: adds a record (append) or changes the current one of the table's work
// area, which is current. After an append the new record is current.
#pragma once

#include <functional>

#include "ui/screen_context.h"

namespace codes::screens {

// placeNew: called after an append with the new record current (the browser places it in view).
void CEDIT(ui::ScreenContext& c, int table, bool append, const std::function<void()>& placeNew = {});

}  // namespace codes::screens
