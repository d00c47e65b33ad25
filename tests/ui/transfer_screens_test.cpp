// The transfer screens as the operator runs them, between a head office and a yard that hold
// records of every frame kind: the client's dialogs typed into, its pull over a cable or modem
// line to a server stepped by the test (or the server's window answering a pull the test steps),
// Cancel at each step of a pull, the diskette written and read through the folder of drive A.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/tcp_port.h"
#include "transfer/file_pull.h"
#include "transfer/linked_ports.h"
#include "transfer/merge_yard.h"
#include "transfer/request_service.h"
#include "transfer/screens/disk_screens.h"
#include "transfer/screens/file_client_screen.h"
#include "transfer/screens/file_server_screen.h"
#include "transfer/server_poll.h"
#include "transfer/table_frames.h"
#include "ui/operator_events.h"
#include "ui/qt_text.h"
#include "ui/support.h"

namespace {

using common::thai;
using namespace transfer::test;
using transfer::FrameSource;
using uitest::clickOn;
using uitest::fillIn;
using uitest::press;

// The port a screen opens on one end of the test's line: closing it is seen, and a closed port
// neither reads nor writes.
class OpenedEnd : public platform::SerialPort {
 public:
  OpenedEnd(LinkedEnd& end, bool& closed) : end_(end), closed_(closed) { closed_ = false; }
  size_t read(char* buffer, size_t max) override { return closed_ ? 0 : end_.read(buffer, max); }
  bool write(const char* data, size_t size) override { return !closed_ && end_.write(data, size); }
  int takeErrors() override { return end_.takeErrors(); }
  void close() override { closed_ = true; }

 private:
  LinkedEnd& end_;
  bool& closed_;
};

// One installation of the two, its merchants A001 and B002 with their transfer passwords, and the
// context of its transfer screens; its port is one end of the line.
struct Side : MergeYard {
  Side() {
    merchant("A001", "SECRET");
    merchant("B002", "OTHER");
    screen.paths.drives['A'] = disk.path();
  }
  // The line's end as the port of the setting; a telephone number is dialled on it.
  transfer::LinkOpening open(const std::string& telephone) {
    transfer::LinkOpening opening;
    opening.link.name = "COM2";
    if (!end) {
      opening.fault = transfer::cannotOpenText("COM2");
      return opening;
    }
    ++opened;
    opening.link.port = std::make_unique<OpenedEnd>(*end, portClosed);
    opening.link.telephone = common::trimmed(telephone);
    return opening;
  }
  // The merchant's records as a server would send them, every kind in turn.
  std::vector<std::string> framesOf(const char* code) {
    std::string padded = code;
    padded.resize(10, ' ');
    transfer::TableFrames frames(access, rt, transfer::MerchantRange{padded, padded}, day(1), day(31, 12));
    std::vector<std::string> all;
    for (FrameSource::Next n = frames.next(); n.kind == FrameSource::Next::Kind::Frame; n = frames.next())
      all.push_back(n.text);
    return all;
  }
  bool told(const char* utf8) const {
    for (const auto& s : ui.said)
      if (s.text == thai(utf8)) return true;
    return false;
  }

