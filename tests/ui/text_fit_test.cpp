// Texts fitted to their controls instead of cut, and the layout check that every screen test
// runs over the windows it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "ui/dialog.h"
#include "ui/text_fit.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

const char* kLong = "ยอดเงินคงเหลือของพ่อค้ารายนี้ ณ วันนี้";
// The dialogs' font, whatever the application's is by then.
const QFont kFont("Loma", 10);

// A label too narrow for its text, with or without free room beside it: widened into the room
// when there is some, drawn smaller when there is none, cut never.
TEST(TextFit, ALabelIsWidenedIntoFreeRoomElseDrawnSmaller) {
  struct Case {
    const char* name;
    int neighbourColumn;  // of a button right of the label; 0: none
    Qt::Alignment alignment;
    bool widened;
  } cases[] = {{"free room right", 0, Qt::AlignLeft, true},
               {"a button right beside it", 92, Qt::AlignLeft, false},
               {"right-aligned, free room left", 0, Qt::AlignRight, true}};
  for (const Case& c : cases) {
    ui::Dialog dialog(nullptr, 500, 120, "fit", kFont);
    QLabel* label = dialog.label(10, c.alignment & Qt::AlignRight ? 140 : 10, xbase::utf8ToCp874(kLong), 80, 12);
    label->setAlignment(c.alignment | Qt::AlignVCenter);
    if (c.neighbourColumn) dialog.button(10, c.neighbourColumn, 40, 12, "x", [] {});
    const QRect before = label->geometry();
    const QFont font = label->font();
    bool fitted = false;
    std::vector<std::string> faults;
    uitest::whenModal([&](QWidget* w) {
      fitted = ui::textFits(label);
      faults = ui::layoutFaults(w);
      w->close();
    });
    dialog.exec();
    EXPECT_TRUE(fitted) << c.name;
    EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
    EXPECT_EQ(label->geometry() != before, c.widened) << c.name;
    EXPECT_EQ(label->font().pointSizeF() < font.pointSizeF(), !c.widened) << c.name;
  }
}

// A text set while the window is open is fitted when it is drawn.
TEST(TextFit, ATextSetLaterIsDrawnSmaller) {
  ui::Dialog dialog(nullptr, 300, 100, "later", kFont);
  QLabel* label = dialog.label(10, 5, "", 90, 12);
  dialog.button(10, 96, 40, 12, "x", [] {});
  bool fitted = false;
  uitest::whenModal([&](QWidget* w) {
    label->setText(QString::fromUtf8(kLong));
    w->grab();  // drawn
    fitted = ui::textFits(label);
    w->close();
  });
  dialog.exec();
  EXPECT_TRUE(fitted);
}

// What the check reports: a cut text, two controls over each other; a separator line and the
// pages of a folder are no faults.
TEST(TextFit, TheLayoutCheckNamesCutTextsAndOverlaps) {
  QWidget window;
  window.resize(400, 200);
  auto* cut = new QLabel(QString::fromUtf8(kLong), &window);
  cut->setObjectName("cut");
  cut->setGeometry(10, 10, 40, 24);
  auto* under = new QPushButton("ok", &window);
  under->setObjectName("under");
  under->setGeometry(30, 20, 60, 24);
  auto* line = new QLabel(&window);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  line->setGeometry(0, 22, 400, 2);
  const std::vector<std::string> faults = ui::layoutFaults(&window);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].rfind("text cut: QLabel cut", 0), 0u) << faults[0];
  EXPECT_EQ(faults[1].rfind("overlap: QLabel cut", 0), 0u) << faults[1];
  EXPECT_NE(faults[1].find("under"), std::string::npos) << faults[1];
}

}  // namespace
