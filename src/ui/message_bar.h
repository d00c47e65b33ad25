// The main window's message bar speaks for the control the operator is on: while a control with
// a message (its status tip) has the focus, in any window over the main one, the bar shows that
// message; once the focus is on a control without one, or on none, the bar shows its own text
// again. A notice put there meanwhile stays until it times out.
#pragma once

class QStatusBar;

namespace ui {

void showFocusMessages(QStatusBar* bar);

}  // namespace ui
