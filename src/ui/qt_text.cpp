/*
 * Converts between code page 874 byte strings and Qt strings by way of UTF-8.
 */
#include "ui/qt_text.h"

#include "xbase/codepage.h"

namespace ui {

QString toQt(const std::string& cp874) { return QString::fromStdString(xbase::cp874ToUtf8(cp874)); }

std::string fromQt(const QString& text) { return xbase::utf8ToCp874(text.toStdString()); }

}  // namespace ui
