#include "ui/edit_field.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QValidator>

#include "ui/qt_text.h"
#include "xbase/number_text.h"
#include "xbase/picture.h"
#include "xbase/runtime.h"

namespace ui {

namespace {

// Lets through, character by character, what the picture takes at each position.
class PictureValidator : public QValidator {
 public:
  PictureValidator(QObject* parent, xbase::Picture picture, bool numeric)
      : QValidator(parent), picture_(std::move(picture)), numeric_(numeric) {}
  State validate(QString& input, int&) const override {
    std::string text = fromQt(input);
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (numeric_) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != ' ' && c != ',') return Invalid;
      } else if (!xbase::pictureAccepts(picture_, i, c)) {
        return Invalid;
      }
      text[i] = c;
    }
    input = toQt(text);
    return Acceptable;
  }

 private:
  xbase::Picture picture_;
  bool numeric_;
};

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

namespace {
// The field that a refused VALID is giving the focus back to: the control the operator had
// moved to is left without being checked (the operator never got to it).
QPointer<QWidget> returningTo;

// Buttons act on their own (ui::Dialog::button); every other control is an input.
bool isButton(const QWidget* w) {
  return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}
}  // namespace

// Runs VALID when the field is left for another input of the same window; false gives the focus
// back. A window that comes up over the dialog (a message, VALID's own box) is not a leave.
class EditField::Filter : public QObject {
 public:
  explicit Filter(EditField& field) : QObject(field.edit_), field_(field) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      if (returningTo == field_.edit_) returningTo = nullptr;
      field_.leftForButton_ = false;
    }
    if (event->type() != QEvent::FocusOut || checking_) return QObject::eventFilter(watched, event);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !field_.editable())
      return QObject::eventFilter(watched, event);
    // Qt has already made the new control the focus widget when the old one hears of it.
    QWidget* to = QApplication::focusWidget();
    if (returningTo && returningTo != field_.edit_ && to == returningTo) return QObject::eventFilter(watched, event);
    checking_ = true;
    field_.commit();
    // A number is shown again through its picture ("5000" becomes "5,000.00").
    if (field_.type_ == xbase::Value::Type::Number) field_.refresh();
    if (to && to->window() == field_.edit_->window()) {
      if (!isButton(to)) {
        if (!field_.validate()) field_.takeFocusBack();
      } else if (to->property(kChecksFieldLeft).isValid() && !to->property(kChecksFieldLeft).toBool()) {
        // a button that abandons the entry: nothing is checked
      } else if (reason == Qt::MouseFocusReason) {
        // Pressed with the mouse: its click runs the check, then its action, so the click is not
        // lost to a message of the check.
        field_.leftForButton_ = true;
      } else if (!field_.validate()) {
        field_.takeFocusBack();  // Tab onto a button leaves the field as for any control
      }
    }
    checking_ = false;
    return QObject::eventFilter(watched, event);
  }

 private:
  EditField& field_;
  bool checking_ = false;
};

void EditField::takeFocusBack() {
  QLineEdit* edit = edit_;
  returningTo = edit;
  // What it shows is selected, so that what the operator types next replaces it.
  QTimer::singleShot(0, edit, [edit] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  });
}

bool EditField::editable() const { return edit_->isEnabled() && !edit_->isReadOnly(); }

EditField::EditField(QWidget* parent, const QRect& geometry, Getter get, Setter set, std::string picture, int width)
    : edit_(new QLineEdit(parent)), get_(std::move(get)), set_(std::move(set)), picture_(std::move(picture)) {
  edit_->setGeometry(geometry);
  const xbase::Value v = get_();
  type_ = v.type();
  const xbase::Picture p = xbase::parsePicture(picture_);
  if (type_ == xbase::Value::Type::Date) {
    edit_->setInputMask("99/99/9999");
  } else {
    edit_->setValidator(new PictureValidator(edit_, p, type_ == xbase::Value::Type::Number));
    int length = width;
    if (!length && !p.templ.empty()) length = static_cast<int>(p.templ.size());
    if (!length && type_ == xbase::Value::Type::Text) length = static_cast<int>(v.asText().size());
    if (length > 0) edit_->setMaxLength(length);
  }
  filter_ = new Filter(*this);
  edit_->installEventFilter(filter_);
  guard_ = edit_;
  // The filter is the connection's context: it goes when this object does.
  QObject::connect(edit_, &QLineEdit::textChanged, filter_, [this] {
    if (!refreshing_) changed_ = true;
  });
  refresh();
}

EditField::~EditField() {
  // The widget may outlive this object (its dialog deletes it): it must not call back here.
  if (guard_) {
    guard_->removeEventFilter(filter_);
    delete filter_;
  }
}

std::string EditField::shownText() const {
  const xbase::Value v = get_();
  switch (v.type()) {
    case xbase::Value::Type::Text: return rtrim(v.asText());
    case xbase::Value::Type::Date: return xbase::dateToText(v.asDate());
    case xbase::Value::Type::Number: {
      std::string out;
      if (!picture_.empty() && xbase::transformValue(v, picture_, out)) return out;
      return xbase::numberToText(v);
    }
    default: return {};
  }
}

void EditField::refresh() {
  refreshing_ = true;
  edit_->setText(toQt(shownText()));
  // A text longer than the field shows its beginning, not its end, until the operator is in it.
  if (!edit_->hasFocus()) edit_->setCursorPosition(0);
  refreshing_ = false;
  if (when_) edit_->setReadOnly(!when_());
  // A field that cannot be typed into is passed over by the mouse and by Tab alike.
  edit_->setFocusPolicy(edit_->isReadOnly() ? Qt::NoFocus : Qt::StrongFocus);
}

void EditField::setWhen(std::function<bool()> when) {
  when_ = std::move(when);
  refresh();
}

void EditField::setPassword(bool on) { edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }

void EditField::commit() {
  if (edit_->isReadOnly()) return;
  const std::string text = fromQt(edit_->text());
  switch (type_) {
    case xbase::Value::Type::Number: {
      std::string digits;
      for (char c : text)
        if (c != ',' && c != ' ') digits += c;
      const xbase::Value old = get_();
      set_(xbase::Value::number(xbase::parseNumber(digits), old.width(), old.decimals()));
      break;
    }
    case xbase::Value::Type::Date: {
      xbase::Settings settings;
      settings.epoch = 1970;
      set_(xbase::Value::date(xbase::textToDate(text, settings)));
      break;
    }
    default: {
      // The text keeps the width it had (blanks after it), as an edited field of a record does.
      std::string value = text;
      const xbase::Value old = get_();
      if (old.type() == xbase::Value::Type::Text && value.size() < old.asText().size())
        value.resize(old.asText().size(), ' ');
      set_(xbase::Value::text(value));
    }
  }
}

bool EditField::validate() {
  if (validating_) return !invalid_;  // VALID's own box is up: not asked twice
  validating_ = true;
  changed_ = false;
  leftForButton_ = false;
  invalid_ = valid_ && !valid_();
  validating_ = false;
  return !invalid_;
}

}  // namespace ui
