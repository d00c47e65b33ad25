// What the main window offers, as data: the menu tree, the toolbar and the areas of the main
// picture, each entry with its caption, message-bar text, permission number (0: none) and the
// name of the action it runs. The window (shell/screens/main_window) draws them and runs the
// actions the application gives it by name. Texts are UTF-8 here.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct MenuEntry {
  std::string caption;  // "-" for a separator line
  std::string message;
  int permission = 0;
  std::string action;                // empty for a sub-menu or separator
  std::vector<MenuEntry> children;   // a sub-menu
};

struct ToolButton {
  const char* picture;  // file in CDRV1 "library\"
  const char* tooltip;
  const char* message;
  bool gap;
  int permission;
  std::string action;
  const char* key;  // its keyboard shortcut, named in the tooltip
};

struct PictureArea {
  int top, bottom, left, right;  // inclusive, pixels of the picture
  int permission;
  const char* action;
};

// The menu bar; server (CSERVER "Y") decides whether the transfer entries run the server's or
// the client's side.
std::vector<MenuEntry> mainMenu(bool server);
std::vector<ToolButton> toolbar(bool server);
// The first area that holds the point, or nullptr.
const PictureArea* pictureAreaAt(int row, int column);

// The window title: "  โปรแกรมชั่งรถบรรทุก สำหรับ " followed by CHLINE (code page 874).
std::string mainTitle(const std::string& companyLine);

constexpr int kMainPictureWidth = 600;
constexpr int kMainPictureHeight = 400;

}  // namespace shell
