// Draws the pictures of a new installation's "library" folder (main picture, login and exit
// pictures, the stand-in for missing images and the toolbar buttons) into the folder named on
// the command line. Run by hand when a picture changes; the results are kept in
// data/installation/library.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstdio>
#include <vector>

namespace {

// The size is in pixels, not points, so text keeps its size against the bitmap's pixel dimensions;
// if the family is not installed, Qt substitutes another font.
QFont thaiFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("Loma"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

void background(QPainter& p, const QRect& r, QColor top, QColor bottom) {
  // The gradient runs vertically from the rectangle's top edge to its bottom edge, so it covers
  // the whole rectangle whatever its height.
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(r, g);
}

// A truck on a scale platform, the program's emblem.
void truck(QPainter& p, QPointF at, double scale) {
  // save and restore keep the caller's transform, pen and brush. The shapes use truck units from
  // the origin at: x from -10 to 115 (the platform) and y from 10 to 62, so scale 2 makes a
  // drawing about 250 by 104 pixels.
  p.save();
  p.translate(at);
  p.scale(scale, scale);
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.setBrush(QColor(200, 60, 40));
  p.drawRect(QRectF(0, 10, 70, 35));         // load
  p.setBrush(QColor(230, 190, 60));
  p.drawRect(QRectF(72, 20, 28, 25));        // cab
  p.setBrush(QColor(150, 210, 240));
  p.drawRect(QRectF(80, 24, 14, 10));        // window
  p.setBrush(QColor(30, 30, 30));
  // Wheel centres are at y 48 with radius 7, so they reach 55, just above the platform's top at
  // 56.
  for (double x : {15.0, 55.0, 88.0}) p.drawEllipse(QPointF(x, 48), 7, 7);
  p.setBrush(QColor(120, 120, 120));
  p.drawRect(QRectF(-10, 56, 125, 6));       // platform
  p.restore();
}

void saveBmp(const QPixmap& pixmap, const QString& file) {
  // The picture is converted to 24-bit RGB before it is saved as BMP. A failed save is only
  // reported on stderr, and main still returns 0.
  if (!pixmap.toImage().convertToFormat(QImage::Format_RGB888).save(file, "BMP"))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

void mainPicture(const QString& folder) {
  QPixmap pm(600, 400);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  background(p, pm.rect(), QColor(20, 70, 110), QColor(10, 30, 60));
  p.setPen(Qt::white);
  p.setFont(thaiFont(30, true));
  // The title sits between x 200 and 580, leaving the left strip free for the column of task
  // tiles.
  p.drawText(QRect(200, 20, 380, 50), Qt::AlignCenter, QString::fromUtf8("โปรแกรมชั่งรถบรรทุก"));
  p.setFont(thaiFont(16));
  p.drawText(QRect(200, 62, 380, 24), Qt::AlignCenter, QStringLiteral("yardscale"));
  const char* tasks[] = {"ชั่งรับซื้อเข้า", "ชั่งตักออก", "ชั่งขายโอน",   "ชั่งรับจ้างตาก", "ชั่งรับเทรวม",
                         "ชั่งรับจ้างชั่ง", "รับฝากเงิน",  "ถอนเงินฝาก", "ปรับปรุงสินค้า"};
  p.setFont(thaiFont(15));
  // Nine tiles 32 pixels apart from y 104; the last spans 360 to 381. The first six are green, the
  // next two brown and the last purple.
  for (int i = 0; i < 9; ++i) {
    const QRect r(20, 104 + 32 * i, 161, 21);  // rows and columns the window clicks on
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.setBrush(i < 6 ? QColor(40, 130, 70) : (i < 8 ? QColor(170, 110, 30) : QColor(120, 60, 140)));
    p.drawRoundedRect(r, 5, 5);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(tasks[i]));
  }
  const QRect reports(252, 340, 93, 60);
  p.setBrush(QColor(190, 50, 50));
  p.setPen(QPen(QColor(255, 255, 255, 160), 1));
  // The tile reaches the picture's bottom edge (340 + 60 = 400), so it is drawn one pixel shorter
  // to keep its border inside the picture.
  p.drawRoundedRect(reports.adjusted(0, 0, 0, -1), 6, 6);
  p.setPen(Qt::white);
  p.drawText(reports, Qt::AlignCenter, QString::fromUtf8("รายงาน"));
  // At scale 2.2 the truck spans x 278 to 553 and y 202 to 316, below the subtitle (which ends at
  // y 86) and above the reports tile at y 340.
  truck(p, QPointF(300, 180), 2.2);
  p.end();
  saveBmp(pm, folder + "/MAIN.BMP");
}

void framedPicture(const QString& file, QSize size, const char* caption, QColor top, QColor bottom) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  background(p, pm.rect(), top, bottom);
  // The truck (platform from -10 to 115 of its units) keeps to the left half, clear of the caption.
  const double scale = std::min(size.height() / 110.0, (size.width() * 0.46 - 8) / 125.0);
  // Offsetting by 10 units cancels the platform's start at -10, so its left edge sits at 4% of the
  // width. For 350 by 200 the scale is min(1.82, (161 - 8) / 125 = 1.22) = 1.22.
  truck(p, QPointF(size.width() * 0.04 + 10 * scale, size.height() * 0.18), scale);
  p.setPen(Qt::white);
  // The caption font grows with the height but is never below 14 px: 200 / 8 gives 25, 120 / 8
  // gives 15.
  p.setFont(thaiFont(std::max(14, size.height() / 8), true));
  p.drawText(QRect(size.width() / 2, 0, size.width() / 2 - 6, size.height()), Qt::AlignCenter | Qt::TextWordWrap,
             QString::fromUtf8(caption));
  p.end();
  saveBmp(pm, file);
}

void noImage(const QString& file) {
  QPixmap pm(150, 100);
  pm.fill(QColor(220, 220, 220));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 150, 150), 3));
  // The border is inset so the 3-pixel pen stays inside the 150 by 100 bitmap; the two diagonals
  // then cross the whole picture.
  p.drawRect(pm.rect().adjusted(2, 2, -3, -3));
  p.drawLine(10, 10, 140, 90);
  p.drawLine(140, 10, 10, 90);
  p.setPen(QColor(60, 60, 60));
  p.setFont(thaiFont(14, true));
  p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8("ไม่มีรูปภาพ"));
  p.end();
  saveBmp(pm, file);
}

