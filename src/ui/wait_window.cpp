/*
 * Builds a dialog holding one centred label, shows it, and hands the action a WaitWindow over that
 * label. The dialog is owned by a unique_ptr, so it is destroyed when waitWindow returns or the
 * action throws.
 */
#include "ui/wait_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "ui/qt_text.h"

namespace ui {

void WaitWindow::setText(const std::string& message) {
  label_->setText(toQt(message));
  // Lets the new text paint without handling keys or clicks, so the operator sees the step while
  // the action keeps the thread busy.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string WaitWindow::text() const { return fromQt(label_->text()); }

void waitWindow(QWidget* parent, const std::string& title, const std::string& message,
                const std::function<void(WaitWindow&)>& action) {
  auto window = std::make_unique<QDialog>(parent ? parent : QApplication::activeWindow());
  window->setObjectName("waitWindow");
  window->setWindowTitle(toQt(title));
  auto* layout = new QVBoxLayout(window.get());
  auto* label = new QLabel(toQt(message), window.get());
  label->setMinimumWidth(280);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  window->show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  WaitWindow wait(label);
  action(wait);
}

}  // namespace ui
