// A wait window: a small window with a title and a message shown while an action runs; the
// action can replace the message (the step it is at).
#pragma once

#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace ui {

class WaitWindow {
 public:
  // Texts are code page 874.
  void setText(const std::string& message);
  std::string text() const;

 private:
  friend void waitWindow(QWidget*, const std::string&, const std::string&, const std::function<void(WaitWindow&)>&);
  explicit WaitWindow(QLabel* label) : label_(label) {}
  QLabel* label_;
};

// Shows the window, runs the action, and takes the window down again (also when the action
// throws).
void waitWindow(QWidget* parent, const std::string& title, const std::string& message,
                const std::function<void(WaitWindow&)>& action);

}  // namespace ui
