#include "scale/screens/weight_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/thai_text.h"
#include "scale/scale_config.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/font_map.h"
#include "ui/qt_text.h"
#include "ui/timer.h"
#include "xbase/picture.h"

namespace scale::screens {

using common::thai;
using xbase::Value;

namespace {

void cue(xbase::Runtime& rt, const std::string& call) {
  if (rt.findFunction(call.substr(0, call.find('(')))) rt.evaluate(call);
}

// The display colours of a reading state: digits on background.
const char* styleOf(int state) {
  switch (state) {
    case kStable: return "color: rgb(255,0,0); background-color: rgb(0,255,0);";
    case kUnstable: return "color: rgb(0,0,0); background-color: rgb(0,255,0);";
    default: return "color: rgb(0,255,0); background-color: rgb(0,0,0);";
  }
}

// The indicator's digits: "LilyUPC" (or the face that stands for it here), bold, in a character
// cell 80 pixels high with characters 24 pixels wide on average, as a font of that height and
// width is made on the screen the layout was drawn for. Faces differ in how much of the em the
// cell takes, so the pixel size comes from this face's own ascent and descent.
QFont digitFont() {
  constexpr double kCellHeight = 80, kAverageWidth = 24;
  QFont font(QString::fromStdString(ui::hostFontFace("LilyUPC")));
  font.setBold(true);
  font.setPixelSize(static_cast<int>(kCellHeight));
  font.setPixelSize(static_cast<int>(kCellHeight * kCellHeight / QFontMetricsF(font).height()));
  const double average = QFontMetricsF(font).averageCharWidth();
  if (average > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100 * kAverageWidth / average)), 1, 4000));
  return font;
}

// The row of the problem line: under the button row, where the dialog grows to take it.
constexpr int kProblemRow = 78;

// One reading: the dialog's state between its controls and the timer.
class Reading {
 public:
  Reading(ReadingContext& c, int pass) : c_(c), pass_(pass) {}
  void run(WeighingScreen& screen);

 private:
  bool MULTISCL();
  void DISPLAYW();
  void tick();
  void show();
  bool closable() const;
  void fail(const std::string& why);
  void showProblem(const QString& text);

  ReadingContext& c_;
  int pass_;
  int scale_ = 0;
  std::string scaleEntry_ = " ";
  ReaderSettings settings_;
  std::unique_ptr<WeightReader> reader_;
  std::unique_ptr<FrameGatherer> gatherer_;
  std::unique_ptr<platform::SerialPort> port_;
  std::unique_ptr<ui::Timer> timer_;
  std::unique_ptr<ui::Dialog> dialog_;
  QLabel* display_ = nullptr;
  QLabel* problem_ = nullptr;
  ui::EditField* scaleField_ = nullptr;
  int shownState_ = 0;
  int state_ = kUnstable;
  int64_t lastFrameMs_ = 0;
  bool failed_ = false;
  bool closing_ = false;
};

bool Reading::closable() const {
  if (state_ > kUnstable || failed_ || !port_) return true;
  // A line that gives no frames (garbage, no start character) must not hold the operator.
  return c_.clock.monotonicMs() - lastFrameMs_ >= c_.timing.silenceMs;
}

void Reading::fail(const std::string& why) {
  failed_ = true;
  port_.reset();
  showProblem(ui::toQt(thai("รับสัญญาณจากเครื่องชั่งไม่ได้: ")) + QString::fromUtf8(why.c_str()));
}

// The problem goes under the button row, across the dialog, and the dialog grows to hold all of
// it: the digits stay in view and the reason is never cut. A word wider than the line (a long
// device path) makes the letters smaller rather than run out of the dialog.
void Reading::showProblem(const QString& text) {
  QDialog* dialog = dialog_->widget();
  const QRect line = ui::controlRect(kProblemRow, 8, 182, 1);
  QFont font = dialog->font();
  QRect needed;
  for (;;) {
    needed = QFontMetrics(font).boundingRect(QRect(0, 0, line.width(), 100000), Qt::TextWordWrap, text);
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (needed.width() <= line.width() || size <= 8) break;
    font.setPixelSize(size - 1);
  }
  problem_->setFont(font);
  problem_->setText(text);
  problem_->setGeometry(line.left(), line.top(), line.width(), needed.height());
  problem_->show();
  dialog->setFixedSize(dialog->width(), std::max(dialog->height(), problem_->geometry().bottom() + 1 + 2 * 4));
}

bool Reading::MULTISCL() {
  const char n = scaleEntry_.empty() ? ' ' : scaleEntry_[0];
  if (n < '1' || n > '4') return false;
  scale_ = n - '0';
  DISPLAYW();
  return true;
}

