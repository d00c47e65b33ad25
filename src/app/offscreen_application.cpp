/*
 * Creates the Qt application a PDF-drawing command needs, switching to the offscreen platform only
 * when no platform or display is named. Qt keeps argc and argv for the application's lifetime,
 * hence the statics.
 */
#include "app/offscreen_application.h"

#include <cstdlib>

namespace app {

std::unique_ptr<QGuiApplication> offscreenApplication() {
  if (QCoreApplication::instance()) return nullptr;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "yardscale-tool";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace app