  testsupport::TempDir disk;
  accounts::BookingContext booking = context();
  ui::ScreenContext screen{rt, access, ui, sound, paths, QFont(), nullptr};
  LinkedEnd* end = nullptr;
  bool portClosed = true;
  int opened = 0;
  transfer::screens::TransferScreenContext transfer{
      screen, booking, clock,
      [this](transfer::LinkMode, const std::string&, const std::string& telephone) { return open(telephone); },
      dir.path(), dir.path(), "yard1", {}, {}, 5};
};

class TransferScreens : public ::testing::Test {
 public:
  TransferScreens() {
    for (int kind : {1, 3, 6}) server.add(sampleWeighing(kind));
    for (int kind : {7, 8, 9}) server.add(sampleDocument(kind));
    server.add(sampleDayRecord());
    server.add(changed(sampleDayRecord(), "CODE", text("B002")));
    serverEnd.join(clientEnd);
    clientEnd.join(serverEnd);
    server.end = &serverEnd;
    client.end = &clientEnd;
    // Time passes on the line's clock while the windows are up: 100 ms each 2 ms.
    QObject::connect(&line, &QTimer::timeout, [this] {
      if (poll) poll->TRANCHK();
      if (pull && !pull->finished()) pull->GETDATA();
      if (onLine) onLine();
      server.clock.advanceMs(100);
      client.clock.advanceMs(100);
    });
    line.start(2);
  }
  void TearDown() override {
    for (QPointer<QTimer>& t : watchers) delete t.data();
  }
  void when(const char* window, std::function<void(QWidget*)> act) {
    watchers.push_back(uitest::whenModalWhere(uitest::named(window), std::move(act)));
  }
  // The head office answers on its end of the line, stepped by the test.
  void serve() { poll.emplace(serverEnd, server.clock, transfer::RequestService(server.access, server.rt)); }
  // The client's cable dialog answered as an operator does.
  void askCable(const char* code, const char* password) {
    when("pullCable", [code, password](QWidget* w) {
      fillIn(w, "code", code);
      fillIn(w, "password", password);
      fillIn(w, "from", "01/01/2024");
      clickOn(w, "ok");
    });
  }
  static std::string statusOf(QWidget* w) {
    auto* label = w->findChild<QLabel*>("status");
    return label ? ui::fromQt(label->text()) : std::string();
  }

  Side server, client;
  LinkedEnd serverEnd{client.clock}, clientEnd{client.clock};
  std::optional<transfer::ServerPoll> poll;
  std::unique_ptr<transfer::FilePull> pull;
  std::function<void()> onLine;
  QTimer line;
  std::vector<QPointer<QTimer>> watchers;
};

TEST_F(TransferScreens, CablePullMergesTheMerchantsRecordsAndRefusesCancelWhileMerging) {
  serve();
  askCable("A001", "secret");
  // Cancel and Escape pressed while the merge runs are refused: the merge goes to its end.
  int pressedWhileMerging = 0;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != "pullProgress" || statusOf(w).rfind(thai("รวมข้อมูล"), 0) != 0) return;
    ++pressedWhileMerging;
    // The merge is measured.
    EXPECT_EQ(w->findChild<QProgressBar*>("meter")->maximum(), 100);
    press(Qt::Key_Escape);
    clickOn(w, "cancel");
  });
  presser.start(0);
  when("pullProgress", [](QWidget* w) { uitest::expectSoundLayout(w); });
  transfer::screens::FILECLIENT(client.transfer, 2);
  presser.stop();

  EXPECT_TRUE(client.told("Receive:<< COMPLETED >>"));
  EXPECT_EQ(client.framesOf("A001"), server.framesOf("A001"));
  EXPECT_EQ(client.framesOf("A001").size(), 7u);
  EXPECT_TRUE(client.framesOf("B002").empty());
  EXPECT_GT(pressedWhileMerging, 0);
  EXPECT_TRUE(client.portClosed);
  // The next closing starts at the first day asked.
  EXPECT_EQ(client.rt.vars().find("CLASTAC")->asDate(), day(1));
}

TEST_F(TransferScreens, AWrongPasswordIsToldAndMergesNothing) {
  serve();
  askCable("A001", "OTHER");
  const auto before = client.everyTable();
  transfer::screens::FILECLIENT(client.transfer, 2);
  EXPECT_TRUE(client.told("Receive:<< INCORRECT PASSWORD >>"));
  EXPECT_EQ(client.everyTable(), before);
  EXPECT_TRUE(client.portClosed);
}

