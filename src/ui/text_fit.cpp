#include "ui/text_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <optional>


namespace ui {

namespace {

// The text as drawn: a mnemonic's ampersand is an underline, "&&" one ampersand.
QString shown(const QString& text, bool mnemonic) {
  if (!mnemonic) return text;
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

struct Measure {
  QString text;
  bool wrap = false;
  QSize room;  // what the text may use
};

bool isLabel(const QWidget* w) { return qobject_cast<const QLabel*>(w) != nullptr; }

std::optional<Measure> measureOf(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (!label->pixmap().isNull() || label->text().isEmpty()) return std::nullopt;
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
      return std::nullopt;  // laid out by its document
    QRect r = label->contentsRect();
    const int m = label->margin();
    r.adjust(m, m, -m, -m);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = QFontMetrics(label->font()).horizontalAdvance('x') / 2;
    if (indent > 0) r.setWidth(r.width() - indent);
    return Measure{shown(label->text(), label->buddy() != nullptr), label->wordWrap(), r.size()};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    if (button->text().isEmpty()) return std::nullopt;
    const QStyle* style = button->style();
    int used = 0;
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
      used = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
             style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    } else {
      used = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) / 2 +
                  style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w));
      if (!button->icon().isNull()) used += button->iconSize().width() + 4;
    }
    return Measure{shown(button->text(), true), false, QSize(button->width() - used, button->height())};
  }
  return std::nullopt;
}

// The size the text needs in font f (its width limited to the room when it wraps).
QSize needed(const Measure& m, const QFont& f) {
  const QFontMetrics fm(f);
  if (m.wrap) {
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, m.room.width()), 100000), Qt::TextWordWrap, m.text);
    return r.size();
  }
  const QStringList lines = m.text.split('\n');
  int width = 0;
  for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
  return QSize(width, fm.lineSpacing() * static_cast<int>(lines.size() - 1) + fm.height());
}

bool fitsIn(const Measure& m, const QFont& f) {
  const QSize n = needed(m, f);
  return n.width() <= m.room.width() && n.height() <= m.room.height();
}

bool isContainer(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QDialogButtonBox*>(w)) return true;
  const char* cls = w->metaObject()->className();
  return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0;
}

// A control of the window's own drawing: a separator line has nothing to cover or be covered.
bool isControl(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w))
    return !label->text().isEmpty() || !label->pixmap().isNull() || label->frameShape() == QFrame::Box ||
           label->frameShape() == QFrame::Panel || label->autoFillBackground() || !label->styleSheet().isEmpty();
  return true;
}

std::string describe(const QWidget* w) {
  QString text;
  if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  QString name = w->objectName().isEmpty() ? QString() : " " + w->objectName();
  const QRect g = w->geometry();
  return QString("%1%2 \"%3\" at %4,%5 %6x%7")
      .arg(w->metaObject()->className(), name, text)
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height())
      .toStdString();
}

// Where a control shows: a plain label only where its text stands (its rectangle may run on under
// the next control unseen), any other control over its whole rectangle.
QRect extent(const QWidget* w) {
  const auto* label = qobject_cast<const QLabel*>(w);
  if (!label || !label->pixmap().isNull() || label->frameShape() != QFrame::NoFrame || label->autoFillBackground() ||
      !label->styleSheet().isEmpty())
    return w->geometry();
  const auto m = measureOf(w);
  if (!m) return w->geometry();
  const QRect inside = label->contentsRect().translated(label->pos());
  const QSize size = needed(*m, label->font()).boundedTo(inside.size());
  return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, inside);
}

// The children of a container that the operator sees as controls, and the containers to look into.
void visit(const QWidget* container, std::vector<std::string>& faults) {
  std::vector<const QWidget*> controls;
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w->isHidden()) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) visit(tabs->widget(i), faults);
      controls.push_back(w);
      continue;
    }
    if (isContainer(w)) {
      visit(w, faults);
      if (qobject_cast<QGroupBox*>(w)) controls.push_back(w);
      continue;
    }
    if (!textFits(w)) {
      const auto m = measureOf(w);
      const QSize n = needed(*m, w->font());
      faults.push_back("text cut: " + describe(w) + " needs " + std::to_string(n.width()) + "x" +
                       std::to_string(n.height()) + ", has " + std::to_string(m->room.width()) + "x" +
                       std::to_string(m->room.height()));
    }
    if (isControl(w)) controls.push_back(w);
  }
  // A panel (a label of no text drawn behind controls, as a frame around a display) holds what it
  // contains; it covers nothing.
  auto panelAround = [](const QWidget* panel, const QWidget* inside) {
    const auto* label = qobject_cast<const QLabel*>(panel);
    return label && label->text().isEmpty() && label->pixmap().isNull() &&
           panel->geometry().contains(inside->geometry());
  };
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      if (panelAround(controls[i], controls[j]) || panelAround(controls[j], controls[i])) continue;
      const QRect both = extent(controls[i]).intersected(extent(controls[j]));
      if (both.width() > 0 && both.height() > 0)
        faults.push_back("overlap: " + describe(controls[i]) + " and " + describe(controls[j]));
    }
}

