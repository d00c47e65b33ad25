// READW1: the scale reading dialog. It opens the port of the scale, polls it on a timer, shows
// the live weight in large digits whose colours tell the reading state, and hands a stable weight
// to the weighing screen that called it.
#pragma once

#include <QFont>
#include <functional>
#include <string>

#include "common/operator_interface.h"
#include "platform/clock.h"
#include "scale/polling_tick.h"
#include "xbase/runtime.h"

class QWidget;

namespace scale::screens {

// What the reading does to the weighing screen that called it (the weighing screens implement it).
class WeighingScreen {
 public:
  virtual ~WeighingScreen() = default;
  // The weight of pass 1 (CWIN) or 2 (CWOUT) was taken and stored in that variable: show it,
  // switch that pass's weigh button off, switch Save on and give it the focus.
  virtual void weightTaken(int pass) = 0;
};

struct ReadingContext {
  xbase::Runtime& rt;
  common::OperatorInterface& ui;
  const platform::Clock& clock;
  // The serial device of scale n (1..4), from the configuration's [Ports] section.
  std::function<std::string(int scale)> deviceOf;
  QFont screenFont;
  QWidget* parent = nullptr;
  TickTiming timing;
};

// Runs the reading for pass 1 (weigh-in) or 2 (weigh-out). A stable weight goes to CWIN or CWOUT
// and the screen is told; otherwise the operator is told that no weight could be had.
void READW1(ReadingContext& context, int pass, WeighingScreen& screen);

}  // namespace scale::screens
