#include "scale/screens/weight_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/pseudo_terminal.h"
#include "scale/indicator_simulator.h"
#include "support/yard_fixture.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class RecordingScreen : public scale::screens::WeighingScreen {
 public:
  void weightTaken(int pass) override { taken.push_back(pass); }
  std::vector<int> taken;
};

// The reading dialog over a pseudo-terminal that an indicator (a timer of the test) feeds.
class WeightDialogTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  WeightDialogTest() {
    std::string why;
    line = platform::PseudoTerminal::open(why);
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"CCPORT", "1"}, {"CCPORT1", "09600,E,7,1,002,005,005"}, {"CCPORT2", "19200,N,8,1,002,005,005"},
             {"NINTERV", "20"}, {"CSTABLE", "3"}, {"CWREAD", "1"}, {"CMINUS", "1"}, {"CTLDST", "3"}, {"CZEROW", "0"}})
      rt.vars().declarePublic(name) = Value::text(value);
    style.trailer = "\r";
    context.timing = {300, 300, 5};
  }
  // Sends the weights, one frame every 10 ms, from when the dialog is up; the last repeats.
  void feed(std::vector<long> weights) {
    feeder = std::make_unique<QTimer>();  // goes with the test
    QObject::connect(feeder.get(), &QTimer::timeout, [this, weights, n = size_t(0)]() mutable {
      if (!QApplication::activeModalWidget()) return;
      line->write(scale::indicatorFrame(style, weights[std::min(n, weights.size() - 1)]) + style.trailer);
      ++n;
    });
    feeder->start(10);
  }
  std::unique_ptr<QTimer> feeder;
  std::unique_ptr<platform::PseudoTerminal> line;
  scale::SimulatedFrameStyle style;
  platform::SystemClock wallClock;
  scale::screens::ReadingContext context{rt, ui, wallClock, [this](int) { return line->devicePath(); }, {}, nullptr, {}};
  RecordingScreen screen;
};

TEST_F(WeightDialogTest, AStableWeightReachesTheScreen) {
  ASSERT_NE(line, nullptr);
  feed({2500, 12300, 12340});
  scale::screens::READW1(context, 2, screen);
  EXPECT_EQ(screen.taken, std::vector<int>{2});
  ASSERT_NE(rt.vars().find("CWOUT"), nullptr);
  EXPECT_EQ(rt.vars().find("CWOUT")->asNumber(), 12340);
  EXPECT_TRUE(ui.said.empty());
}

// "W.Read" "2": the stable weight waits for Accept; Accept before it is stable only beeps.
TEST_F(WeightDialogTest, AcceptTakesTheStableWeight) {
  ASSERT_NE(line, nullptr);
  *rt.vars().find("CWREAD") = Value::text("2");
  feed({800});
  QString shown;
  bool closeRefused = false;
  uitest::whenModal([&](QWidget* w) {
    uitest::clickOn(w, "accept");  // not stable yet: a beep
    w->close();  // refused while the weight is not stable and frames come in
    closeRefused = w->isVisible();
    auto* stable = new QTimer(w);
    QObject::connect(stable, &QTimer::timeout, [w, &shown, stable] {
      auto* weight = w->findChild<QLabel*>("weight");
      if (!weight->styleSheet().startsWith("color: rgb(255,0,0)")) return;  // red on green: stable
      stable->stop();
      shown = weight->text();
      uitest::clickOn(w, "accept");
    });
    stable->start(10);
  });
  scale::screens::READW1(context, 1, screen);
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(shown, "800 Kg.");
  EXPECT_EQ(screen.taken, std::vector<int>{1});
  EXPECT_EQ(rt.vars().find("CWIN")->asNumber(), 800);
  ASSERT_FALSE(ui.said.empty());
  EXPECT_EQ(ui.said.front().kind, "beep");
}

