/*
 * Dialog wraps a private QDialog subclass whose hooks are set by Dialog: a closing test that can
 * veto every close, an action run on the first show once the texts are fitted, an Enter override,
 * and plain Enter and Escape routed to keyPressed. Controls are made in container_ (the window or
 * a folder page chosen by into) at controlRect positions. A label with a mnemonic waits in a queue
 * and becomes the buddy of the next input control made. Edit fields are owned in fields_. Buttons
 * are kept with their role: Action and Default buttons run leftFieldAccepted before their action,
 * and accept runs fieldsAccepted before closing.
 */
#include "ui/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>

#include "platform/file.h"
#include "ui/dialog_geometry.h"
#include "ui/qt_text.h"
#include "ui/text_fit.h"

namespace ui {

class Dialog::Window : public QDialog {
 public:
  using QDialog::QDialog;
  // Checked in done(), which accept, reject and Escape all reach; false keeps the dialog open.
  std::function<bool()> closingTest;
  std::function<void()> shown;
  std::function<void()> enter;
  std::function<bool(int key)> key;  // the dialog's own handling of Enter and Escape
  // Kept apart from fitted so that shown runs once even if the dialog is executed again.
  bool shownOnce = false;
  bool fitted = false;

  void focusNext() { focusNextChild(); }
  void done(int result) override {
    if (closingTest && !closingTest()) return;
    QDialog::done(result);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    if (!fitted) {
      fitted = true;
      fitTexts(this);  // the controls are all there now, and their free room known
    }
    QDialog::showEvent(event);
    if (!shownOnce && shown) {
      shownOnce = true;
      shown();
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    // The Enter override takes Enter with any modifiers. The key hook gets only unmodified Enter
    // and Escape; when it returns false, QDialog's own handling runs.
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && enterKey) {
      auto action = enter;  // the action may replace or remove the handler
      action();
      return;
    }
    if ((enterKey || event->key() == Qt::Key_Escape) && event->modifiers() == Qt::NoModifier && key &&
        key(event->key()))
      return;
    QDialog::keyPressEvent(event);
  }
};

namespace {
// Passes clicks on a picture to its callback with the position inside it.
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void(int, int)> click) : QObject(parent), click_(std::move(click)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* m = static_cast<QMouseEvent*>(event);
      // The position is relative to the label the filter watches; returning true consumes the
      // release.
      click_(static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int, int)> click_;
};
}  // namespace

Dialog::Dialog(QWidget* parent, int widthPixels, int heightPixels, const std::string& caption, const QFont& font)
    : window_(new Window(parent ? parent : QApplication::activeWindow())), container_(window_) {
  window_->key = [this](int key) { return keyPressed(key); };
  // Not deleted on close: the Dialog owns the window, deletes it in its destructor, and can be
  // used after exec returns.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setWindowTitle(toQt(caption));
  window_->setFont(font);
  window_->setFixedSize(widthPixels, heightPixels);
  if (QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centred on the primary screen's free area. For example, a 400x300 dialog on an area centred
    // at (960,520) goes to (760,370).
    window_->move(area.center() - QPoint(widthPixels / 2, heightPixels / 2));
  }
}

Dialog::~Dialog() {
  // Fields go first: each EditField removes its event filter while its line edit still exists.
  fields_.clear();
  delete window_;
}

QLabel* Dialog::label(int row, int column, const std::string& text, int width, int height) {
  auto* l = new FittedLabel(toQt(text), container_);
  // Without both a width and a height, the label is sized to its text at the row and column.
  if (width > 0 && height > 0) l->setGeometry(controlRect(row, column, width, height));
  else {
    l->adjustSize();
    l->move(controlRect(row, column, 0, 0).topLeft());
  }
  const size_t amp = text.find('&');
  // Only the first '&' is looked at. "&Date" queues the label; "A&&B" (a literal ampersand) and a
  // trailing '&' do not.
  if (amp != std::string::npos && amp + 1 < text.size() && text[amp + 1] != '&') awaitingBuddy_.push_back(l);
  return l;
}

// First in, first out: the oldest waiting label still alive gets the control. Labels already
// deleted are dropped, and an empty queue leaves the control without a label.
void Dialog::takeBuddy(QWidget* control) {
  while (!awaitingBuddy_.empty()) {
    QPointer<QLabel> l = awaitingBuddy_.front();
    awaitingBuddy_.pop_front();
    if (l) {
      l->setBuddy(control);
      return;
    }
  }
}

