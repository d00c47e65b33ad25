// The dialog geometry of the screens: a dialog is given in screen pixels, the controls in it by
// row, column, width and height in control units of two pixels each.
#pragma once

#include <QRect>

namespace ui {

constexpr int kPixelsPerUnit = 2;

inline QRect controlRect(int row, int column, int width, int height) {
  return QRect(column * kPixelsPerUnit, row * kPixelsPerUnit, width * kPixelsPerUnit, height * kPixelsPerUnit);
}

}  // namespace ui
