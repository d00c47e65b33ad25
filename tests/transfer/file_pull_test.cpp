/*
 * Tests the client's pull of one merchant's records over a line and the spool it fills. The cable
 * tests join a FilePull to a ServerPoll through two LinkedEnds that share a fake clock. Each run
 * creates the spool, calls FILEPULL, then repeats the server's TRANCHK, the pull's GETDATA and a
 * clock step until the pull finishes. Faults come from filters on the ends, which change, drop or
 * delay what passes. The modem tests script the modem's answers on a LinePort and check each
 * command the pull writes.
 */
#include "transfer/file_pull.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "line_port.h"
#include "linked_ports.h"
#include "sample_frames.h"
#include "server_yard.h"
#include "transfer/acknowledgement.h"
#include "transfer/frame_writer.h"
#include "transfer/request_service.h"
#include "transfer/server_poll.h"

namespace transfer {
namespace {

using namespace transfer::test;

// Each loop step moves the fake clock by this much, so ten seconds of silence take 100 steps.
constexpr int kStepMs = 100;

// Reads the whole file in binary, so the CR before each LF stays for spooled() to strip; a missing
// file gives an empty string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Filters on the server's end count only these texts: longer than two characters, not a "<<"
// status line such as the completion, and not the modem's "ATA\r".
bool isFrame(const std::string& text) { return text.size() > 2 && text.compare(0, 2, "<<") != 0 && text != "ATA\r"; }

// A server yard with records of two merchants, its poll on one end of a cable and a client's pull
// on the other.
struct CableLine : ServerYard {
  // Both merchants have passwords, but only A001's records are asked for, so B002's day record
  // must never reach the spool. Each end is joined to the other, so what one sends the other
  // receives.
  CableLine() {
    merchant("A001", "SECRET");
    merchant("B002", "OTHER");
    for (int kind : {1, 2, 6}) add(sampleWeighing(kind));
    for (int kind : {7, 9}) add(sampleDocument(kind));
    add(sampleDayRecord());
    FrameRecord other = sampleDayRecord();
    other.set("CODE", text("B002"));
    add(other);
    serverEnd.join(clientEnd);
    clientEnd.join(serverEnd);
  }
  // The frames the server has for the request, as it reads them from its tables.
  std::vector<std::string> serverFrames() {
    // Asks the request service directly, bypassing the line, and drains its frame source until it
    // yields something other than a frame; this is what a spool should hold.
    Service s = RequestService(access, rt)(Request{"A001", "", day(1), day(31), "SECRET"});
    std::vector<std::string> frames;
    for (FrameSource::Next n = s.frames->next(); n.kind == FrameSource::Next::Kind::Frame; n = s.frames->next())
      frames.push_back(n.text);
    return frames;
  }
  // Runs both sides until the pull ends.
  void run(const char* password = "SECRET") {
    std::string why;
    // The spool must be created before the FilePull that writes into it is built.
    ASSERT_TRUE(spool.create(spoolPath, scope, why)) << why;
    pull = std::make_unique<FilePull>(clientEnd, clock, PullRequest{scope, password, "", "COM2"}, spool);
    pull->FILEPULL();
    // Each step lets the server answer, the client read, then time pass. 10000 steps, 1000
    // simulated seconds, bound a run that never ends, and the ASSERT below then fails.
    for (int i = 0; i < 10000 && !pull->finished(); ++i) {
      server.TRANCHK();
      pull->GETDATA();
      clock.advanceMs(kStepMs);
    }
    ASSERT_TRUE(pull->finished());
  }
  // The spool's frames, without its first line and the completion line.
  std::vector<std::string> spooled() {
    std::vector<std::string> lines;
    std::istringstream in(fileText(spoolPath));
    std::string line;
    // Skips the spool's first line, the header that readSpoolHeader parses, which is not a frame.
    std::getline(in, line);
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line != kCompleted) lines.push_back(line);
    }
    return lines;
  }
  // value() throws when the header cannot be read, so an unreadable spool fails the test instead
  // of counting as incomplete.
  bool spoolComplete() { return readSpoolHeader(spoolPath).value().complete; }

  LinkedEnd serverEnd{clock}, clientEnd{clock};
  // The poll serves the same yard tables that serverFrames reads, so both see the same records.
  ServerPoll server{serverEnd, clock, RequestService(access, rt)};
  RequestScope scope{"A001", false, day(1), day(31)};
  std::string spoolPath = dir.file("pull.spl");
  PullSpool spool;
  std::unique_ptr<FilePull> pull;
};

