// The one place where the program's code page 874 texts become Qt's Unicode strings and back.
#pragma once

#include <QString>
#include <string>

namespace ui {

QString toQt(const std::string& cp874);
std::string fromQt(const QString& text);

}  // namespace ui