TEST_F(TransferScreens, CancelAtEachStepClosesThePortAndMergesNothing) {
  struct Case {
    const char* step;
    int mode;
    const char* status;  // the step shows this when Cancel is pressed
    bool served;
  } cases[] = {
      {"dialling", 1, "ติดต่อหมายเลข 0812345678", false},
      {"waiting for the server's answer on the cable", 2, "", false},
      {"receiving", 2, "อ่านข้อมูล A001 ระบบ 1-1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    poll.reset();
    if (c.served) {
      serve();
      // The head office's line goes quiet after the first frame.
      auto frames = std::make_shared<int>(0);
      serverEnd.filter = [frames](const std::string& text) {
        const bool frame = text.size() > 20 && text.compare(0, 2, "<<") != 0;
        if (frame && ++*frames > 1) return LinkedEnd::Passage{};
        return LinkedEnd::Passage{text, 0};
      };
    }
    clientEnd.written.clear();
    const auto before = client.everyTable();
    const std::string status = thai(c.status);
    when(c.mode == 1 ? "pullModem" : "pullCable", [](QWidget* w) {
      fillIn(w, "code", "A001");
      fillIn(w, "password", "SECRET");
      fillIn(w, "from", "01/01/2024");
      if (w->findChild<QWidget*>("telephone")) fillIn(w, "telephone", "0812345678");
      clickOn(w, "ok");
    });
    bool pressed = false, busy = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (pressed || !w || w->objectName() != "pullProgress" || statusOf(w) != status) return;
      pressed = true;
      // The meter shows work going on, though how much is to come is not known.
      const QProgressBar* meter = w->findChild<QProgressBar*>("meter");
      busy = meter->minimum() == 0 && meter->maximum() == 0;
      uitest::saveShot(w);
      uitest::expectSoundLayout(w);
      clickOn(w, "cancel");
    });
    watch.start(1);
    const int opened = client.opened;
    transfer::screens::FILECLIENT(client.transfer, c.mode);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(client.told("ยกเลิกการอ่านข้อมูล ไม่ได้รวมข้อมูล"));
    EXPECT_EQ(client.opened, opened + 1);
    EXPECT_TRUE(client.portClosed);
    EXPECT_EQ(client.everyTable(), before);
    EXPECT_FALSE(transfer::readSpoolHeader(client.dir.file("transfer-yard1.spl")).value().complete);
    for (const auto& s : client.ui.said) EXPECT_NE(s.text.rfind("Receive:", 0), 0u) << s.text;
    // Over the modem the line is hung up.
    if (c.mode == 1) {
      EXPECT_NE(clientEnd.written.find("+++"), std::string::npos);
    }
    serverEnd.filter = nullptr;
    client.ui.said.clear();
  }
}

