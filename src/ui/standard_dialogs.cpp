/*
 * Builds the standard dialogs on Qt's own widget versions, whose child widgets can be given Thai
 * captions. The font dialog's captions are swapped by exact English match. The file chooser gets a
 * proxy model that shows headings, sizes, kinds and dates the Thai way, plus its own question
 * before writing over a file. The date picker is a calendar that converts to and from Julian days,
 * and printer set-up goes through the print target chooser. setThaiButtons serves all of these,
 * and the message boxes too.
 */
#include "ui/standard_dialogs.h"

#include <QCalendarWidget>
#include <optional>
#include <QLabel>
#include <QGroupBox>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QFontDialog>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/thai_text.h"
#include "ui/printer_choice.h"
#include "ui/qt_text.h"
#include "ui/text_fit.h"

namespace ui {

using common::thai;

namespace {
// The captions Qt's own font dialog shows, in Thai (this system has no Thai translation of Qt).
void thaiFontDialog(QFontDialog& dialog) {
  // A caption is replaced only when its text matches an English entry exactly, ampersand included;
  // any other caption keeps its text.
  static const std::pair<const char*, const char*> kCaptions[] = {
      {"&Font", "แ&บบอักษร"},          {"Font st&yle", "&ลักษณะ"},      {"&Size", "&ขนาด"},
      {"Effects", "ลักษณะพิเศษ"},       {"Stri&keout", "ขีด&ฆ่า"},         {"&Underline", "ขีดเส้น&ใต้"},
      {"Sample", "ตัวอย่าง"},           {"Wr&iting System", "ระบบ&ตัวเขียน"}};
  auto thaiOf = [](const QString& text) -> std::optional<QString> {
    for (const auto& [english, own] : kCaptions)
      if (text == QLatin1String(english)) return toQt(thai(own));
    return std::nullopt;
  };
  // Only labels, group box titles and check boxes are searched, among the children the dialog
  // already has before exec.
  for (QLabel* l : dialog.findChildren<QLabel*>())
    if (auto t = thaiOf(l->text())) l->setText(*t);
  for (QGroupBox* g : dialog.findChildren<QGroupBox*>())
    if (auto t = thaiOf(g->title())) g->setTitle(*t);
  for (QCheckBox* c : dialog.findChildren<QCheckBox*>())
    if (auto t = thaiOf(c->text())) c->setText(*t);
  for (QDialogButtonBox* b : dialog.findChildren<QDialogButtonBox*>()) setThaiButtons(*b);
}
}  // namespace

std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const std::string& title) {
  QFontDialog dialog(initial, parent);
  // The widget dialog is required, because the native one has no Qt children for thaiFontDialog to
  // rename.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  // An empty title gets the default Thai caption.
  dialog.setWindowTitle(toQt(title.empty() ? thai("เลือกแบบอักษร") : title));
  thaiFontDialog(dialog);
  // Cancel or the close box gives nullopt; OK gives the selected font.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont();
}

namespace {

// The file list in Thai whatever the machine's language: the column headings, a file's size and
// kind ("แฟ้ม PDF") and its date as dd/mm/yyyy hh:mm (the file system model gives them in the
// system's language, English on most yards' machines).
class ThaiFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kHeadings[] = {"ชื่อ", "ขนาด", "ชนิด", "วันที่แก้ไข"};
    // Sections 0 to 3 are name, size, kind and date. Other sections and roles keep the source's
    // heading.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
      return toQt(thai(kHeadings[section]));
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    // Only the displayed size, kind and date of a file system model are changed; the name column
    // and all other roles pass through unchanged.
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo file = files->fileInfo(mapToSource(index));
    // For a folder, the size and date are blank and the kind keeps the source model's text.
    if (file.isDir()) return index.column() == 2 ? QIdentityProxyModel::data(index, role) : QVariant(QString());
    switch (index.column()) {
      case 1: return QLocale(QLocale::Thai, QLocale::Thailand).formattedDataSize(file.size());
      // The kind is the Thai word followed by the upper-cased extension, so "report.pdf" gives the
      // word and "PDF". A file with no extension shows only the word.
      case 2: return toQt(thai("แฟ้ม ")) + file.suffix().toUpper();
      // Day and month with two digits, a four-digit year, and 24-hour time.
      default: return file.lastModified().toString("dd/MM/yyyy HH:mm");
    }
  }
};

// The file chooser that asks, in Thai and with No first, before a file is written over (Qt's own
// question is English).
class FileChooser : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // Set by runFileDialog from confirmOverwrite; Qt's own English question is switched off there.
  bool askBeforeReplacing = false;

  void accept() override {
    const QStringList files = selectedFiles();
    // The question comes only in save mode, when the first selected path is an existing file. A
    // new name, or a folder, goes straight through.
    if (askBeforeReplacing && acceptMode() == AcceptSave && !files.isEmpty() && QFileInfo(files.front()).isFile()) {
      QMessageBox question(QMessageBox::Question, windowTitle(),
                           toQt(thai("แฟ้ม ")) + QFileInfo(files.front()).fileName() +
                               toQt(thai(" มีอยู่แล้ว ต้องการบันทึกทับหรือไม่")),
                           QMessageBox::Yes | QMessageBox::No, this);
      question.setObjectName("replaceQuestion");
      setThaiButtons(question);
      question.setDefaultButton(QMessageBox::No);
      // Returning without accepting leaves the chooser open, so another name can be typed.
      if (question.exec() != QMessageBox::Yes) return;  // another name, or Cancel
    }
    QFileDialog::accept();
  }
};