// A filter that treats the n-th sending of a frame (counted from 1) and lets the rest pass.
std::function<LinkedEnd::Passage(const std::string&)> onSending(int n, std::function<LinkedEnd::Passage(std::string)> fault) {
  // The count is shared, so every copy of the filter keeps one tally. Sendings again count too:
  // onSending(2, f) passes the first frame, hands the second sending to f and passes the rest,
  // including that frame sent again.
  auto count = std::make_shared<int>(0);
  return [=](const std::string& text) {
    if (isFrame(text) && ++*count == n) return fault(text);
    return LinkedEnd::Passage{text, 0};
  };
}

TEST(CablePull, TakesEveryFrameOfTheServerThoughTheLineFails) {
  // Six frames: three weighings, two documents and A001's day record, but not B002's.
  const std::vector<std::string> expected = CableLine().serverFrames();
  ASSERT_EQ(expected.size(), 6u);
  struct Case {
    const char* fault;
    std::function<void(CableLine&)> arrange;
  } cases[] = {
      {"clean", [](CableLine&) {}},
      {"corrupted byte",
       [](CableLine& t) {
         t.serverEnd.filter = onSending(2, [](std::string s) {
           // One byte at offset 40 is changed, so the frame's check fails at the client; the test
           // still expects every frame once in the spool.
           s[40] = static_cast<char>(s[40] + 1);
           return LinkedEnd::Passage{s, 0};
         });
       }},
      {"dropped line", [](CableLine& t) { t.serverEnd.filter = onSending(3, [](std::string) { return LinkedEnd::Passage{}; }); }},
      // The server sends the frame again before the late "OK" comes; that "OK" names the frame
      // it acknowledges, so it is not taken for the next one's.
      {"late OK",
       [](CableLine& t) {
         auto oks = std::make_shared<int>(0);
         t.clientEnd.filter = [oks](const std::string& s) {
           // The client's second OK is held back 6000 ms, so the server has already sent the frame
           // again when it arrives.
           return LinkedEnd::Passage{s, s.rfind("OK", 0) == 0 && ++*oks == 2 ? 6000 : 0};
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    CableLine t;
    c.arrange(t);
    t.run();
    EXPECT_EQ(t.pull->end(), PullEnd::Completed);
    EXPECT_EQ(t.pull->message(), "Receive:<< COMPLETED >>");
    EXPECT_EQ(t.spooled(), expected);
    EXPECT_TRUE(t.spoolComplete());
    EXPECT_EQ(t.server.lastEnd(), CallEnd::Completed);
  }
}

TEST(CablePull, LeavesTheSpoolIncompleteWhenThePullBreaks) {
  const std::string failed = xbase::cp874ToUtf8(common::thai("การอ่านข้อมูลไม่สำเร็จ"));
  const std::string lost = "Receive: การติดต่อขาดหาย ไม่ได้รวมข้อมูล";
  struct Case {
    const char* fault;
    std::function<void(CableLine&)> arrange;
    const char* password;
    PullEnd end;
    std::string message;
  } cases[] = {
      {"wrong password", [](CableLine&) {}, "SECRE", PullEnd::Refused, "Receive:<< INCORRECT PASSWORD >>"},
      {"checksum failing every sending",
       [](CableLine& t) {
         auto count = std::make_shared<int>(0);
         t.serverEnd.filter = [count](std::string s) {
           // From the second frame on, every sending is corrupted, so that frame never arrives
           // whole and the pull ends in ChecksumFailures.
           if (isFrame(s) && ++*count >= 2) s[40] = static_cast<char>(s[40] + 1);
           return LinkedEnd::Passage{s, 0};
         };
       },
       "SECRET", PullEnd::ChecksumFailures, failed},
      {"carrier lost",
       [](CableLine& t) {
         auto count = std::make_shared<int>(0);
         t.serverEnd.filter = [count](const std::string& s) {
           // The third frame becomes a NO CARRIER line, and once the count reaches three every
           // later text is swallowed.
           if (isFrame(s) && ++*count == 3) return LinkedEnd::Passage{"\r\nNO CARRIER\r\n", 0};
           return LinkedEnd::Passage{*count >= 3 ? "" : s, 0};
         };
       },
       "SECRET", PullEnd::LineLost, lost},
      {"port failing",
       [](CableLine& t) {
         auto oks = std::make_shared<int>(0);
         t.clientEnd.filter = [oks, &t](const std::string& s) {
           // At the second OK the client's own end reports the carrier lost, with no text from the
           // server.
           if (s.rfind("OK", 0) == 0 && ++*oks == 2) t.clientEnd.carrierLost = true;
           return LinkedEnd::Passage{s, 0};
         };
       },
       "SECRET", PullEnd::LineLost, lost},
      {"silence",
       [](CableLine& t) {
         auto count = std::make_shared<int>(0);
         t.serverEnd.filter = [count](const std::string& s) {
           // From the third frame on nothing reaches the client, so the pull's wait runs out, as
           // its message says, after 10 seconds.
           return LinkedEnd::Passage{isFrame(s) && ++*count >= 3 ? "" : s, 0};
         };
       },
       "SECRET", PullEnd::Silence, "Receive: ไม่มีข้อมูลจากเครื่องแม่ข่ายภายใน 10 วินาที ไม่ได้รวมข้อมูล"},
      {"no answer on the cable",
       [](CableLine& t) { t.serverEnd.filter = [](const std::string&) { return LinkedEnd::Passage{}; }; },
       "SECRET", PullEnd::NoConnection, "ไม่สามารถติดต่อเครื่องแม่ข่ายทาง COM2 ได้"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    CableLine t;
    c.arrange(t);
    t.run(c.password);
    EXPECT_EQ(t.pull->end(), c.end);
    EXPECT_EQ(xbase::cp874ToUtf8(t.pull->message()), c.message);
    EXPECT_FALSE(t.spoolComplete());
  }
}

TEST(CablePull, CancelLeavesTheSpoolIncomplete) {
  CableLine t;
  std::string why;
  ASSERT_TRUE(t.spool.create(t.spoolPath, t.scope, why));
  FilePull p(t.clientEnd, t.clock, PullRequest{t.scope, "SECRET", ""}, t.spool);
  p.FILEPULL();
  // Steps until two frames are spooled, within at most 200 steps; cancel must then finish the pull
  // at once.
  for (int i = 0; i < 200 && p.framesReceived() < 2; ++i) {
    t.server.TRANCHK();
    p.GETDATA();
    t.clock.advanceMs(kStepMs);
  }
  ASSERT_EQ(p.framesReceived(), 2);
  p.cancel();
  EXPECT_TRUE(p.finished());
  EXPECT_EQ(p.end(), PullEnd::Cancelled);
  EXPECT_EQ(xbase::cp874ToUtf8(p.message()), "ยกเลิกการอ่านข้อมูล ไม่ได้รวมข้อมูล");
  EXPECT_FALSE(t.spoolComplete());
}

// A line that takes nothing from the start (a connection refused as it came up) never came up.
TEST(CablePull, ALineThatRefusesTheFirstWordIsNoConnection) {
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 1, 20, 9, 0, 0}};
  LinePort port;
  // The port refuses every write, so the first word of FILEPULL is not taken and the pull ends at
  // once without stepping.
  port.refuseWrites();
  PullSpool spool;
  const RequestScope scope{"A001", false, day(1), day(31)};
  std::string why;
  ASSERT_TRUE(spool.create(dir.file("pull.spl"), scope, why)) << why;
  FilePull pull(port, clock, PullRequest{scope, "SECRET", "", "127.0.0.1:47999"}, spool);
  pull.FILEPULL();
  EXPECT_TRUE(pull.finished());
  EXPECT_EQ(pull.end(), PullEnd::NoConnection);
  EXPECT_EQ(xbase::cp874ToUtf8(pull.message()), "ไม่สามารถติดต่อเครื่องแม่ข่ายทาง 127.0.0.1:47999 ได้");
}

struct ModemLine {
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 1, 20, 9, 0, 0}};
  LinePort port;
  PullSpool spool;
  RequestScope scope{"A001", false, day(1), day(31)};
  // The password is given in lower case; the request line checked in the modem test carries it in
  // capitals.
  FilePull pull{port, clock, PullRequest{scope, "secret", "5551234"}, spool};
  ModemLine() {
    std::string why;
    EXPECT_TRUE(spool.create(dir.file("pull.spl"), scope, why));
  }
  // Calls GETDATA once per step of kStepMs, so a wait that is not a multiple of 100 ms runs to the
  // next multiple.
  void after(int ms) {
    for (int t = 0; t < ms; t += kStepMs) {
      clock.advanceMs(kStepMs);
      pull.GETDATA();
    }
  }
  // Dialled: ATZ, ATH, then ATDT after their pauses.
  void dial() {
    pull.FILEPULL();
    EXPECT_EQ(port.takeWritten(), "ATZ\r");
    after(1000);
    EXPECT_EQ(port.takeWritten(), "ATH\r");
    after(1000);
    EXPECT_EQ(port.takeWritten(), "ATDT5551234\r");
    EXPECT_EQ(pull.state(), FilePull::State::Dialling);
  }
};