// A line that is gone before the server answered (a connection refused) is told, not just closed;
// so is one that is lost while the frames come.
TEST_F(TransferScreens, ALineThatFailsIsToldAndMergesNothing) {
  struct Case {
    const char* fault;
    int framesBeforeFault;  // -1: the line is gone from the start
    const char* told;
  } cases[] = {
      {"gone before the answer", -1, "ไม่สามารถติดต่อเครื่องแม่ข่ายทาง COM2 ได้"},
      {"lost while receiving", 2, "Receive: การติดต่อขาดหาย ไม่ได้รวมข้อมูล"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    poll.reset();
    // Nothing answers on a line that is gone.
    if (c.framesBeforeFault >= 0) serve();
    clientEnd.carrierLost = c.framesBeforeFault < 0;
    auto frames = std::make_shared<int>(0);
    serverEnd.filter = [this, frames, n = c.framesBeforeFault](const std::string& text) {
      const bool frame = text.size() > 20 && text.compare(0, 2, "<<") != 0;
      if (frame && ++*frames > n && n >= 0) clientEnd.carrierLost = true;
      return LinkedEnd::Passage{text, 0};
    };
    const auto before = client.everyTable();
    askCable("A001", "SECRET");
    transfer::screens::FILECLIENT(client.transfer, 2);
    EXPECT_TRUE(client.told(c.told));
    EXPECT_EQ(client.everyTable(), before);
    EXPECT_TRUE(client.portClosed);
    serverEnd.filter = nullptr;
    clientEnd.carrierLost = false;
    client.ui.said.clear();
  }
}

TEST_F(TransferScreens, ARefusedEntryIsToldAndKeepsTheFocus) {
  const platform::LocalTime today = client.clock.now();
  ASSERT_EQ(xbase::julianFromYmd(today.year, today.month, today.day), day(1, 3));
  std::vector<std::string> focus;
  when("pullModem", [&focus](QWidget* w) {
    // Leaving the code empty.
    clickOn(w, "password");
    focus.push_back(uitest::focused());
    fillIn(w, "code", "A001");
    // 90 days before today.
    fillIn(w, "from", "02/12/2023");
    press(Qt::Key_Tab);
    focus.push_back(uitest::focused());
    fillIn(w, "from", "03/12/2023");
    fillIn(w, "password", "SECRET");
    // No telephone number.
    clickOn(w, "ok");
    focus.push_back(uitest::focused());
    press(Qt::Key_Escape);
  });
  transfer::screens::FILECLIENT(client.transfer, 1);
  EXPECT_EQ(focus, (std::vector<std::string>{"code", "from", "telephone"}));
  std::vector<std::string> told;
  for (const auto& s : client.ui.said) told.push_back(s.text);
  EXPECT_EQ(told, (std::vector<std::string>{thai("กรุณาระบุรหัสพ่อค้า"), thai("วันที่เริ่มต้นย้อนหลังได้ไม่เกิน 89 วัน"),
                                            thai("ต้องระบุหมายเลขโทรศัพท์ หรือ เครื่อง:พอร์ต")}));
  EXPECT_EQ(client.opened, 0);
}


// A free port of this host for the server to listen on.
int freePort() {
  std::string why;
  std::unique_ptr<platform::TcpListener> probe = platform::TcpListener::listen(platform::HostPort{"127.0.0.1", 0}, why);
  EXPECT_NE(probe, nullptr) << why;
  return probe ? probe->port() : 0;
}

// The server's window of the mode, called by pulls of A001's January stepped by the test over
// the client's end of the line, or over TCP/IP where the server listens (overNetwork), one
// after the other with the passwords given; once the last pull has ended the window is looked at
// and its Cancel clicked. The statuses the window showed meanwhile are kept, and its note at the
// end of each pull.
struct ServerCall {
  explicit ServerCall(TransferScreens& test) : t(test) {}
  TransferScreens& t;
  std::vector<std::string> passwords{"SECRET"};
  std::string address;  // where the pull calls over TCP/IP; empty: the line
  std::unique_ptr<platform::TcpPort> connection;
  std::vector<std::string> statuses;
  std::vector<std::string> notes;
  std::string note;

  void run(int mode) {
    transfer::PullSpool spool;
    std::string why;
    const transfer::RequestScope scope{"A001", false, day(1), day(31)};
    size_t calls = 0;
    platform::SerialPort* line = nullptr;
    auto call = [&] {
      ASSERT_TRUE(spool.create(t.client.dir.file("call.spl"), scope, why)) << why;
      t.pull = std::make_unique<transfer::FilePull>(*line, t.client.clock,
                                                    transfer::PullRequest{scope, passwords[calls++], ""}, spool);
      t.pull->FILEPULL();
    };
    bool ended = false;
    t.when("serverStatus", [&](QWidget* w) {
      line = &t.clientEnd;
      if (!address.empty()) {
        // Over TCP/IP the pull plays the cable's part: no number is dialled.
        connection = platform::TcpPort::connect(address, why);
        ASSERT_NE(connection, nullptr) << why;
        line = connection.get();
      }
      call();
      t.onLine = [&, w] {
        const std::string s = TransferScreens::statusOf(w);
        if (statuses.empty() || statuses.back() != s) statuses.push_back(s);
        if (!t.pull->finished() || ended) return;
        // The window has had a step to show how the call ended.
        const std::string shown = ui::fromQt(w->findChild<QLabel*>("note")->text());
        if (notes.size() < calls) {
          if (s != thai("รอการติดต่อจากเครื่องลูกข่าย")) return;
          notes.push_back(shown);
          return;
        }
        if (calls < passwords.size()) {
          call();
          return;
        }
        ended = true;
        note = shown;
        uitest::saveShot(w);
        uitest::expectSoundLayout(w);
        clickOn(w, "cancel");
      };
    });
    transfer::screens::FILESERVER(t.server.transfer, mode);
    ASSERT_TRUE(t.pull && t.pull->finished());
  }
  // The server listens on a free port of this host, where the pull calls.
  void overNetwork() {
    address = "127.0.0.1:" + std::to_string(freePort());
    t.server.transfer.networkListen = address;
  }
  // The pull took A001's seven frames, the window seen sending them.
  void expectServedWhole() const {
    EXPECT_TRUE(t.pull->complete()) << t.pull->message();
    EXPECT_EQ(t.pull->framesReceived(), 7);
    EXPECT_TRUE(sent());
  }
  // Whether the window was seen sending a frame of A001's ("ส่งข้อมูล A001 ระบบ 1-1").
  bool sent() const {
    const std::string prefix = thai("ส่งข้อมูล A001 ระบบ ");
    return std::any_of(statuses.begin(), statuses.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
};

TEST_F(TransferScreens, TheServersWindowAnswersACallAndCancelClosesIt) {
  ServerCall call{*this};
  call.run(2);
  call.expectServedWhole();
  EXPECT_TRUE(server.portClosed);
  EXPECT_EQ(call.statuses.back(), thai("รอการติดต่อจากเครื่องลูกข่าย"));
  EXPECT_TRUE(server.ui.said.empty());
}

TEST_F(TransferScreens, TheModemServersWindowAlsoAnswersOverTheNetwork) {
  ServerCall call{*this};
  call.overNetwork();
  call.run(1);
  call.expectServedWhole();
  // Nothing of the call went over the serial line.
  EXPECT_EQ(serverEnd.written, "ATS0=0\r");
  EXPECT_TRUE(server.portClosed);
  // The window took its listener down with it.
  std::string why;
  EXPECT_NE(platform::TcpListener::listen(call.address, why), nullptr) << why;
}

TEST_F(TransferScreens, TheServersNoteShowsTheLastCallsOwnResult) {
  ServerCall call{*this};
  call.passwords = {"OTHER", "SECRET", "OTHER"};
  call.run(2);
  EXPECT_EQ(call.notes, (std::vector<std::string>{"<< INCORRECT PASSWORD >>", "", "<< INCORRECT PASSWORD >>"}));
  EXPECT_TRUE(server.ui.said.empty());
}

// A head office served over TCP/IP alone: the modem's port that does not open is told in the
// window, the network serving on; without an address to listen on it is told and nothing served.
TEST_F(TransferScreens, TheModemServerWithoutItsPortServesTheNetwork) {
  server.end = nullptr;
  ServerCall call{*this};
  call.overNetwork();
  call.run(1);
  call.expectServedWhole();
  EXPECT_EQ(call.note, thai("ไม่สามารถเปิด COM2 ได้"));
  EXPECT_TRUE(server.ui.said.empty());

  server.transfer.networkListen.clear();
  transfer::screens::FILESERVER(server.transfer, 1);
  EXPECT_TRUE(server.told("ไม่สามารถเปิด COM2 ได้"));
}

TEST_F(TransferScreens, TheServerMeetingAMissingTableStopsAtNoMessage) {
  std::filesystem::remove(server.fileOf("MONEY2"));
  ServerCall call{*this};
  call.run(2);
  EXPECT_EQ(pull->message(), "Receive:<< READ ERROR >>");
  EXPECT_NE(call.note.find("MONEY2"), std::string::npos) << call.note;
  EXPECT_TRUE(server.ui.said.empty());
}

TEST_F(TransferScreens, TheDisketteWrittenByTheServerIsReadByTheClient) {
  client.screen.paths.drives['A'] = server.disk.path();
  when("diskWrite", [](QWidget* w) {
    fillIn(w, "code", "A001");
    fillIn(w, "from", "01/01/2024");
    fillIn(w, "to", "31/01/2024");
    clickOn(w, "ok");
  });
  transfer::screens::DISKSERVER(server.transfer);
  EXPECT_TRUE(server.told("การสร้างแผ่น Diskette เสร็จเรียบร้อย"));
  EXPECT_TRUE(std::filesystem::exists(server.disk.file("data10.dbf")));

  when("diskRead", [](QWidget* w) {
    fillIn(w, "code", "A001");
    clickOn(w, "ok");
  });
  transfer::screens::DISKCLIENT(client.transfer);
  EXPECT_TRUE(client.told("การอ่านแผ่น Diskette เสร็จเรียบร้อย"));
  EXPECT_EQ(client.framesOf("A001"), server.framesOf("A001"));
  EXPECT_EQ(client.rt.vars().find("CLASTAC")->asDate(), day(15));
}

TEST_F(TransferScreens, ADisketteDriveNotMappedIsToldAndNothingWritten) {
  server.screen.paths.drives.erase('A');
  when("diskWrite", [](QWidget* w) {
    fillIn(w, "code", "A001");
    clickOn(w, "ok");
  });
  transfer::screens::DISKSERVER(server.transfer);
  EXPECT_TRUE(server.told("การสร้างแผ่น Diskette ไม่เสร็จ"));
  EXPECT_FALSE(std::filesystem::exists(server.disk.file("data1.dbf")));
}

}  // namespace