// How far a control may reach towards one side among its shown siblings: the last free column
// to its right, or the first free one to its left.
enum class Side { Left, Right };
int freeTo(const QWidget* w, Side side) {
  const QWidget* parent = w->parentWidget();
  const QRect g = w->geometry();
  int limit = side == Side::Right ? (parent ? parent->contentsRect().right() : g.right()) : 0;
  for (const QObject* o : parent ? parent->children() : QObjectList()) {
    const auto* s = qobject_cast<const QWidget*>(o);
    if (!s || s == w || s->isWindow() || s->isHidden() || !isControl(s)) continue;
    const QRect sg = s->geometry();
    if (sg.bottom() < g.top() || sg.top() > g.bottom()) continue;
    if (side == Side::Right && sg.left() > g.right()) limit = std::min(limit, sg.left() - 1);
    if (side == Side::Left && sg.right() < g.left()) limit = std::max(limit, sg.right() + 1);
  }
  return limit;
}

}  // namespace

bool textFits(const QWidget* control) {
  const auto m = measureOf(control);
  return !m || fitsIn(*m, control->font());
}

namespace {
// The largest size of font, down to kSmallestFit of it, at which what the text needs passes the test.
QFont shrunk(const QFont& font, const std::function<bool(const QFont&)>& passes) {
  QFont smaller = font;
  if (passes(smaller)) return smaller;
  if (font.pointSizeF() > 0) {
    const double smallest = font.pointSizeF() * kSmallestFit;
    for (double size = font.pointSizeF() - 0.5; size >= smallest; size -= 0.5) {
      smaller.setPointSizeF(size);
      if (passes(smaller)) break;
    }
  } else {
    const int smallest = static_cast<int>(font.pixelSize() * kSmallestFit);
    for (int size = font.pixelSize() - 1; size >= smallest; --size) {
      smaller.setPixelSize(size);
      if (passes(smaller)) break;
    }
  }
  return smaller;
}
}  // namespace

void fitText(QWidget* control, bool widen) {
  auto m = measureOf(control);
  if (!m) return;
  QVariant base = control->property("yardscaleFitBase");
  if (!base.isValid()) {
    base = control->font();
    control->setProperty("yardscaleFitBase", base);
  }
  // First as tall as the control allows, then as wide: into free room beside it, else smaller.
  QFont font = shrunk(base.value<QFont>(), [&](const QFont& f) { return needed(*m, f).height() <= m->room.height(); });
  if (widen && !m->wrap && control->parentWidget() && !fitsIn(*m, font)) {
    const int more = needed(*m, font).width() - m->room.width();
    const QRect g = control->geometry();
    const bool rightAligned = isLabel(control) && (static_cast<QLabel*>(control)->alignment() & Qt::AlignRight);
    if (!rightAligned && g.right() + more <= freeTo(control, Side::Right)) {
      control->setGeometry(g.adjusted(0, 0, more, 0));
    } else if (g.left() - more >= freeTo(control, Side::Left)) {
      control->setGeometry(g.adjusted(-more, 0, 0, 0));
    }
    m = measureOf(control);
  }
  font = shrunk(font, [&](const QFont& f) { return fitsIn(*m, f); });
  if (control->font() != font) control->setFont(font);
}

void fitTexts(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>())
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) fitText(w);
}

namespace {
int titleWidth(const QWidget* window) {
  return QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) + kTitleBarExtras;
}
}  // namespace

void fitTitle(QWidget& window) {
  auto* box = qobject_cast<QMessageBox*>(&window);
  if (!box) {
    window.setMinimumWidth(std::max(window.minimumWidth(), titleWidth(&window)));
    return;
  }
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  // The box lays itself out anew when shown: a spacer as wide as the caption needs keeps it so.
  grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                0, 1, grid->columnCount());
}

std::vector<std::string> layoutFaults(const QWidget* window) {
  std::vector<std::string> faults;
  if (window->isWindow() && titleWidth(window) > window->width())
    faults.push_back("title cut: \"" + window->windowTitle().toStdString() + "\" needs " +
                     std::to_string(titleWidth(window)) + ", window " + std::to_string(window->width()));
  visit(window, faults);
  return faults;
}

void FittedLabel::paintEvent(QPaintEvent* event) {
  fitText(this, false);
  QLabel::paintEvent(event);
}

}  // namespace ui