// A toolbar button picture: a coloured tile with a simple sign of rectangles, lines, points and
// an arc.
struct Sign {
  // Each member defaults to empty, so an initialiser can give only the leading kinds and leave the
  // rest out.
  std::vector<QRectF> rects = {};
  std::vector<QLineF> lines = {};
  std::vector<QPointF> points = {};
  std::vector<QRectF> circles = {};
  // The arc's rectangle and angles are fixed in button; this only turns it on.
  bool arc = false;
};

void button(const QString& file, QColor colour, const Sign& sign) {
  QPixmap pm(30, 30);
  pm.fill(QColor(192, 192, 192));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The button is a 30-pixel grey square with a 26-pixel rounded tile inset by 2 pixels on each
  // side.
  p.drawRoundedRect(QRectF(2, 2, 26, 26), 5, 5);
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  for (const QRectF& r : sign.rects) p.drawRect(r);
  for (const QLineF& l : sign.lines) p.drawLine(l);
  for (const QPointF& d : sign.points) p.drawPoint(d);
  for (const QRectF& c : sign.circles) p.drawEllipse(c);
  // Qt angles are in sixteenths of a degree: this arc starts at 30 degrees and sweeps 120 degrees
  // counterclockwise over a 12-pixel circle.
  if (sign.arc) p.drawArc(QRectF(9, 4, 12, 12), 30 * 16, 120 * 16);
  p.end();
  saveBmp(pm, file);
}