void Reading::DISPLAYW() {
  if (scale_ < 1 || scale_ > 4) {
    if (scaleField_) scaleField_->widget()->setFocus();
    return;
  }
  if (scaleField_) scaleField_->refresh();  // its WHEN: no longer editable
  std::string why;
  if (!readerSettings(c_.rt, scale_, settings_, why)) return fail(why);
  port_ = COPEN(c_.deviceOf ? c_.deviceOf(scale_) : std::string(), settings_.line, why);
  if (!port_) return fail(why);
  reader_ = std::make_unique<WeightReader>(settings_);
  gatherer_ = std::make_unique<FrameGatherer>(settings_.line);
  state_ = reader_->state();
  lastFrameMs_ = c_.clock.monotonicMs();
  timer_ = std::make_unique<ui::Timer>(pollingPeriod(c_.rt), [this] { tick(); });
  timer_->activate();
}

void Reading::show() {
  std::string text;
  xbase::transformValue(Value::number(reader_ ? reader_->weight() : 0), "999,999", text);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  display_->setText(QString::fromStdString(text + " Kg."));
}

void Reading::tick() {
  if (closing_ || !port_) return;
  const TickEnd end = RCOMM(*port_, c_.clock, *gatherer_, *reader_, [this] {
    QApplication::processEvents();
    return !closing_;
  }, c_.timing);
  if (closing_) return;
  state_ = reader_->state();
  if (end == TickEnd::NoSignal) {
    dialog_->widget()->done(QDialog::Rejected);
    return;
  }
  if (end != TickEnd::Frame) return;
  lastFrameMs_ = c_.clock.monotonicMs();
  if (state_ != shownState_) {
    shownState_ = state_;
    display_->setStyleSheet(styleOf(state_));
  }
  show();
  if (reader_->takesAtOnce()) dialog_->widget()->done(QDialog::Accepted);
}

void Reading::run(WeighingScreen& screen) {
  {
    std::string why;
    readerSettings(c_.rt, 1, settings_, why);  // the switches; the scale's line comes with DISPLAYW
  }
  state_ = settings_.zeroFirst ? kWaitingForZero : kUnstable;
  cue(c_.rt, "TSOUND(12)");
  scale_ = defaultScale(c_.rt);

  dialog_ = std::make_unique<ui::Dialog>(c_.parent, 395, 160, thai("  ค่าน้ำหนักจากเครื่องชั่ง"), c_.screenFont);
  dialog_->widget()->setStyleSheet("QDialog { background-color: rgb(0,0,255); }");
  if (scale_ == 0) {
    QLabel* scaleLabel = dialog_->label(63, 8, "Scale");
    scaleLabel->setObjectName("scaleLabel");
    scaleLabel->setStyleSheet("color: white;");
    scaleField_ = &dialog_->edit(
        62, 29, 10, 12, [this] { return Value::text(scaleEntry_); }, [this](const Value& v) { scaleEntry_ = v.asText(); },
        "!", 1);
    scaleField_->widget()->setObjectName("scale");
    scaleField_->setWhen([this] { return scale_ < 1 || scale_ > 4; });
    scaleField_->setValid([this] { return MULTISCL(); });
  }
  QPushButton* accept = dialog_->button(60, 72, 50, 15, thai("&ยอมรับ"), [this] {
    if (state_ == kStable) dialog_->widget()->done(QDialog::Accepted);
    else c_.ui.beep();
  });
  accept->setObjectName("accept");
  QLabel* frame = dialog_->label(8, 8, "", 182, 48);
  frame->setStyleSheet("background-color: white; border: 1px solid rgb(0,255,0);");
  display_ = dialog_->label(12, 12, "0 Kg.", 174, 40);
  display_->setObjectName("weight");
  display_->setAlignment(Qt::AlignCenter);
  display_->setFont(digitFont());
  display_->setStyleSheet(styleOf(0));
  problem_ = dialog_->label(kProblemRow, 8, "", 182, 1);
  problem_->setObjectName("problem");
  problem_->setStyleSheet("color: white;");
  problem_->setWordWrap(true);
  problem_->hide();  // until there is a problem to tell
  dialog_->setClosingTest([this] {
    if (!closable()) return false;
    closing_ = true;
    return true;
  });
  dialog_->onShown([this] { DISPLAYW(); });
  dialog_->exec();
  closing_ = true;
  if (timer_) timer_->deactivate();
  timer_.reset();
  if (port_) {
    port_->close();
    port_->takeErrors();
  }
  port_.reset();

  if (state_ == kStable && reader_) {
    const double weight = reader_->weight();
    c_.rt.vars().assign(pass_ == 1 ? "CWIN" : "CWOUT", Value::number(weight));
    screen.weightTaken(pass_);
    cue(c_.rt, "NSOUND(" + std::to_string(static_cast<long long>(weight)) + ")");
  } else {
    c_.ui.message(thai("ไม่สามารถรับสัญญาณน้ำหนักได้ !"), thai("  ส่วนการรับค่าน้ำหนัก"));
  }
  QApplication::processEvents();
}

}  // namespace

void READW1(ReadingContext& context, int pass, WeighingScreen& screen) {
  xbase::CallScope entered(context.rt.calls(), "weight_dialog", "READW1", {xbase::Value::number(pass)});
  Reading reading(context, pass);
  reading.run(screen);
}

}  // namespace scale::screens
