#include "ui/print_preview.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "common/thai_text.h"
#include "ui/qt_text.h"

namespace ui {

using common::thai;

bool showPrintPreview(QWidget* parent, QPrinter& printer, const std::string& title,
                      const std::function<void(QPrinter&, bool forPreview)>& paint, const std::function<void()>& print,
                      const std::function<bool()>& stopped) {
  QDialog window(parent ? parent : QApplication::activeWindow());
  window.setWindowTitle(toQt(title));
  window.setObjectName("printPreview");
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new QHBoxLayout;
  layout->addLayout(bar);
  auto* preview = new QPrintPreviewWidget(&printer, &window);
  preview->setObjectName("pages");
  layout->addWidget(preview, 1);
  bool printing = false;
  QObject::connect(preview, &QPrintPreviewWidget::paintRequested,
                   [&paint, &printing](QPrinter* p) { paint(*p, !printing); });

  auto* page = new QLabel(&window);
  page->setObjectName("page");
  auto showPage = [preview, page] {
    page->setText(toQt(thai("หน้า ")) + QString("%1/%2").arg(preview->currentPage()).arg(preview->pageCount()));
  };
  QObject::connect(preview, &QPrintPreviewWidget::previewChanged, showPage);
  // Turning to a page moves the view without a change signal, and scrolling signals only some
  // page changes: the label follows the view's position.
  if (auto* view = preview->findChild<QGraphicsView*>())
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, &window, showPage);

  bool printed = false;
  struct Control {
    const char* name;
    const char* caption;  // UTF-8
    QKeySequence key;
    std::function<void()> action;
  };
  const Control controls[] = {
      {"print", "พิมพ์", QKeySequence(Qt::CTRL | Qt::Key_P),
       [&] {
         printing = true;
         if (print) print();
         else preview->print();
         printed = true;
         window.accept();
       }},
      {"fitWidth", "เต็มความกว้าง", QKeySequence(Qt::CTRL | Qt::Key_W), [preview] { preview->fitToWidth(); }},
      {"fitPage", "เต็มหน้า", QKeySequence(Qt::CTRL | Qt::Key_F), [preview] { preview->fitInView(); }},
      {"zoomIn", "ขยาย", QKeySequence(Qt::CTRL | Qt::Key_Plus), [preview] { preview->zoomIn(); }},
      {"zoomOut", "ย่อ", QKeySequence(Qt::CTRL | Qt::Key_Minus), [preview] { preview->zoomOut(); }},
      {"first", "หน้าแรก", QKeySequence(Qt::Key_Home), [preview] { preview->setCurrentPage(1); }},
      {"previous", "หน้าก่อน", QKeySequence(Qt::Key_PageUp),
       [preview] { preview->setCurrentPage(preview->currentPage() - 1); }},
      {"next", "หน้าถัดไป", QKeySequence(Qt::Key_PageDown),
       [preview] { preview->setCurrentPage(preview->currentPage() + 1); }},
      {"last", "หน้าสุดท้าย", QKeySequence(Qt::Key_End), [preview] { preview->setCurrentPage(preview->pageCount()); }},
      {"close", "ปิด", QKeySequence(Qt::Key_Escape), [&window] { window.reject(); }},
  };
  for (const Control& c : controls) {
    auto* button = new QPushButton(toQt(thai(c.caption)), &window);
    button->setObjectName(c.name);
    button->setAutoDefault(false);
    button->setMinimumWidth(button->sizeHint().width());  // never squeezed below its caption
    // The key acts at once (a button's own shortcut clicks it a moment later, animated).
    QObject::connect(new QShortcut(c.key, &window), &QShortcut::activated, button, &QPushButton::click);
    button->setToolTip(toQt(thai(c.caption)) + " (" + c.key.toString(QKeySequence::NativeText) + ")");
    QObject::connect(button, &QPushButton::clicked, [action = c.action, showPage] {
      action();
      showPage();  // the page turned to, also where the view did not move (the last page in full)
    });
    bar->addWidget(button);
    if (std::string(c.name) == "last") bar->addWidget(page);
  }
  bar->addStretch(1);
  window.findChild<QPushButton*>("print")->setDefault(true);

  // Most of the screen, the page across the window.
  const QRect screen = (window.screen() ? window.screen() : QApplication::primaryScreen())->availableGeometry();
  window.resize(screen.width() * 4 / 5, screen.height() * 9 / 10);
  preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
  // The pages are drawn before the window shows (a long report takes a while): stopped meanwhile,
  // the window never comes.
  preview->updatePreview();
  if (stopped && stopped()) return false;
  showPage();
  window.exec();
  return printed;
}

}  // namespace ui
