// A wait the operator can cancel, for work that waits on another station (a period closing
// under way, bookings finishing): called again and again while the wait lasts, it shows a small
// window with the text and a cancel button, keeps the screen alive, and says false once the
// operator cancelled. The window goes away by itself shortly after the calls stop.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace ui {

// title and prefix are code page 874; the text shown is prefix + what each call names.
std::function<bool(const std::string& holder)> cancellableWait(QWidget* parent, const std::string& title,
                                                               const std::string& prefix);

}  // namespace ui
