/*
 * Maps a configured face name to one the font system can supply and builds screen fonts from it.
 * hostFontFace keeps a face that is installed. Otherwise it looks up the trimmed, lower-cased name
 * in a fixed table of substitutes, and failing that falls back to Loma. The one-argument overload
 * asks QFontDatabase, and screenFont goes through that overload.
 */
#include "ui/font_map.h"

#include <cmath>

#include <QFontDatabase>
#include <cctype>

namespace ui {

namespace {

// Only spaces are trimmed. An empty or all-space name gives an empty key, which matches no table
// entry.
std::string lowerTrimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  std::string out = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Substitute {
  const char* windows;  // lower case
  const char* tlwg;
};
// Screen faces become Loma; the UPC print faces the TLWG face of the same kind of letter.
const Substitute kSubstitutes[] = {
    {"ms sans serif", "Loma"},        {"microsoft sans serif", "Loma"}, {"tahoma", "Loma"},
    {"ms shell dlg", "Loma"},         {"system", "Loma"},               {"angsanaupc", "Kinnari"},
    {"angsana new", "Kinnari"},       {"eucrosiaupc", "Norasi"},        {"lilyupc", "Laksaman"},
    {"browalliaupc", "Garuda"},       {"browallia new", "Garuda"},      {"cordiaupc", "Umpush"},
    {"cordia new", "Umpush"},         {"freesiaupc", "Sawasdee"},       {"irisupc", "Sawasdee"},
    {"jasmineupc", "Sawasdee"},       {"dilleniaupc", "Norasi"},        {"kodchiangupc", "Kinnari"},
    {"courier new", "Tlwg Typo"},     {"courier", "Tlwg Typo"},
};

}  // namespace

std::string hostFontFace(const std::string& configured, const std::function<bool(const std::string&)>& installed) {
  // An empty name is never passed to installed.
  if (!configured.empty() && installed(configured)) return configured;
  const std::string key = lowerTrimmed(configured);
  // A table substitute is returned without checking that it is installed.
  for (const Substitute& s : kSubstitutes)
    if (key == s.windows) return s.tlwg;
  // An unknown face: the screen face, which every Thai text can be shown in.
  if (installed("Loma")) return "Loma";
  // Without Loma, the configured face is kept as it is. If nothing was configured, Loma is named
  // anyway.
  return configured.empty() ? std::string("Loma") : configured;
}

std::string hostFontFace(const std::string& configured) {
  return hostFontFace(configured, [](const std::string& face) {
    return QFontDatabase::hasFamily(QString::fromStdString(face));
  });
}

QFont screenFont(const std::string& face, double height) {
  QFont font(QString::fromStdString(hostFontFace(face)));
  // The height's absolute value, truncated, with 13 pixels as the floor: -11 gives 13, and -16.7
  // gives 16. A positive height or zero is treated the same way, so zero gives 13.
  font.setPixelSize(std::max(13, static_cast<int>(std::abs(height))));
  return font;
}

}  // namespace ui
