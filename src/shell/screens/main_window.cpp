/*
 * Builds the Qt main window from the shell's menu, toolbar and picture-area data, and routes each
 * menu entry, button and picture click through perform. perform checks AUTHCHK for a positive
 * permission number and then runs the named action from the context's table. The inner Window
 * class asks closingTest, set to FINISH, before accepting a close, and run blocks in its own event
 * loop until the closed callback quits it. Picture files are looked up under the CDRV1 folder;
 * when one cannot be read, missingPicture is told and a grey pixmap is drawn instead. A one-second
 * timer keeps the date and clock labels current.
 */
#include "shell/screens/main_window.h"
#include "common/globals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/thai_text.h"
#include "platform/file.h"
#include "shell/main_menu.h"
#include "ui/dialog.h"
#include "ui/message_bar.h"
#include "ui/qt_text.h"
#include "users/permissions.h"

namespace shell::screens {

using common::thai;
using xbase::Value;

namespace {

void cue(xbase::Runtime& rt, const char* call) {
  // A cue plays only when the runtime has a TSOUND function, so a runtime without it stays silent.
  if (rt.findFunction("TSOUND")) rt.evaluate(call);
}

// Passes left clicks on the main picture to the window with the position inside the picture.
class PictureClicks : public QObject {
 public:
  PictureClicks(QObject* parent, std::function<void(int, int)> click) : QObject(parent), click_(std::move(click)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton) {
        // Qt reports x then y, but the callback takes row first, so y is passed first. Only
        // left-button releases are consumed; other events go on to the base filter.
        click_(static_cast<int>(m->position().y()), static_cast<int>(m->position().x()));
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int, int)> click_;
};

}  // namespace

class MainWindow::Window : public QMainWindow {
 public:
  std::function<bool()> closingTest;
  std::function<void()> closed;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // A close is refused when closingTest returns false; with no test set, it is accepted.
    if (closingTest && !closingTest()) {
      event->ignore();
      return;
    }
    event->accept();
    // closed runs only after the close is accepted; run uses it to leave its event loop.
    if (closed) closed();
  }
};

