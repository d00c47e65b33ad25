// The main window: menu bar, toolbar, the main picture with its click areas and the message
// bar with clock and date. Every entry asks AUTHCHK for its permission number at level 1 and
// then runs the action of its name from the table the application gives; an action the table
// lacks is not in this version and is shown disabled. Every way of closing passes through FINISH.
#pragma once

#include <QFont>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/operator_interface.h"
#include "platform/host_path.h"
#include "xbase/runtime.h"

class QMainWindow;
class QWidget;

namespace shell::screens {

// The tooltip of what this version does not have.
constexpr const char* kNotAvailable = "ยังไม่มีในรุ่นนี้";  // UTF-8: not in this version

struct MainWindowContext {
  xbase::Runtime& rt;
  common::OperatorInterface& ui;
  platform::PathMap paths;
  QFont screenFont;  // OFONT0
  // By action name ("TRKPROC1", "POPCODE(2)", "VARSET", "NOTEPAD" ...); "EXIT" is the window's own.
  std::map<std::string, std::function<void()>> actions;
  // Told of a picture file of the installation that could not be read (a stand-in is shown).
  std::function<void(const std::string& file)> missingPicture;
};

class MainWindow {
 public:
  explicit MainWindow(MainWindowContext& context);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window maximised (sound cue 2) and returns when it has closed: exit code 0.
  int run();
  // What a click at that point of the main picture does; the action name reached, or "" for
  // a point outside every area.
  std::string clickPicture(int row, int column);
  QMainWindow* widget();

 private:
  class Window;
  void perform(int permission, const std::string& action);
  std::string installationFile(const std::string& name) const;

  MainWindowContext& c_;
  Window* window_;
};

// The exit confirmation: true when the operator confirmed.
bool FINISH(MainWindowContext& context, QWidget* parent);

}  // namespace shell::screens
