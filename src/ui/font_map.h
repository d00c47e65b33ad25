// Font faces of existing configurations are Windows faces ("MS Sans Serif", "EucrosiaUPC",
// "LilyUPC", ...). A face installed on this machine is used as it is; a Windows face that is not
// becomes the Thai TLWG face of similar use, so that Thai renders well.
#pragma once

#include <functional>
#include <string>

namespace ui {

// The face to ask the font system for. installed tells whether a face exists here.
std::string hostFontFace(const std::string& configured, const std::function<bool(const std::string&)>& installed);

// The same against the faces Qt finds on this machine.
std::string hostFontFace(const std::string& configured);

}  // namespace ui
