/*
 * Passes messages, questions, beeps and notices straight to the base operator. Wait texts and
 * progress go to the base, to a meter given by showOn, or to a progress window rebuilt for each
 * wait text after windowsFor. cancelled_ is set by the Cancel button or the close box and read by
 * cancelRequested. percent_ carries over from one window to the next.
 */
#include "ui/run_operator.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <algorithm>

#include "common/thai_text.h"
#include "ui/dialog.h"
#include "ui/text_fit.h"

namespace ui {

RunOperator::RunOperator(common::OperatorInterface& base) : base_(base) {}
RunOperator::~RunOperator() = default;

void RunOperator::windowsFor(QWidget* parent, const std::string& title, const QFont& font) {
  windows_ = true;
  parent_ = parent;
  title_ = title;
  font_ = font;
}

void RunOperator::waitText(const std::string& text) {
  if (!windows_) {
    base_.waitText(text);
    return;
  }
  // Any earlier meter is dropped, including one from showOn. Until the next wait text, progress
  // only updates percent_ and does not reach the base.
  meter_ = nullptr;
  window_.reset();
  if (text.empty()) return;
  window_ = std::make_unique<Dialog>(parent_, 300, 90, title_, font_);
  QDialog* w = window_->widget();
  w->setObjectName("runProgress");
  QLabel* label = window_->label(6, 5, text, 140, 12);
  label->setObjectName("text");
  label->setAlignment(Qt::AlignCenter);
  meter_ = window_->meter(20, 5, 140, 6, 100);
  meter_->setObjectName("meter");
  meter_->setValue(percent_);
  meter_->setTextVisible(false);
  window_->button(29, 57, 35, 14, common::thai("&ยกเลิก"), [this] { cancel(); }, ButtonRole::Cancel)
      ->setObjectName("cancel");
  // The close box asks the same as Cancel; the window stays until the run takes it down.
  window_->setClosingTest([this] {
    cancel();
    return false;
  });
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  fitTitle(*w);
  QApplication::processEvents();
}

void RunOperator::progress(long done, long total) {
  // For example, done 30 of total 120 gives 25. A done past total is capped at 100, and a total of
  // 0 gives 0.
  percent_ = total > 0 ? static_cast<int>(std::min(done, total) * 100 / total) : 0;
  if (!meter_) {
    if (!windows_) base_.progress(done, total);
    return;
  }
  meter_->setValue(percent_);
  // The Cancel button's click, and the meter's painting, happen here between two steps.
  QApplication::processEvents();
}

void RunOperator::refresh() {
  if (meter_) QApplication::processEvents();
  else base_.refresh();
}

bool RunOperator::cancelRequested() {
  // Handles a Cancel click still waiting in the event queue before the flag is read.
  if (window_) QApplication::processEvents();
  return cancelled_ || base_.cancelRequested();
}

}  // namespace ui