EditField& Dialog::edit(int row, int column, int width, int height, EditField::Getter get, EditField::Setter set,
                        const std::string& picture, int characters) {
  fields_.push_back(std::make_unique<EditField>(container_, controlRect(row, column, width, height), std::move(get),
                                                std::move(set), picture, characters));
  takeBuddy(fields_.back()->widget());
  return *fields_.back();
}

QPushButton* Dialog::button(int row, int column, int width, int height, const std::string& caption,
                            std::function<void()> action, ButtonRole role) {
  auto* b = new QPushButton(toQt(caption), container_);
  b->setGeometry(controlRect(row, column, width, height));
  // No auto-default, so a focused button does not take Enter away from keyPressed.
  b->setAutoDefault(false);
  const bool checks = role == ButtonRole::Action || role == ButtonRole::Default;
  // The EditField filter reads this property: false means leaving a field for this button runs no
  // VALID.
  b->setProperty(kChecksFieldLeft, checks);
  QObject::connect(b, &QPushButton::clicked, [this, checks, action = std::move(action)] {
    if (checks) {
      if (!leftFieldAccepted()) return;
    } else {
      // Abandon and Cancel buttons check no field before their action.
      for (auto& f : fields_) f->forgetLeave();
    }
    if (action) action();
  });
  buttons_.emplace_back(b, role);
  return b;
}

// Commits and validates only the editable fields left for a button or still holding the focus. The
// first refusal gives that field the focus back and stops.
bool Dialog::leftFieldAccepted() {
  QWidget* focus = QApplication::focusWidget();
  for (auto& f : fields_) {
    // The field still holding the focus is left for the action all the same (Enter, a button
    // that takes no focus).
    const bool left = f->editable() && (f->leftForButton() || focus == f->widget());
    if (!left) continue;
    f->forgetLeave();
    f->commit();
    if (!f->validate()) {
      f->takeFocusBack();
      return false;
    }
  }
  return true;
}

bool Dialog::keyPressed(int key) {
  // A button still alive, enabled and visible.
  auto usable = [](const QPointer<QPushButton>& b) { return b && b->isEnabled() && b->isVisible(); };
  if (key == Qt::Key_Escape) {
    // The first usable Cancel button, in the order the buttons were made.
    for (auto& [b, role] : buttons_)
      if (role == ButtonRole::Cancel && usable(b)) {
        b->click();
        return true;
      }
    return false;  // the dialog's own Escape: reject, under its closing test
  }
  QWidget* focus = QApplication::focusWidget();
  // From a field with another editable field after it, Enter moves on (as data entry does);
  // from the last one, or elsewhere, it takes the default button.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (focus == fields_[i]->widget())
      for (size_t j = i + 1; j < fields_.size(); ++j)
        if (fields_[j]->editable() && fields_[j]->widget()->isVisibleTo(window_)) {
          window_->focusNext();
          return true;
        }
  for (auto& [b, role] : buttons_)
    if ((role == ButtonRole::Default || (b && b->isDefault())) && usable(b)) {
      b->click();
      return true;
    }
  // A focused button of another window is not clicked.
  if (auto* pressed = qobject_cast<QPushButton*>(focus); pressed && pressed->window() == window_) {
    pressed->click();
    return true;
  }
  // This is reached when the field has no later editable field and there is no usable default
  // button.
  for (auto& f : fields_)
    if (focus == f->widget()) {
      window_->focusNext();
      return true;
    }
  return false;
}

