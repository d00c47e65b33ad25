// GETTRUCK's plate dialog and GETTABLE's list of the trucks waiting for their second weighing.
#pragma once

#include <optional>
#include <string>

#include "weighing/screens/weighing_context.h"

namespace weighing::screens {

// The plate typed or chosen from the waiting list, upper-cased; nothing when cancelled.
std::optional<std::string> askPlate(WeighingContext& c);

}  // namespace weighing::screens
