#include "ui/standard_dialogs.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace ui {

std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const std::string& title) {
  QFontDialog dialog(initial, parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (!title.empty()) dialog.setWindowTitle(toQt(title));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont();
}

std::optional<xbase::JulianDay> pickDate(QWidget* parent, xbase::JulianDay start, const std::string& title) {
  QDialog dialog(parent);
  dialog.setWindowTitle(toQt(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* calendar = new QCalendarWidget(&dialog);
  calendar->setObjectName("calendar");
  int y = 0, m = 0, d = 0;
  xbase::ymdFromJulian(start, y, m, d);
  calendar->setSelectedDate(QDate(y, m, d));
  layout->addWidget(calendar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QDate picked = calendar->selectedDate();
  return xbase::julianFromYmd(picked.year(), picked.month(), picked.day());
}

void printerSetup(QWidget* parent) {
  QPrinter printer;
  QPrintDialog dialog(&printer, parent);
  dialog.exec();
}

std::optional<std::string> choosePrinter(QWidget* parent) {
  QPrinter printer;
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return printer.printerName().toStdString();
}

std::string chooseFile(QWidget* parent, const std::string& title, const std::string& folder, const std::string& filter) {
  const QString file = QFileDialog::getOpenFileName(parent, toQt(title), QString::fromStdString(folder),
                                                    QString::fromStdString(filter), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  return file.toStdString();
}

}  // namespace ui
