/*
 * Finds the installed printer a form names; when there is none, it opens a dialog that lists every
 * installed printer with a PDF file entry last. The list starts on the system's default printer,
 * and taking the PDF row asks for a file name before the dialog closes. Only take sets the result,
 * so a dialog that is closed or cancelled gives nothing.
 */
#include "ui/printer_choice.h"

#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>

#include "common/thai_text.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/standard_dialogs.h"

namespace ui {

using common::thai;

std::vector<std::string> installedPrinters() {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string namedPrinter(const std::string& wanted, const std::vector<std::string>& installed) {
  const QString name = QString::fromStdString(wanted);
  // Exact matches win over containment: for wanted "ticket" among "Ticket Printer" and "TICKET",
  // the result is "TICKET". An empty wanted is contained in every name, so it gives the first
  // installed printer.
  for (const std::string& n : installed)
    if (QString::fromStdString(n).compare(name, Qt::CaseInsensitive) == 0) return n;
  for (const std::string& n : installed)
    if (QString::fromStdString(n).contains(name, Qt::CaseInsensitive)) return n;
  return {};
}

std::optional<PrintTarget> choosePrintTarget(QWidget* parent, const std::string& wanted,
                                             const std::vector<std::string>& installed) {
  Dialog dialog(parent, 360, 250, thai("  ส่วนการเลือกเครื่องพิมพ์"));
  dialog.widget()->setObjectName("printerChoice");
  QLabel* told = dialog.label(
      5, 8, wanted.empty() ? thai("เครื่องพิมพ์ของเครื่องนี้:") : thai("ไม่พบเครื่องพิมพ์ชื่อ ") + wanted + thai(" เลือกที่จะพิมพ์:"),
      164, 12);
  told->setObjectName("told");
  told->setWordWrap(true);
  int chosen = 0;
  // There is one row per printer and one more for the PDF file, at index installed.size().
  std::vector<std::string> rows(installed.size() + 1);
  QListWidget* list = dialog.listBox(20, 8, 164, 74, rows, chosen);
  list->setObjectName("printers");
  // The names as the printing system gives them (they need not be Thai text).
  for (size_t i = 0; i < installed.size(); ++i) list->item(static_cast<int>(i))->setText(QString::fromStdString(installed[i]));
  const int pdfRow = static_cast<int>(installed.size());
  list->item(pdfRow)->setText(toQt(thai("แฟ้ม PDF…")));
  // The system's default printer is offered first; without printers, the file.
  const QString standard = QPrinterInfo::defaultPrinterName();
  // chosen stays 0 when no name is the default, and with no printers, row 0 is the PDF row.
  for (size_t i = 0; i < installed.size(); ++i)
    if (QString::fromStdString(installed[i]) == standard) chosen = static_cast<int>(i);
  list->setCurrentRow(chosen);

  std::optional<PrintTarget> result;
  auto take = [&] {
    // With no valid row chosen, the dialog stays open.
    if (chosen < 0 || chosen > pdfRow) return;
    if (chosen < pdfRow) {
      result = PrintTarget{PrintTarget::Kind::Printer, installed[static_cast<size_t>(chosen)]};
    } else {
      // A wanted of " Report " suggests report.pdf in the current directory, and an empty name
      // suggests print.pdf.
      const QString base = toQt(wanted).trimmed().toLower();  // new files are named in lower case
      const std::string suggested = QDir::current().filePath((base.isEmpty() ? "print" : base) + ".pdf").toStdString();
      const std::string file = chooseSaveFile(dialog.widget(), thai("  บันทึกเป็นแฟ้ม PDF"), suggested,
                                              thai("แฟ้ม PDF (*.pdf)"), "pdf");
      if (file.empty()) return;  // back to the choice
      result = PrintTarget{PrintTarget::Kind::Pdf, file};
    }
    dialog.accept();
  };
  QPushButton* ok = dialog.button(100, 50, 35, 15, thai("&ตกลง"), take);
  ok->setObjectName("ok");
  ok->setDefault(true);
  QPushButton* cancel = dialog.button(100, 95, 35, 15, thai("&ยกเลิก"), [&] { dialog.reject(); });
  cancel->setObjectName("cancel");
  // A double click on a row takes it; Enter on the list reaches the default button (OK) by
  // itself, so the list's activation is not taken as well (it would ask twice).
  QObject::connect(list, &QListWidget::itemDoubleClicked, [&](QListWidgetItem*) { take(); });
  list->setFocus();
  // result is set only when take accepted, so a rejected dialog gives nothing.
  if (!dialog.exec()) return std::nullopt;
  return result;
}

std::optional<PrintTarget> printTargetFor(const std::string& wanted, QWidget* parent, common::OperatorInterface& ui,
                                          const std::vector<std::string>& installed) {
  const std::string printer = namedPrinter(wanted, installed);
  // A printer that is found is used without a beep or a dialog.
  if (!printer.empty()) return PrintTarget{PrintTarget::Kind::Printer, printer};
  ui.beep();
  return choosePrintTarget(parent, wanted, installed);
}

}  // namespace ui
