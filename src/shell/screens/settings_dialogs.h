// The settings dialogs: VARSET (folders, serial ports, running numbers, prices and interest
// tiers, switches), FONTSEL (the report and ticket fonts) and DTSET (the computer's date).
#pragma once

#include <QFont>
#include <functional>
#include <string>
#include <vector>

#include "common/operator_interface.h"
#include "platform/process.h"
#include "shell/config.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

class QWidget;

namespace shell::screens {

struct SettingsContext {
  xbase::Runtime& rt;
  storage::TableAccess& access;
  common::OperatorInterface& ui;
  Configuration& config;
  QFont screenFont;
  QWidget* parent = nullptr;
};

// Shows the settings; however it is closed, saves the configuration (SAVEINI) and writes back
// the running numbers the operator changed. Nothing when the running-number table cannot be
// had for 10 seconds ("Variable dead lock !").
void VARSET(SettingsContext& c);

// The font chooser of font n (1..6); writes the eighteen font keys in every case.
void FONTSEL(SettingsContext& c, int n);

// Asks the system to set the date (it may ask for authorisation); the program itself has no
// right to. runs the system's tool; the operator is told when it could not be done.
using SystemCommand = std::function<platform::ProcessResult(const std::string& program, const std::vector<std::string>& args)>;
void DTSET(SettingsContext& c, const SystemCommand& run = platform::runProcess);

}  // namespace shell::screens
