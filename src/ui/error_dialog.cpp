/*
 * Builds and runs the error handler's modal dialog and its fatal message box. choose lays out the
 * description, the list of calls, the log button and the buttons that errorDialogButtons yields on
 * a fixed-size QDialog. It runs the dialog and returns the choice stored by the clicked button.
 * fatal shows a critical QMessageBox with one OK button. Both use the given parent or, when there
 * is none, the active window.
 */
#include "ui/error_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "ui/dialog_geometry.h"
#include "ui/text_fit.h"
#include "ui/standard_dialogs.h"

namespace ui {

std::vector<ErrorButton> errorDialogButtons(bool canRetry, bool canDefault) {
  // Each bool adds 0 or 1, so count is 1, 2 or 3. With Retry only, count is 2: Quit stands at
  // column 37 and Retry at 82, and neither is default. With both, Retry is at 13, Quit at 60 as
  // the default, and Default at 108.
  const int count = 1 + canRetry + canDefault;
  std::vector<ErrorButton> out;
  // "&Retry" leads when it is one of three (or comes second of two).
  if (canRetry) out.push_back(ErrorButton{shell::ErrorChoice::Retry, "&Retry", count == 2 ? 82 : 13, false});
  // Quit is inserted first whatever else is offered. It is the default button only when count is 1
  // or 3, so a two-button dialog has no default.
  out.insert(out.begin(), ErrorButton{shell::ErrorChoice::Quit, "&Quit", count == 2 ? 37 : 60, count != 2});
  if (canDefault) out.push_back(ErrorButton{shell::ErrorChoice::Default, "&Default", 108, false});
  return out;
}

QtErrorDialog::QtErrorDialog(std::string logPath, QWidget* parent) : logPath_(std::move(logPath)), parent_(parent) {}

shell::ErrorChoice QtErrorDialog::choose(const std::string& description, const std::vector<std::string>& calls,
                                         bool canRetry, bool canDefault) {
  // The dialog lives on the stack. Every widget below is its child and goes with it when choose
  // returns.
  QDialog dialog(parent_ ? parent_ : QApplication::activeWindow());
  dialog.setObjectName("errorDialog");
  dialog.setWindowTitle(kTitle);
  dialog.setFixedSize(kWidth, kHeight);
  auto* text = new QLabel(QString::fromStdString(description), &dialog);
  text->setObjectName("description");
  text->setTextFormat(Qt::PlainText);  // an ampersand shows as itself
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setGeometry(controlRect(3, 22, 148 - 22, 25 - 3));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("calls");
  list->setGeometry(controlRect(33, 3, 145, 78));
  for (const std::string& c : calls) list->addItem(QString::fromStdString(c));
  // Selects the first call only when there is one.
  if (list->count()) list->setCurrentRow(0);
  auto* listLabel = new QLabel("&Stack List", &dialog);
  listLabel->setBuddy(list);
  listLabel->setGeometry(controlRect(24, 6, 40, 8));
  auto* see = new QPushButton("See Error.log file", &dialog);
  see->setObjectName("seeLog");
  // Not auto-default, so while this button has the focus Enter does not open the log.
  see->setAutoDefault(false);
  see->setGeometry(controlRect(21, 100, 47, 10));
  QObject::connect(see, &QPushButton::clicked, [this] {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(logPath_)));
  });
  // Quit holds until a button overwrites it. The button lambdas capture dialog and chosen by
  // reference, which holds only because exec() returns before both leave scope.
  shell::ErrorChoice chosen = shell::ErrorChoice::Quit;
  for (const ErrorButton& b : errorDialogButtons(canRetry, canDefault)) {
    auto* button = new QPushButton(b.caption, &dialog);
    // The caption without its ampersand, lower-cased: "&Retry" becomes "retry".
    button->setObjectName(QString(b.caption).remove('&').toLower());
    button->setGeometry(controlRect(kButtonRow, b.column, 30, 11));
    button->setDefault(b.isDefault);
    button->setAutoDefault(b.isDefault);
    const shell::ErrorChoice choice = b.choice;
    QObject::connect(button, &QPushButton::clicked, [&dialog, &chosen, choice] {
      chosen = choice;
      dialog.accept();
    });
    if (b.isDefault) button->setFocus();
  }
  fitTexts(&dialog);
  // A rejected dialog (Escape or the close box) counts as Quit, whatever chosen holds.
  if (dialog.exec() != QDialog::Accepted) return shell::ErrorChoice::Quit;
  return chosen;
}

void QtErrorDialog::fatal(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, kTitle, QString::fromStdString(text), QMessageBox::Ok,
                  parent_ ? parent_ : QApplication::activeWindow());
  setThaiButtons(box);
  box.exec();
}

}  // namespace ui