TEST(ModemPull, ConnectsSendsTheRequestAndHangsUpAfterTheServersLastLine) {
  ModemLine t;
  t.dial();
  t.port.arrive("ATDT5551234\r\r\nCONNECT 9600\r\n");
  // Reads the CONNECT answer, which arrives with the dial command echoed before it.
  t.pull.GETDATA();
  // The pause after "CONNECT", then the one before the request.
  t.after(3000 + 1900);
  EXPECT_EQ(t.port.takeWritten(), "");
  t.after(100);
  EXPECT_EQ(t.port.takeWritten(), requestLine("A001", day(1), day(31), "SECRET") + "\r\n");
  const std::string frame = writeFrame(sampleDocument(7)).line;
  t.port.arrive(frame + "\r\n");
  t.after(100);
  // Each frame is answered with its acknowledgement before the next is read.
  EXPECT_EQ(t.port.takeWritten(), acknowledgement(frame) + "\r\n");
  t.port.arrive("<< COMPLETED >>\r\n");
  t.after(100);
  EXPECT_TRUE(t.pull.complete());
  // The hang-up comes in two pauses: 2000 ms after completion "+++", 2000 ms later "ATH\rATZ\r".
  t.after(2000);
  EXPECT_EQ(t.port.takeWritten(), "+++");
  t.after(2000);
  EXPECT_EQ(t.port.takeWritten(), "ATH\rATZ\r");
  EXPECT_TRUE(t.pull.finished());
}

