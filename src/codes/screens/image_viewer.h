// SHOWIMAGE: a small viewer of a picture of the installation's IMAGE folder (CDRV1 + "IMAGE\"),
// or of "library\noimage.bmp" when that file does not exist; a click on the picture closes it.
// Offered to stored expressions.
#pragma once

#include <string>

#include "ui/screen_context.h"

namespace codes::screens {

// The host path of the picture shown for that name (trimmed): the named file in IMAGE when it
// exists, else noimage.bmp. A name that would leave the folder counts as missing.
std::string imageFile(ui::ScreenContext& c, const std::string& name);
void SHOWIMAGE(ui::ScreenContext& c, const std::string& name, const std::string& title);

}  // namespace codes::screens
