// What a weighing screen works with: the screen context of the code tables (runtime, tables,
// operator, sound, folders, font, parent), the running numbers, the booking, the scale reading,
// and the configuration's "Name" and "Variable" sections as the screen reads them on opening.
#pragma once

#include <functional>
#include <string>

#include "accounts/status_booking.h"
#include "ui/screen_context.h"
#include "scale/screens/weight_dialog.h"
#include "storage/running_numbers.h"

namespace weighing::screens {

struct WeighingContext {
  ui::ScreenContext& screen;
  storage::RunningNumbers& numbers;
  accounts::BookingContext& booking;
  scale::screens::ReadingContext& reading;
  // A key of the configuration file ("Name", "Remark11"), read when the screen opens; empty when
  // absent.
  std::function<std::string(const std::string& section, const std::string& key)> configValue;
};

}  // namespace weighing::screens
