// The Qt application a command of the tool needs to draw a PDF: none when one exists already,
// else a new one, on the offscreen platform when there is no display.
#pragma once

#include <QGuiApplication>
#include <memory>

namespace app {

std::unique_ptr<QGuiApplication> offscreenApplication();

}  // namespace app