// window_ is a raw pointer, deleted in the destructor.
MainWindow::MainWindow(MainWindowContext& context) : c_(context), window_(new Window) {
  // Server mode is chosen when the CSERVER text starts with "Y".
  const bool server = common::globalText(c_.rt, "CSERVER").rfind("Y", 0) == 0;
  window_->setWindowTitle(ui::toQt(mainTitle(common::globalText(c_.rt, "CHLINE"))));
  window_->setFont(c_.screenFont);
  window_->closingTest = [this] { return FINISH(c_, window_); };

  const QString notAvailable = ui::toQt(thai(kNotAvailable));
  // "EXIT" counts as available without a table entry because perform handles it itself.
  auto available = [this](const std::string& action) { return action == "EXIT" || c_.actions.count(action) > 0; };

  // Menus.
  std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill = [&](QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
      if (e.caption == "-") {
        menu->addSeparator();
      } else if (!e.children.empty()) {
        QMenu* sub = menu->addMenu(ui::toQt(thai(e.caption)));
        // The pointer rests on the menu's entry in its parent: that entry carries the message.
        sub->menuAction()->setStatusTip(ui::toQt(thai(e.message)));
        sub->setToolTipsVisible(true);
        fill(sub, e.children);
      } else {
        QAction* a = menu->addAction(ui::toQt(thai(e.caption)));
        a->setStatusTip(ui::toQt(thai(e.message)));
        a->setObjectName(QString::fromStdString(e.action));
        // An entry whose action is missing from the table is disabled and shows the not-available
        // tooltip, but it stays connected.
        if (!available(e.action)) {
          a->setEnabled(false);
          a->setToolTip(notAvailable);
        }
        QObject::connect(a, &QAction::triggered, [this, p = e.permission, name = e.action] { perform(p, name); });
      }
    }
  };
  for (const MenuEntry& top : mainMenu(server)) {
    // A top-level leaf goes straight onto the menu bar and always runs with permission 0.
    if (top.children.empty()) {
      QAction* a = window_->menuBar()->addAction(ui::toQt(thai(top.caption)));
      a->setStatusTip(ui::toQt(thai(top.message)));
      a->setObjectName(QString::fromStdString(top.action));
      QObject::connect(a, &QAction::triggered, [this, name = top.action] { perform(0, name); });
      continue;
    }
    QMenu* menu = window_->menuBar()->addMenu(ui::toQt(thai(top.caption)));
    menu->menuAction()->setStatusTip(ui::toQt(thai(top.message)));
    menu->setToolTipsVisible(true);
    fill(menu, top.children);
  }

  // Toolbar of 34 by 34 picture buttons.
  QToolBar* bar = window_->addToolBar(QStringLiteral("main"));
  bar->setMovable(false);
  bar->setIconSize(QSize(30, 30));
  for (const ToolButton& b : toolbar(server)) {
    if (b.gap) bar->addSeparator();
    QPixmap picture;
    const std::string file = installationFile(std::string("library\\") + b.picture);
    // A file that exists but cannot be decoded also falls back to the grey pixmap.
    if (!platform::isFile(file) || !picture.load(QString::fromStdString(file))) {
      if (c_.missingPicture) c_.missingPicture(file);
      picture = QPixmap(30, 30);
      picture.fill(QColor(192, 192, 192));
    }
    // Example tooltip: the caption followed by " (F2)". The same key text is parsed as the
    // shortcut, so "Alt+X" works too.
    const QString tip = ui::toQt(thai(b.tooltip)) + QString(" (%1)").arg(QString::fromLatin1(b.key));
    QAction* a = bar->addAction(QIcon(picture), tip);
    a->setShortcut(QKeySequence(QString::fromLatin1(b.key)));
    a->setStatusTip(ui::toQt(thai(b.message)));
    a->setObjectName(QString("tool:") + QString::fromStdString(b.action));
    if (!available(b.action)) {
      a->setEnabled(false);
      a->setToolTip(tip + " - " + notAvailable);
    }
    // The 34 by 34 button leaves a 2-pixel border around each 30 by 30 icon.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
      button->setFixedSize(34, 34);
      button->setCursor(Qt::PointingHandCursor);
    }
    QObject::connect(a, &QAction::triggered, [this, p = b.permission, name = b.action] { perform(p, name); });
  }

  // The main picture on a patterned background.
  auto* central = new QWidget(window_);
  central->setAutoFillBackground(true);
  QPalette palette = central->palette();
  palette.setBrush(QPalette::Window, QBrush(QColor(0, 96, 96), Qt::Dense5Pattern));
  central->setPalette(palette);
  window_->setCentralWidget(central);
  auto* picture = new QLabel(central);
  picture->setObjectName("mainPicture");
  picture->setFixedSize(kMainPictureWidth, kMainPictureHeight);
  picture->setCursor(Qt::PointingHandCursor);
  QPixmap main;
  const std::string mainFile = installationFile("LIBRARY\\MAIN.BMP");
  if (!platform::isFile(mainFile) || !main.load(QString::fromStdString(mainFile))) {
    if (c_.missingPicture) c_.missingPicture(mainFile);
    main = QPixmap(kMainPictureWidth, kMainPictureHeight);
    main.fill(QColor(192, 192, 192));
  }
  // The picture is scaled to 600 by 400 without regard to its aspect ratio.
  main = main.scaled(kMainPictureWidth, kMainPictureHeight);
  picture->setPixmap(main);
  QSize screen(1024, 768);
  if (QScreen* s = QApplication::primaryScreen()) screen = s->size();
  // The picture is centred horizontally and placed a third of the way down, using the primary
  // screen's size, or 1024 by 768 when there is no screen. Example: on a 1920 by 1080 screen it
  // sits at x 660, y 226.
  picture->move(std::max(0, (screen.width() - kMainPictureWidth) / 2),
                std::max(0, (screen.height() - kMainPictureHeight) / 3));
  // The filter is parented to the picture, so it is deleted with it.
  picture->installEventFilter(new PictureClicks(picture, [this](int row, int column) { clickPicture(row, column); }));

  // The message bar: the vendor's line in the middle, clock and date at the right.
  QStatusBar* status = window_->statusBar();
  auto* vendor = new QLabel(QStringLiteral("yardscale"), status);
  vendor->setAlignment(Qt::AlignCenter);
  status->addWidget(vendor, 1);
  auto* date = new QLabel(status);
  auto* clock = new QLabel(status);
  status->addPermanentWidget(date);
  status->addPermanentWidget(clock);
  ui::showFocusMessages(status);
  auto tick = [this, date, clock] {
    const platform::LocalTime now = c_.rt.clock().now();
    date->setText(QString::asprintf("%02d/%02d/%04d", now.day, now.month, now.year));
    clock->setText(QString::asprintf("%02d:%02d:%02d", now.hour, now.minute, now.second));
  };
  // This first call fills the labels at once instead of after the first second.
  tick();
  auto* timer = new QTimer(window_);
  QObject::connect(timer, &QTimer::timeout, tick);
  timer->start(1000);
}