void toolbar(const QString& folder) {
  // Each Sign is filled in member order (rects, lines, points, circles, arc), with {} skipping a
  // kind. A QRectF is x, y, width, height, while a QLineF is two end points: {9, 9, 21, 9} as a
  // line runs from (9,9) to (21,9), but {7, 7, 16, 16} as a rectangle is a 16-pixel square at
  // (7,7).
  const struct {
    const char* file;
    QColor colour;
    Sign sign;
  } buttons[] = {
      {"Report2.bmp", QColor(190, 50, 50), {{}, {{9, 9, 21, 9}, {9, 14, 21, 14}, {9, 19, 21, 19}, {9, 24, 17, 24}}}},
      {"Close.bmp", QColor(40, 110, 170), {{{8, 7, 14, 17}}, {{11, 12, 19, 12}, {11, 17, 19, 17}}}},
      {"Modem.bmp", QColor(90, 90, 150), {{{6, 12, 18, 10}}, {}, {}, {}, true}},
      {"Comms.bmp", QColor(60, 130, 90), {{}, {{6, 15, 24, 15}, {6, 15, 10, 11}, {24, 15, 20, 19}}}},
      {"Diskette.bmp", QColor(70, 70, 70), {{{7, 7, 16, 16}, {11, 7, 8, 6}}}},
      {"Prjadd.bmp", QColor(170, 120, 30), {{}, {{8, 22, 18, 12}, {18, 12, 22, 8}, {16, 8, 22, 14}}}},
      {"Timer.bmp", QColor(40, 120, 160), {{}, {{15, 15, 15, 10}, {15, 15, 19, 17}}, {}, {{7, 7, 16, 16}}}},
      {"Folder.bmp", QColor(200, 150, 40), {{{6, 11, 18, 12}}, {{6, 11, 10, 7}, {10, 7, 14, 7}}}},
      {"Calc.bmp", QColor(80, 80, 80), {{{8, 6, 14, 18}}, {{11, 10, 19, 10}}, {{11, 15}, {15, 15}, {19, 15}, {11, 20}, {15, 20}, {19, 20}}}},
      {"report.bmp", QColor(100, 100, 120), {{{6, 13, 18, 8}, {10, 7, 10, 6}, {10, 19, 10, 5}}}},
      {"newfile.bmp", QColor(60, 140, 140), {{{9, 6, 12, 18}}, {{12, 11, 18, 11}, {12, 15, 18, 15}}}},
      {"new.bmp", QColor(40, 130, 70), {{}, {{15, 8, 15, 22}, {8, 15, 22, 15}}}},
      {"door.bmp", QColor(150, 40, 40), {{{9, 6, 12, 18}}, {}, {{18, 15}}}},
      // The weighing screens' buttons.
      {"prev.bmp", QColor(60, 100, 160), {{}, {{19, 8, 11, 15}, {11, 15, 19, 22}}}},
      {"next.bmp", QColor(60, 100, 160), {{}, {{11, 8, 19, 15}, {19, 15, 11, 22}}}},
      {"top.bmp", QColor(60, 100, 160), {{}, {{8, 8, 22, 8}, {15, 12, 8, 19}, {15, 12, 22, 19}}}},
      {"bottom.bmp", QColor(60, 100, 160), {{}, {{8, 22, 22, 22}, {15, 18, 8, 11}, {15, 18, 22, 11}}}},
      {"Process.bmp", QColor(40, 130, 70), {{{7, 16, 16, 6}}, {{16, 19, 22, 19}, {22, 19, 22, 22}}, {}, {{8, 20, 4, 4}, {18, 20, 4, 4}}}},
      {"config.bmp", QColor(170, 120, 30), {{}, {{9, 21, 20, 10}, {20, 10, 22, 8}, {9, 21, 8, 22}}}},
      {"del.bmp", QColor(190, 50, 50), {{}, {{9, 9, 21, 21}, {21, 9, 9, 21}}}},
      {"inspsma.bmp", QColor(90, 90, 150), {{}, {{18, 18, 23, 23}}, {}, {{7, 7, 12, 12}}}},
      {"save.bmp", QColor(40, 110, 170), {{{7, 7, 16, 16}, {10, 7, 10, 5}}}},
      {"cancel.bmp", QColor(150, 40, 40), {{}, {{10, 10, 20, 20}, {20, 10, 10, 20}}, {}, {{6, 6, 18, 18}}}},
  };
  for (const auto& b : buttons) button(folder + "/" + b.file, b.colour, b.sign);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt pixmaps and text drawing need this application object to exist first; its constructor also
  // takes Qt's own options out of argv before argc is checked.
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: yardscale-draw-library FOLDER\n");
    return 2;
  }
  // The folder argument is decoded in the system's locale encoding.
  const QString folder = QString::fromLocal8Bit(argv[1]);
  // mkpath also creates any missing parents; its result is not checked, so a failure shows only as
  // the save errors that follow.
  QDir().mkpath(folder);
  mainPicture(folder);
  framedPicture(folder + "/welcome.bmp", QSize(350, 200), "ยินดีต้อนรับ", QColor(30, 110, 70), QColor(10, 50, 30));
  framedPicture(folder + "/goodbye.bmp", QSize(250, 120), "แล้วพบกันใหม่", QColor(120, 40, 40), QColor(60, 10, 10));
  noImage(folder + "/noimage.bmp");
  toolbar(folder);
  return 0;
}