bool Dialog::picture(int row, int column, int width, int height, const std::string& file,
                     std::function<void(int, int)> click) {
  auto* l = new QLabel(container_);
  l->setGeometry(controlRect(row, column, width, height));
  QPixmap pixmap;
  // The file's existence is checked before a load is tried; the result reports whether the picture
  // loaded.
  const bool loaded = platform::isFile(file) && pixmap.load(QString::fromStdString(file));
  if (loaded) {
    // Stretched to fill the place exactly, without keeping the aspect ratio.
    l->setPixmap(pixmap.scaled(l->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } else {
    l->setFrameStyle(QFrame::Box | QFrame::Plain);  // a plain stand-in for a missing picture
  }
  if (click) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(new ClickFilter(l, std::move(click)));
  }
  return loaded;
}

QComboBox* Dialog::combo(int row, int column, int width, int height, const std::vector<std::string>& choices,
                         const std::string& current, std::function<void(const std::string&)> set) {
  auto* box = new QComboBox(container_);
  box->setGeometry(controlRect(row, column, width, height));
  for (const auto& c : choices) box->addItem(toQt(c));
  const int at = box->findText(toQt(current));
  // A current value that is not among the choices selects the first item.
  box->setCurrentIndex(at >= 0 ? at : 0);
  takeBuddy(box);
  // Connected after the initial selection, so making the box does not call set.
  QObject::connect(box, &QComboBox::currentTextChanged,
                   [set = std::move(set)](const QString& text) { set(fromQt(text)); });
  return box;
}

QCheckBox* Dialog::checkBox(int row, int column, int width, int height, const std::string& caption, bool& value) {
  auto* box = new QCheckBox(toQt(caption), container_);
  box->setGeometry(controlRect(row, column, width, height));
  box->setChecked(value);
  // value is held by reference and must outlive the check box. It is connected after setChecked,
  // so the initial state writes nothing back.
  QObject::connect(box, &QCheckBox::toggled, [&value](bool on) { value = on; });
  return box;
}

QListWidget* Dialog::listBox(int row, int column, int width, int height, const std::vector<std::string>& items,
                             int& chosen) {
  auto* list = new QListWidget(container_);
  list->setGeometry(controlRect(row, column, width, height));
  for (const auto& i : items) list->addItem(toQt(i));
  // An index out of range leaves nothing selected, and chosen unchanged until the operator picks a
  // row.
  if (chosen >= 0 && chosen < list->count()) list->setCurrentRow(chosen);
  takeBuddy(list);
  QObject::connect(list, &QListWidget::currentRowChanged, [&chosen](int r) { chosen = r; });
  return list;
}

QPlainTextEdit* Dialog::memo(int row, int column, int width, int height, std::string& text, bool readOnly) {
  auto* edit = new QPlainTextEdit(container_);
  edit->setGeometry(controlRect(row, column, width, height));
  QString shown = toQt(text);
  // The widget uses LF. For example, "a\r\nb" is shown as two lines and is written back as
  // "a\r\nb".
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  edit->setPlainText(shown);
  edit->setReadOnly(readOnly);
  takeBuddy(edit);
  // text is held by reference and rewritten on every change of the widget.
  QObject::connect(edit, &QPlainTextEdit::textChanged, [edit, &text] {
    QString typed = edit->toPlainText();
    typed.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text = fromQt(typed);
  });
  return edit;
}

QProgressBar* Dialog::meter(int row, int column, int width, int height, int total) {
  auto* bar = new QProgressBar(container_);
  bar->setGeometry(controlRect(row, column, width, height));
  // At least 1, because a range of 0..0 would show a busy indicator instead of an empty bar.
  bar->setRange(0, std::max(1, total));
  bar->setValue(0);
  return bar;
}

std::vector<QWidget*> Dialog::folder(int row, int column, int width, int height, const std::vector<std::string>& tabs) {
  auto* folder = new QTabWidget(container_);
  folder->setGeometry(controlRect(row, column, width, height));
  std::vector<QWidget*> pages;
  for (const auto& t : tabs) {
    auto* page = new QWidget(folder);
    // Controls made after into(page) are placed relative to the page.
    folder->addTab(page, toQt(t));
    pages.push_back(page);
  }
  return pages;
}

void Dialog::shortcut(QPushButton* button, const QKeySequence& key) {
  auto* s = new QShortcut(key, window_);
  // The button is the connection's context, so the shortcut does nothing once the button is
  // deleted.
  QObject::connect(s, &QShortcut::activated, button, [button] {
    if (button->isEnabled() && button->isVisible()) button->click();
  });
}

void Dialog::into(QWidget* page) { container_ = page ? page : window_; }
void Dialog::setEnterAction(std::function<void()> action) { window_->enter = std::move(action); }

void Dialog::setClosingTest(std::function<bool()> test) { window_->closingTest = std::move(test); }
void Dialog::onShown(std::function<void()> action) { window_->shown = std::move(action); }
// True only when the dialog closed accepted; closes still pass the closing test in done().
bool Dialog::exec() { return window_->exec() == QDialog::Accepted; }
bool Dialog::fieldsAccepted() {
  // What is typed in the fields counts, whether or not the field was left.
  for (auto& f : fields_) {
    f->commit();
    // A field refused since its last change (when it was left, say) is not asked again: its
    // message has been given.
    if (f->changed() ? !f->validate() : f->invalid()) {
      // A field on a folder page that is not shown: that page comes to the front first.
      for (QWidget* w = f->widget(); w && w != window_; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
          tabs->setCurrentWidget(w);
      f->widget()->setFocus(Qt::OtherFocusReason);
      return false;
    }
  }
  return true;
}

void Dialog::commitFields() {
  for (auto& f : fields_) f->commit();
}

void Dialog::accept() {
  // window_->accept() goes through done(), so the closing test can still keep the dialog open.
  if (fieldsAccepted()) window_->accept();
}
void Dialog::reject() { window_->reject(); }
QDialog* Dialog::widget() { return window_; }

}  // namespace ui