TEST(ModemPull, ADialThatDoesNotConnectHangsUpIncomplete) {
  struct Case {
    const char* answer;
    int waitMs;
  } cases[] = {{"\r\nBUSY\r\n", 100}, {"\r\nNO CARRIER\r\n", 100}, {"\r\nNO DIALTONE\r\n", 100}, {"", 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ModemLine t;
    t.dial();
    t.port.arrive(c.answer);
    // One step before its wait ends the pull is still dialling; one more step plus 5000 ms brings
    // the whole hang-up, "+++" included, in one take.
    t.after(c.waitMs - kStepMs);
    EXPECT_EQ(t.pull.state(), FilePull::State::Dialling);
    t.after(kStepMs + 5000);
    EXPECT_EQ(t.port.takeWritten(), "+++ATH\rATZ\r");
    EXPECT_TRUE(t.pull.finished());
    EXPECT_EQ(t.pull.end(), PullEnd::NoConnection);
    EXPECT_EQ(xbase::cp874ToUtf8(t.pull.message()), "ไม่สามารถติดต่อหมายเลข 5551234 ได้");
    EXPECT_FALSE(readSpoolHeader(t.dir.file("pull.spl")).value().complete);
  }
}

TEST(PullSpoolTest, NamesItsRequestAndIsCompleteOnlyWhenMarked) {
  testsupport::TempDir dir;
  const std::string path = dir.file("pull.spl");
  PullSpool spool;
  std::string why;
  // A scope naming every merchant with a code and two dates, to check that the header gives each
  // part back.
  ASSERT_TRUE(spool.create(path, RequestScope{"KESTO84", true, day(3), day(9, 2)}, why));
  ASSERT_TRUE(spool.append(writeFrame(sampleDocument(7)).line, why));
  std::optional<SpoolHeader> header = readSpoolHeader(path);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->scope.code, "KESTO84");
  EXPECT_TRUE(header->scope.everyMerchant);
  EXPECT_EQ(header->scope.first, day(3));
  EXPECT_EQ(header->scope.last, day(9, 2));
  EXPECT_FALSE(header->complete);
  ASSERT_TRUE(spool.complete(why));
  EXPECT_TRUE(readSpoolHeader(path).value().complete);
  // A file that does not exist gives no header at all.
  EXPECT_FALSE(readSpoolHeader(dir.file("missing.spl")));
}

}  // namespace
}  // namespace transfer
