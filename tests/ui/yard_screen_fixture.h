// The ground of the screen tests of the transactions: a new installation with a merchant M01, a
// farmer F01 and a product P01, its configuration loaded, the program's routines registered, the
// contexts of the screens, and scale 1 on a pseudo-terminal fed by the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <sstream>

#include "app/installation.h"
#include "app/workstation.h"
#include "platform/pseudo_terminal.h"
#include "scale/indicator_simulator.h"
#include "shell/config.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "weighing/screens/weighing_context.h"
#include "xbase/codepage.h"

namespace uitest {

using xbase::OpenMode;
using xbase::Runtime;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;

class YardScreenFixture : public ::testing::Test {
 protected:
  YardScreenFixture() {
    std::ostringstream log;
    configPath = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
    std::string why;
    line = platform::PseudoTerminal::open(why);
    testsupport::writeFile(configPath, testsupport::readFile(configPath) + "[Ports]\r\nCOM1=" + line->devicePath() +
                                           "\r\n");
    EXPECT_TRUE(config.load(configPath, why)) << why;
    rt.vars().assign("CUSER", Value::text("ADMIN"));
    rt.vars().assign("CTRUSTEE", Value::text(std::string(30, '6')));
    rt.vars().assign("NINTERV", Value::text("20"));
    station.registerRoutines();
    for (const auto& [table, code, name] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"company", "M01", "ร้านเจริญ"}, {"farmer", "F01", "สมชาย"}, {"product", "P01", "ข้าวโพด"}}) {
      Workspace other;
      Runtime keys(other, clock);
      WorkArea& a = other.area(1);
      a.use(dir.file(std::string("yard/tables/") + table + ".dbf"), OpenMode::Exclusive);
      a.openIndex(dir.file(std::string("yard/tables/") + table + ".ntx"));
      a.append();
      a.put("CODE", Value::text(code));
      a.put("NAME", Value::text(xbase::utf8ToCp874(name)));
      if (std::string(table) == "company") a.put("CREDIT", Value::number(-1));
    }
    reading.timing = {300, 300, 5};
  }
  // The indicator sends the weight every 10 ms while a window is up.
  void scaleShows(long weight) {
    feeder = std::make_unique<QTimer>();
    QObject::connect(feeder.get(), &QTimer::timeout, [this, weight] {
      if (QApplication::activeModalWidget()) line->write(scale::indicatorFrame(style, weight));
    });
    feeder->start(10);
  }
  // Clicks into the field, types over what it shows and leaves it with Tab, as the operator does
  // (a field that opens only once the one before is checked takes no click before that).
  static void type(QWidget* w, const char* field, const char* text) {
    uitest::fillIn(w, field, text);
    uitest::press(Qt::Key_Tab);
  }
  // Starts a weighing of the plate from the screen w.
  static void start(QWidget* w, const char* plate) {
    uitest::whenModal([plate](QWidget* ask) {
      uitest::fillIn(ask, "plate", plate);
      uitest::clickOn(ask, "ok");
    }, w);
    uitest::clickOn(w, "b05");
  }

  // Adds a merchant to the installation's merchant table, as another station would.
  void addMerchant(const char* code, std::vector<std::pair<const char*, Value>> fields) {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& a = other.area(1);
    a.use(dir.file("yard/tables/company.dbf"), OpenMode::Exclusive);
    a.openIndex(dir.file("yard/tables/company.ntx"));
    a.append();
    a.put("CODE", Value::text(code));
    for (const auto& [field, value] : fields) a.put(field, value);
  }
  // F2 on the screen w, and the plate question that comes answered as an operator does: the
  // plate typed and Enter, or (no plate) Escape.
  static void startWith(QWidget* w, const char* plate) {
    uitest::whenModal([plate](QWidget*) {
      if (plate) {
        typeText(plate);
        press(Qt::Key_Return);
      } else {
        press(Qt::Key_Escape);
      }
    }, w);
    press(Qt::Key_F2);
  }

  // A table of the installation's data folder as another station opens it, with its index when
  // it has one (other's runtime must be alive, it compiles the index key).
  WorkArea& dataTable(Workspace& other, int area, const std::string& name, OpenMode mode = OpenMode::Shared) {
    WorkArea& t = other.area(area);
    t.use(dir.file("yard/data/" + name + ".dbf"), mode);
    if (const std::string index = dir.file("yard/data/" + name + ".ntx"); std::filesystem::exists(index))
      t.openIndex(index);
    return t;
  }

  testsupport::TempDir dir;
  platform::SystemClock clock;
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  // The services over the folders as the configuration gives them before it is loaded; the
  // bookings write "Date"/"Active" nowhere.
  app::Workstation station{clock, ui, sound, platform::PathMap{}};
  Workspace& ws = station.ws;
  Runtime& rt = station.rt;
  shell::Configuration& config = station.config;
  std::string configPath;
  std::unique_ptr<platform::PseudoTerminal> line;
  std::unique_ptr<QTimer> feeder;
  scale::SimulatedFrameStyle style;
  storage::TableAccess& access = station.access();
  ui::ScreenContext screen{rt, access, ui, sound, config.pathMap(), {}};
  storage::RunningNumbers& numbers = station.numbers();
  accounts::BookingContext& booking = station.booking();
  scale::screens::ReadingContext reading{rt, ui, clock, [this](int) { return line->devicePath(); }, {}, nullptr, {}};
  weighing::screens::WeighingContext context{screen, numbers, booking, reading, {}};
};


}  // namespace uitest