// "Default" not 1-4: the scale number is asked; 5 is refused, 2 opens scale 2's line.
TEST_F(WeightDialogTest, TheScaleNumberIsAsked) {
  ASSERT_NE(line, nullptr);
  *rt.vars().find("CCPORT") = Value::text("0");
  std::vector<int> opened;
  context.deviceOf = [&](int scale) {
    opened.push_back(scale);
    return line->devicePath();
  };
  feed({5000});
  bool refused = false;
  uitest::whenModal([&](QWidget* w) {
    uitest::fillIn(w, "scale", "5");
    uitest::press(Qt::Key_Tab);
    refused = uitest::focused() == "scale";
    uitest::fillIn(w, "scale", "2");
    uitest::press(Qt::Key_Tab);
  });
  scale::screens::READW1(context, 1, screen);
  EXPECT_TRUE(refused);
  EXPECT_EQ(opened, std::vector<int>{2});
  EXPECT_EQ(screen.taken, std::vector<int>{1});
}

// A silent line closes the dialog with the message; a port that cannot be had leaves the dialog
// closable and tells why; neither hands a weight to the screen.
TEST_F(WeightDialogTest, NoWeightWithoutASignal) {
  ASSERT_NE(line, nullptr);
  scale::screens::READW1(context, 1, screen);  // nothing is sent
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "ไม่สามารถรับสัญญาณน้ำหนักได้ !");

  context.deviceOf = [this](int) { return dir.file("no-such-tty"); };
  QString problem;
  uitest::whenModal([&](QWidget* w) {
    problem = w->findChild<QLabel*>("problem")->text();
    w->close();
  });
  scale::screens::READW1(context, 1, screen);
  EXPECT_TRUE(problem.contains("no such serial device")) << problem.toStdString();
  EXPECT_TRUE(screen.taken.empty());
  EXPECT_EQ(ui.said.size(), 2u);
}

// Whatever the reason a port cannot be had (short, long, a device path wider than the dialog),
// it stands clear of the digits and the other controls, inside the dialog, and whole in the font
// it is drawn with; the digits keep their place and size.
TEST_F(WeightDialogTest, TheProblemStandsClearOfTheDigitsAndWhole) {
  const std::string longPath =
      "serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ1234_with_a_very_long_serial_number_0123456789-if00-port0";
  for (const std::string& device : {dir.file("no-such-tty"), dir.file("a folder/that is not there/tty S0"),
                                    dir.file(longPath)}) {
    context.deviceOf = [&](int) { return device; };
    QRect problemAt, dialogAt, digitsAt;
    std::vector<QRect> others;
    QString text;
    QFont font;
    bool shown = false;
    uitest::whenModal([&](QWidget* w) {
      auto* problem = w->findChild<QLabel*>("problem");
      shown = problem->isVisible();
      problemAt = problem->geometry();
      text = problem->text();
      font = problem->font();
      dialogAt = w->rect();
      digitsAt = w->findChild<QLabel*>("weight")->geometry();
      for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != problem && c->isVisible()) others.push_back(c->geometry());
      w->close();
    });
    scale::screens::READW1(context, 1, screen);
    ASSERT_TRUE(shown) << device;
    EXPECT_TRUE(text.contains(QString::fromStdString(device).section('/', -1))) << text.toStdString();
    EXPECT_TRUE(dialogAt.contains(problemAt)) << device;
    EXPECT_EQ(digitsAt, QRect(24, 24, 348, 80));
    for (const QRect& r : others) EXPECT_FALSE(problemAt.intersects(r)) << device;
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, problemAt.width(), 100000), Qt::TextWordWrap, text);
    EXPECT_LE(needed.width(), problemAt.width()) << device;
    EXPECT_LE(needed.height(), problemAt.height()) << device;
  }
  EXPECT_TRUE(screen.taken.empty());
}

// The digits in a character cell 80 pixels high, the widest weight whole in the display.
TEST_F(WeightDialogTest, TheDigitsStandTheirHeightAndFit) {
  context.deviceOf = [this](int) { return dir.file("no-such-tty"); };
  QFont font;
  QRect display;
  uitest::whenModal([&](QWidget* w) {
    auto* weight = w->findChild<QLabel*>("weight");
    font = weight->font();
    display = weight->contentsRect();
    w->close();
  });
  scale::screens::READW1(context, 1, screen);
  const QFontMetrics digits(font);
  EXPECT_NEAR(digits.height(), 80, 1);
  EXPECT_TRUE(font.bold());
  EXPECT_LE(digits.height(), display.height());
  EXPECT_LE(digits.horizontalAdvance("999,999 Kg."), display.width());
}

}  // namespace
