/*
 * Resolves the picture file for a name in the IMAGE folder under CDRV1, and shows it in a modal
 * dialog that a click on the picture closes.
 */
#include "codes/screens/image_viewer.h"

#include <QDialog>

#include "codes/code_tables.h"
#include "platform/file.h"
#include "ui/dialog.h"

namespace codes::screens {

std::string imageFile(ui::ScreenContext& c, const std::string& name) {
  const xbase::Value* drv = c.rt.vars().find("CDRV1");
  // A missing or non-text CDRV1 falls back to ".\". Trailing blanks are cut and a backslash is
  // added, so "C:\POS  " becomes "C:\POS\".
  std::string folder = drv && drv->type() == xbase::Value::Type::Text ? drv->asText() : std::string(".\\");
  folder.erase(folder.find_last_not_of(' ') + 1);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  std::string file = name;
  file.erase(file.find_last_not_of(' ') + 1);
  // Leading blanks go too, so an all-blank name ends up empty.
  file.erase(0, std::min(file.size(), file.find_first_not_of(' ')));
  // Only a plain file name is looked up in IMAGE. Any other name, or a missing file, falls to
  // noimage.bmp, whose own existence is not checked.
  if (platform::isPlainFileName(file)) {
    const std::string path = platform::resolveNoCase(platform::toHostPath(folder + "IMAGE\\" + file, c.paths));
    if (platform::isFile(path)) return path;
  }
  return platform::resolveNoCase(platform::toHostPath(folder + "library\\noimage.bmp", c.paths));
}

void SHOWIMAGE(ui::ScreenContext& c, const std::string& name, const std::string& title) {
  xbase::CallScope entered(c.rt.calls(), "image_viewer", "SHOWIMAGE", {xbase::Value::text(name), xbase::Value::text(title)});
  ui::Dialog dialog(c.parent, 300, 200, "  " + title, c.screenFont);
  QDialog* window = dialog.widget();
  dialog.picture(0, 0, 75, 50, imageFile(c, name), [window](int, int) { window->accept(); });
  dialog.exec();
}

}  // namespace codes::screens
