// What the maintenance dialogs ask before a run: a range of days (a start and an end date, both
// today at first and neither left empty), a set name (1 to 7 characters, upper case, refused with
// its reason as the set name rule of the backup sets says), or both; OK and Cancel (Escape).
// Labels and fields go one under the other from row 10, 15 rows apart, the buttons 20 rows below
// the last field.
#pragma once

#include <string>

#include "ui/screen_context.h"
#include "xbase/date.h"

namespace storage::screens {

struct ChoiceForm {
  std::string title;       // code page 874
  std::string name;        // the dialog's object name
  int labelColumn = 10;
  bool range = true;
  bool setName = false;
};

struct MaintenanceChoice {
  xbase::JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;
  std::string setName;  // trimmed
};

// True with what was entered when OK was pressed.
bool maintenanceChoice(ui::ScreenContext& c, const ChoiceForm& form, MaintenanceChoice& choice);

}  // namespace storage::screens
