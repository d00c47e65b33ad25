// The entry dialog of a transfer: the merchant code (upper case, looked up in the merchant
// table), a pull's password, the dates (today at first) and the modem's telephone number or
// host:port, as its form has them; OK and Cancel (Escape). A refused entry is told and keeps the
// focus, on leaving it and again on OK.
#pragma once

#include <optional>

#include "transfer/pull_form.h"
#include "transfer/screens/transfer_context.h"

namespace transfer::screens {

struct PullDialogLayout {
  PullFormKind kind;
  const char* title;  // UTF-8
  const char* name;   // the dialog's object name
  int width, height;  // pixels
  int buttonRow;      // control units
};

// The entries when OK was pressed.
std::optional<PullEntry> pullDialog(ui::ScreenContext& s, const PullDialogLayout& layout);

}  // namespace transfer::screens
