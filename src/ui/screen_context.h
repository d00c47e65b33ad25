// What a screen of the program works with: the runtime, the tables, the operator, the sound, the
// folders, the screen font and the parent window.
#pragma once

#include <QFont>

#include "common/operator_interface.h"
#include "platform/host_path.h"
#include "platform/sound.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

class QWidget;

namespace ui {

struct ScreenContext {
  xbase::Runtime& rt;
  storage::TableAccess& access;
  common::OperatorInterface& ui;
  platform::Sound& sound;
  platform::PathMap paths;
  QFont screenFont;  // OFONT0
  QWidget* parent = nullptr;
};

}  // namespace ui