// Texts and titles are code page 874; filters and paths are Qt's and the host's.
// A folder is chosen with the mode Directory (accepted as opened).
std::string runFileDialog(QWidget* parent, const std::string& title, const std::string& start,
                          const std::string& filter, QFileDialog::AcceptMode mode, const std::string& suffix,
                          bool confirmOverwrite = true, bool folder = false) {
  FileChooser dialog(parent, toQt(title), QString::fromStdString(start), toQt(filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Qt's own question is turned off; FileChooser asks instead when askBeforeReplacing is set.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.askBeforeReplacing = confirmOverwrite;
  dialog.setAcceptMode(mode);
  // Folders use Directory. Saving allows a name that does not exist yet, and opening requires an
  // existing file.
  dialog.setFileMode(folder ? QFileDialog::Directory
                            : mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (folder) dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!suffix.empty()) dialog.setDefaultSuffix(QString::fromStdString(suffix));
  // When saving, the suggested path also fills in the name field.
  if (mode == QFileDialog::AcceptSave) dialog.selectFile(QString::fromStdString(start));
  // The proxy is owned by the dialog and goes with it.
  dialog.setProxyModel(new ThaiFileList(&dialog));
  dialog.setLabelText(QFileDialog::LookIn, toQt(thai("ค้นใน:")));
  dialog.setLabelText(QFileDialog::FileName, toQt(thai(folder ? "โฟลเดอร์:" : "ชื่อแฟ้ม:")));
  dialog.setLabelText(QFileDialog::FileType, toQt(thai("ชนิดแฟ้ม:")));
  dialog.setLabelText(QFileDialog::Accept, toQt(thai(mode == QFileDialog::AcceptSave ? "&บันทึก" : "&เปิด")));
  dialog.setLabelText(QFileDialog::Reject, toQt(thai("&ยกเลิก")));
  // Cancel, or no selection, returns an empty string, which callers take as cancelled. Paths stay
  // host strings and are not converted to code page 874.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

namespace {
// Qt numbers the standard buttons of message boxes and button boxes alike.
const std::pair<QDialogButtonBox::StandardButton, const char*> kThaiButtons[] = {
    {QDialogButtonBox::Ok, "&ตกลง"}, {QDialogButtonBox::Cancel, "&ยกเลิก"}, {QDialogButtonBox::Yes, "ใช่"},
    {QDialogButtonBox::No, "ไม่ใช่"}, {QDialogButtonBox::Close, "&ปิด"},
};
}  // namespace

// Buttons the box does not have are skipped; any button not in the table keeps Qt's caption.
void setThaiButtons(QDialogButtonBox& buttons) {
  for (const auto& [which, text] : kThaiButtons)
    if (QPushButton* b = buttons.button(which)) b->setText(toQt(thai(text)));
}

// Uses the same table as button boxes, looked up through the message box's own button numbers.
void setThaiButtons(QMessageBox& box) {
  for (const auto& [which, text] : kThaiButtons)
    if (QAbstractButton* b = box.button(static_cast<QMessageBox::StandardButton>(which))) b->setText(toQt(thai(text)));
}

std::optional<xbase::JulianDay> pickDate(QWidget* parent, xbase::JulianDay start, const std::string& title) {
  QDialog dialog(parent);
  dialog.setWindowTitle(toQt(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* calendar = new QCalendarWidget(&dialog);
  calendar->setObjectName("calendar");
  calendar->setLocale(QLocale(QLocale::Thai, QLocale::Thailand));
  int y = 0, m = 0, d = 0;
  // The start day is split into year, month and day to place the calendar's selection.
  xbase::ymdFromJulian(start, y, m, d);
  calendar->setSelectedDate(QDate(y, m, d));
  layout->addWidget(calendar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  setThaiButtons(*buttons);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Double-clicking a day, or pressing Enter on it, accepts the day without pressing OK.
  QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
  fitTitle(dialog);
  // Cancel or closing gives nullopt; otherwise the selected date is turned back into a Julian day.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QDate picked = calendar->selectedDate();
  return xbase::julianFromYmd(picked.year(), picked.month(), picked.day());
}

// Only the chooser is shown; its choice is not kept here.
void printerSetup(QWidget* parent) {
  // The machine's printers in the Thai chooser of the forms (Qt's own set-up speaks English);
  // each form then finds its printer by name or asks.
  (void)choosePrintTarget(parent, "", installedPrinters());
}

std::string chooseFile(QWidget* parent, const std::string& title, const std::string& folder, const std::string& filter) {
  // Open mode with no default suffix; the question about writing over a file never comes up when
  // opening.
  return runFileDialog(parent, title, folder, filter, QFileDialog::AcceptOpen, {});
}

std::string chooseFolder(QWidget* parent, const std::string& title, const std::string& start) {
  // Folder mode in open mode, so the overwrite setting passed has no effect.
  return runFileDialog(parent, title, start, {}, QFileDialog::AcceptOpen, {}, true, true);
}

std::string chooseSaveFile(QWidget* parent, const std::string& title, const std::string& suggested,
                           const std::string& filter, const std::string& suffix, bool confirmOverwrite) {
  // Save mode; suffix is added to a name typed without an extension.
  return runFileDialog(parent, title, suggested, filter, QFileDialog::AcceptSave, suffix, confirmOverwrite);
}

}  // namespace ui
