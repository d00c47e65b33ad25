// The operator interface on Qt: message boxes with the section's title, yes/no questions with
// the stated default button, a wait window whose text the work can replace, a progress meter,
// the short beep, and event processing during long work.
#pragma once

#include <memory>

#include "common/operator_interface.h"
#include "platform/sound.h"

class QWidget;
class QLabel;
class QProgressDialog;

namespace ui {

class QtOperator : public common::OperatorInterface {
 public:
  // parent: the window the boxes belong to (nullptr: the active window).
  explicit QtOperator(QWidget* parent = nullptr);
  ~QtOperator() override;
  // The beep is a 900 Hz tone of one clock tick on this player (the desktop's bell without one).
  void setSound(platform::Sound* sound) { sound_ = sound; }

  void message(const std::string& text, const std::string& title) override;
  void alert(const std::string& text, const std::string& title) override;
  bool askYesNo(const std::string& text, const std::string& title, bool defaultYes) override;
  void waitText(const std::string& text) override;
  void progress(long done, long total) override;
  void beep() override;
  // In the status bar of the program's main window, for a few seconds.
  void notice(const std::string& text) override;
  void refresh() override;

 private:
  QWidget* parent_;
  platform::Sound* sound_ = nullptr;
  std::unique_ptr<QLabel> wait_;
  std::unique_ptr<QProgressDialog> progress_;
};

}  // namespace ui
