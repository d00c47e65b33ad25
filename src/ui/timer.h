// A timer of the GUI kit: its action runs on the window thread every period while it is active.
// A tick stops the timer while the action runs and starts it again afterwards (unless the action
// deactivated it), so ticks never overlap, even when the action lets events through.
#pragma once

#include <functional>

class QTimer;

namespace ui {

class Timer {
 public:
  Timer(int periodMs, std::function<void()> action);
  ~Timer();  // release
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void activate();
  void deactivate();
  bool active() const { return wanted_; }

 private:
  void tick();

  QTimer* timer_;
  std::function<void()> action_;
  bool wanted_ = false;
  bool running_ = false;
};

}  // namespace ui
