/*
 * Wraps a QTimer whose timeout calls tick(); wanted_ holds whether the caller wants ticks,
 * running_ whether the action is under way.
 */
#include "ui/timer.h"

#include <QTimer>

namespace ui {

Timer::Timer(int periodMs, std::function<void()> action) : timer_(new QTimer), action_(std::move(action)) {
  timer_->setInterval(periodMs);
  QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
}

Timer::~Timer() { delete timer_; }

void Timer::activate() {
  wanted_ = true;
  if (!running_) timer_->start();
}

void Timer::deactivate() {
  wanted_ = false;
  timer_->stop();
}

void Timer::tick() {
  // A timeout already queued when the action lets events through is dropped here.
  if (running_) return;
  timer_->stop();
  running_ = true;
  if (action_) action_();
  running_ = false;
  if (wanted_) timer_->start();
}

}  // namespace ui