MainWindow::~MainWindow() { delete window_; }

QMainWindow* MainWindow::widget() { return window_; }

std::string MainWindow::installationFile(const std::string& name) const {
  std::string folder = common::globalText(c_.rt, "CDRV1");
  if (folder.empty()) folder = ".\\";
  return platform::resolveNoCase(platform::toHostPath(folder + name, c_.paths));
}

void MainWindow::perform(int permission, const std::string& action) {
  if (action == "EXIT") {
    // EXIT goes through close so that FINISH still asks for confirmation.
    window_->close();
    return;
  }
  if (permission > 0 && !users::AUTHCHK(c_.rt, c_.ui, permission, 1)) return;
  auto it = c_.actions.find(action);
  if (it == c_.actions.end()) {
    // This path is reached by picture areas, which are not disabled when their action is missing;
    // the text shows for 3 seconds.
    window_->statusBar()->showMessage(ui::toQt(thai(kNotAvailable)), 3000);
    return;
  }
  it->second();
}

std::string MainWindow::clickPicture(int row, int column) {
  const PictureArea* area = pictureAreaAt(row, column);
  if (!area) return {};
  perform(area->permission, area->action);
  // The action name is returned even when authorisation failed or the action is missing.
  return area->action;
}

int MainWindow::run() {
  QEventLoop loop;
  // The lambda refers to the loop on this stack frame, so it is cleared before run returns.
  window_->closed = [&loop] { loop.quit(); };
  window_->showMaximized();
  cue(c_.rt, "TSOUND(2)");
  loop.exec();
  window_->closed = nullptr;
  return 0;
}

bool FINISH(MainWindowContext& c, QWidget* parent) {
  xbase::CallScope entered(c.rt.calls(), "main_window", "FINISH");
  ui::Dialog dialog(parent, 270, 230, thai("  ออกจากโปรแกรม"), c.screenFont);
  std::string folder = common::globalText(c.rt, "CDRV1");
  if (folder.empty()) folder = ".\\";
  // This repeats installationFile's lookup because FINISH is a free function with no MainWindow.
  const std::string goodbye = platform::resolveNoCase(platform::toHostPath(folder + "library\\goodbye.bmp", c.paths));
  if (!dialog.picture(5, 5, 125, 60, goodbye) && c.missingPicture) c.missingPicture(goodbye);
  QLabel* text = dialog.label(70, 10, thai("คุณต้องการออกจากโปรแกรม"), 120, 12);
  text->setAlignment(Qt::AlignCenter);
  QPushButton* ok = dialog.button(90, 25, 30, 12, thai("&ตกลง"), [&dialog] { dialog.accept(); }, ui::ButtonRole::Default);
  ok->setObjectName("ok");
  dialog.button(90, 75, 30, 12, thai("&ยกเลิก"), [&dialog] { dialog.reject(); }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  // Cue 8 plays when the dialog appears and cue 9 only when the operator confirms.
  dialog.onShown([&c] { cue(c.rt, "TSOUND(8)"); });
  const bool yes = dialog.exec();
  if (yes) cue(c.rt, "TSOUND(9, 0)");
  return yes;
}

}  // namespace shell::screens
