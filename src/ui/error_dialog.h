// The error handler's dialog: the error description, the list of calls with the first selected,
// "See Error.log file" (opens the log in the desktop's text editor and leaves the dialog open)
// and the buttons "&Quit" always, "&Retry" and "&Default" when the error allows them, placed as
// the handler's screen states. Closing it otherwise counts as "&Quit".
#pragma once

#include <string>
#include <vector>

#include "shell/error_handler.h"

class QWidget;

namespace ui {

struct ErrorButton {
  shell::ErrorChoice choice;
  const char* caption;
  int column;  // control units, on the button row
  bool isDefault;
};
// The buttons offered and where they stand.
std::vector<ErrorButton> errorDialogButtons(bool canRetry, bool canDefault);

class QtErrorDialog : public shell::ErrorDialog {
 public:
  // logPath: the file "See Error.log file" opens.
  QtErrorDialog(std::string logPath, QWidget* parent = nullptr);
  shell::ErrorChoice choose(const std::string& description, const std::vector<std::string>& calls, bool canRetry,
                            bool canDefault) override;
  void fatal(const std::string& text) override;

  // Dialog title; the same in every installation.
  static constexpr const char* kTitle = "yardscale - program error";
  static constexpr int kWidth = 300, kHeight = 250, kButtonRow = 112;

 private:
  std::string logPath_;
  QWidget* parent_;
};

}  // namespace ui
