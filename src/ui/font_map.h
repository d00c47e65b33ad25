// Font faces of existing configurations are Windows faces ("MS Sans Serif", "EucrosiaUPC",
// "LilyUPC", ...). A face installed on this machine is used as it is; a Windows face that is not
// becomes the Thai TLWG face of similar use, so that Thai renders well.
#pragma once

#include <QFont>
#include <functional>
#include <string>

namespace ui {

// The face to ask the font system for. installed tells whether a face exists here.
std::string hostFontFace(const std::string& configured, const std::function<bool(const std::string&)>& installed);

// The same against the faces Qt finds on this machine.
std::string hostFontFace(const std::string& configured);

// A screen font from the configuration's face and height (negative: character height in
// pixels); small heights are raised so that Thai vowels and tone marks stay legible.
QFont screenFont(const std::string& face, double height);

}  // namespace ui
