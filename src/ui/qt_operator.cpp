/*
 * Puts the operator interface on Qt widgets. Message and question boxes are modal; they get Thai
 * button captions and are widened to fit their title. The wait label and the progress dialog are
 * kept in wait_ and progress_ between calls: each is made on first use and destroyed when the work
 * signals its end. All texts come in code page 874 and pass through toQt.
 */
#include "ui/qt_operator.h"

#include <QMainWindow>
#include <QStatusBar>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>

#include "ui/qt_text.h"
#include "ui/standard_dialogs.h"
#include "ui/text_fit.h"

namespace ui {

QtOperator::QtOperator(QWidget* parent) : parent_(parent) {}

QtOperator::~QtOperator() = default;

namespace {
void box(QWidget* parent, QMessageBox::Icon icon, const std::string& text, const std::string& title) {
  // With no parent_, the box is placed over whichever window is active when it opens.
  QMessageBox b(icon, toQt(title), toQt(text), QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
  setThaiButtons(b);
  // Both run before exec, because fitTitle's spacer must be in the layout before the box lays
  // itself out on showing.
  fitTitle(b);
  b.exec();
}
}  // namespace

void QtOperator::message(const std::string& text, const std::string& title) {
  box(parent_, QMessageBox::Information, text, title);
}

void QtOperator::alert(const std::string& text, const std::string& title) {
  box(parent_, QMessageBox::Warning, text, title);
}

bool QtOperator::askYesNo(const std::string& text, const std::string& title, bool defaultYes) {
  QMessageBox b(QMessageBox::Question, toQt(title), toQt(text), QMessageBox::Yes | QMessageBox::No,
                parent_ ? parent_ : QApplication::activeWindow());
  b.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
  // Escape and the close box count as No, so askYesNo returns false.
  b.setEscapeButton(QMessageBox::No);
  setThaiButtons(b);
  fitTitle(b);
  return b.exec() == QMessageBox::Yes;
}

void QtOperator::waitText(const std::string& text) {
  if (text.empty()) {
    wait_.reset();
    return;
  }
  if (!wait_) {
    wait_ = std::make_unique<QLabel>();
    // The label becomes a top-level window with no title bar, standing on its own over the
    // program.
    wait_->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    wait_->setAlignment(Qt::AlignCenter);
    wait_->setMargin(24);
    wait_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  }
  wait_->setText(toQt(text));
  wait_->adjustSize();
  wait_->show();
  // Lets the label paint at once, since the caller's work keeps the event loop from running.
  QApplication::processEvents();
}

void QtOperator::progress(long done, long total) {
  // If total is 0, or done has reached total, the dialog is taken down; the next call with work
  // left builds a new one.
  if (total <= 0 || done >= total) {
    progress_.reset();
    return;
  }
  if (!progress_) {
    progress_ = std::make_unique<QProgressDialog>(parent_);
    progress_->setCancelButton(nullptr);
    progress_->setWindowModality(Qt::ApplicationModal);
    // Jobs that end within half a second never show the dialog.
    progress_->setMinimumDuration(500);
  }
  // Counts above what an int holds are scaled down together.
  int scale = 1;
  while (total / scale > 1000000) scale *= 10;
  // For example, total 25,000,000 leaves the loop with scale 100, so the range is 0 to 250,000 and
  // done 12,345,678 shows as 123,456.
  progress_->setRange(0, static_cast<int>(total / scale));
  progress_->setValue(static_cast<int>(done / scale));
  QApplication::processEvents();
}

void QtOperator::beep() {
  if (sound_) sound_->tone(900, 55);
  else QApplication::beep();
}

void QtOperator::refresh() { QApplication::processEvents(); }



void QtOperator::notice(const std::string& text) {
  // The text goes to the first top-level main window found; with none, it is dropped.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(w)) {
      main->statusBar()->showMessage(toQt(text), 5000);
      return;
    }
}

}  // namespace ui
