// The first start: the program found no configuration, so it offers to make a new installation
// (its folder, chosen or typed, the yard's name, and the first administrator's code and password
// twice), made by createInstallation as yardscale-tool init makes it, or to open the
// configuration file of an installation there is already. Whichever it is becomes the user's
// configuration (rememberConfiguration), so the next start finds it. Cancel makes nothing.
#pragma once

#include <QFont>
#include <optional>
#include <string>

#include "app/config_location.h"
#include "app/installation.h"
#include "common/operator_interface.h"
#include "platform/clock.h"

class QWidget;

namespace app {

struct FirstStart {
  std::string config;                    // the configuration to start on; empty: cancelled
  std::optional<Account> administrator;  // a new installation's administrator, logged in at once
};

// Runs the offer until the operator has made or chosen a configuration, or cancelled. Messages
// go to ui; the wait while the installation is made shows in a wait window.
FirstStart offerFirstStart(QWidget* parent, const LookupPlaces& places, common::OperatorInterface& ui,
                           const platform::Clock& clock, const QFont& font = QFont());

}  // namespace app
