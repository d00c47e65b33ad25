// Texts that fit their controls. The layouts were drawn for the narrower faces of another
// system; the Thai faces here are wider, so a label or button whose text would be cut is fitted
// instead: widened into free space beside it, else drawn in a smaller size of its font. And the
// check the screens' tests run over every window: no text cut, no two controls over each other.
#pragma once

#include <QLabel>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// True when the text of a label or button fits the rectangle it is drawn in, in the font it is
// drawn with (a control without text fits).
bool textFits(const QWidget* control);

// Makes the text of a label or button fit: wider into the free space beside it (never over a
// sibling control nor past its parent), else a smaller size of the font it was given (not below
// kSmallestFit of it). Only the font is changed when widen is false.
constexpr double kSmallestFit = 0.6;
void fitText(QWidget* control, bool widen = true);
// fitText for every label and button of a window.
void fitTexts(QWidget* window);

// What the title bar of a window needs beside its caption: the icon and the window's buttons.
constexpr int kTitleBarExtras = 128;
// Widens a window laid out by its contents (a message box, a standard dialog) that would be
// narrower than its caption needs.
void fitTitle(QWidget& window);

// What an operator would see wrong in a window: a caption the window is too narrow for, a text
// that does not fit its control, two controls (siblings, both shown) over each other. One line
// each, naming the controls.
std::vector<std::string> layoutFaults(const QWidget* window);

// A label whose text is fitted whenever it is drawn, for texts set while the window is open
// (a balance line, a warning): a smaller font, never a cut.
class FittedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
