// An operator that records what the program tells it and answers questions from a script, and
// a sound player that records what it was asked to play.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/operator_interface.h"
#include "platform/sound.h"

namespace testsupport {

class ScriptedOperator : public common::OperatorInterface {
 public:
  struct Said {
    std::string kind, text, title;
  };
  void message(const std::string& text, const std::string& title) override { said.push_back({"message", text, title}); }
  void alert(const std::string& text, const std::string& title) override { said.push_back({"alert", text, title}); }
  bool askYesNo(const std::string& text, const std::string& title, bool defaultYes) override {
    said.push_back({"question", text, title});
    if (onAsk) onAsk();
    if (answers.empty()) return defaultYes;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void waitText(const std::string& text) override { said.push_back({"wait", text, ""}); }
  void progress(long, long) override { ++progressCalls; }
  bool cancelRequested() override { return cancelAfterProgress >= 0 && progressCalls >= cancelAfterProgress; }
  void beep() override { said.push_back({"beep", "", ""}); }
  void notice(const std::string& text) override { notices.push_back(text); }
  void refresh() override {
    ++refreshes;
    if (onRefresh) onRefresh(refreshes);
  }

  std::vector<Said> said;
  std::vector<std::string> notices;  // apart: they ask nothing of the operator
  std::deque<bool> answers;
  int refreshes = 0;
  int progressCalls = 0;
  int cancelAfterProgress = -1;  // the operator cancels once this many progress steps were shown
  std::function<void(int)> onRefresh;
  std::function<void()> onAsk;  // runs while a question is up, before it is answered
};

class RecordingSound : public platform::Sound {
 public:
  struct Played {
    std::string path;
    Mode mode;
    int flags;
  };
  void play(const std::string& path, Mode mode, int flags) override { played.push_back({path, mode, flags}); }
  void tone(int hertz, int ms) override { tones.emplace_back(hertz, ms); }
  std::vector<Played> played;
  std::vector<std::pair<int, int>> tones;
};

}  // namespace testsupport
