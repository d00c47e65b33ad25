// How the domain speaks to the operator: messages with a title, alerts, yes/no questions with a
// default, progress and wait texts, a beep, and a chance for the screen to repaint. ui/
// implements it on Qt; tests use a scripted implementation. Texts are code page 874.
#pragma once

#include <string>

namespace common {

class OperatorInterface {
 public:
  virtual ~OperatorInterface() = default;
  virtual void message(const std::string& text, const std::string& title) = 0;
  virtual void alert(const std::string& text, const std::string& title) = 0;
  virtual bool askYesNo(const std::string& text, const std::string& title, bool defaultYes) = 0;
  // A wait text shown until cleared with an empty text; progress in parts of total.
  virtual void waitText(const std::string& text) = 0;
  virtual void progress(long done, long total) = 0;
  virtual void beep() = 0;
  // A short notice that needs no answer (a save done), shown in the message bar.
  virtual void notice(const std::string& text) = 0;
  // Lets pending screen updates happen (long work and played speech call it).
  virtual void refresh() = 0;
  // Whether the operator asked to stop the long work under way (a Cancel button, Ctrl-C). Work
  // that can stop between records asks after each one; an operator that cannot ask says no.
  virtual bool cancelled() { return false; }
};

// Tells nothing and takes every question's default: for runs without an operator (benchmarks,
// fuzzing).
class SilentOperator : public OperatorInterface {
 public:
  void message(const std::string&, const std::string&) override {}
  void alert(const std::string&, const std::string&) override {}
  bool askYesNo(const std::string&, const std::string&, bool defaultYes) override { return defaultYes; }
  void waitText(const std::string&) override {}
  void progress(long, long) override {}
  void beep() override {}
  void notice(const std::string&) override {}
  void refresh() override {}
};

}  // namespace common
