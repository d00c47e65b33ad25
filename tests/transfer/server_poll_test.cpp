/*
 * Drives ServerPoll through whole modem calls with a scripted LinePort, a fake clock, and a
 * service lambda that records each request and serves a queue of frames. Each TRANCHK handles what
 * has arrived and what timers have run out. Tests therefore push modem text, advance the clock and
 * call TRANCHK in turn, then check what was written and the state. A call goes from RING, answered
 * with ATA, through CONNECT and the request line to frames, each resent until acknowledged. It
 * ends with a closing line or a timeout, back in WaitingForCall.
 */
#include "transfer/server_poll.h"

#include <gtest/gtest.h>

#include <deque>

#include "line_port.h"
#include "list_source.h"
#include "sample_frames.h"
#include "transfer/acknowledgement.h"
#include "transfer/frame_reader.h"
#include "transfer/frame_writer.h"

namespace transfer {
namespace {

using namespace transfer::test;

const std::string kRequest = requestLine("A001", day(1), day(31), "SECRET") + "\r\n";

struct Server : ::testing::Test {
  LinePort port;
  platform::FakeClock clock{{2024, 1, 20, 9, 0, 0}};
  // One frame from each group the service hands out: a kind 1 weighing, a kind 7 deposit and a day
  // record.
  std::deque<FrameSource::Next> frames{frameOf(sampleWeighing(1)), frameOf(sampleDocument(7)), frameOf(sampleDayRecord())};
  Service::Answer answer = Service::Answer::Serve;
  std::vector<Request> requests;
  ServerPoll poll{port, clock,
                  [this](const Request& r) {
                    requests.push_back(r);
                    // Only a ReadError answer carries fault text, here a table name.
                    return Service{answer, std::make_unique<ListSource>(frames), answer == Service::Answer::ReadError ? "COMPANY" : ""};
                  }};

  std::string frame(size_t i) { return frames[i].text + "\r\n"; }
  // A call answered and connected, the request in the same read as the modem's "CONNECT".
  void connect() {
    port.arrive("\r\nRING\r\n");
    poll.TRANCHK();
    ASSERT_EQ(port.takeWritten(), "ATA\r");
    // CONNECT and the request line arrive in one read, and the poll must take both from it.
    port.arrive("\r\nCONNECT 9600\r\n" + kRequest);
    poll.TRANCHK();
  }
  void after(int ms) {
    clock.advanceMs(ms);
    poll.TRANCHK();
  }
};

TEST_F(Server, ServesEveryFrameThenCompletes) {
  ASSERT_TRUE(poll.start());
  // ATS0=0 turns off the modem's own answering, so each RING is left for the poll to answer with
  // ATA.
  EXPECT_EQ(port.takeWritten(), "ATS0=0\r");
  EXPECT_EQ(poll.status(), common::thai("รอการติดต่อจากเครื่องลูกข่าย"));
  connect();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, "A001");
  EXPECT_EQ(requests[0].password, "SECRET");
  EXPECT_EQ(port.takeWritten(), frame(0));
  EXPECT_EQ(poll.status(), common::thai("ส่งข้อมูล A001 ระบบ 1-1"));
  // Our client's acknowledgement names the frame; an older client's is a plain "OK".
  port.arrive(acknowledgement(frames[0].text) + "\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), frame(1));
  EXPECT_EQ(poll.status(), common::thai("ส่งข้อมูล A001 ระบบ 7-2"));
  port.arrive("OK\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), frame(2));
  port.arrive(acknowledgement(frames[2].text) + "\r\n");
  poll.TRANCHK();
  // Once the third frame is acknowledged the poll writes the completed line, counts three
  // acknowledgements and waits for the next call.
  EXPECT_EQ(port.takeWritten(), "<< COMPLETED >>\r\n");
  EXPECT_EQ(poll.lastEnd(), CallEnd::Completed);
  EXPECT_EQ(poll.framesAcknowledged(), 3);
  EXPECT_EQ(poll.state(), ServerPoll::State::WaitingForCall);
}

// A frame is resent 5000 ms after its last sending: nothing at 4999 ms, a resend at 5000. The late
// acknowledgement names frame 0, so frame 1 stays unacknowledged and is resent 5000 ms later.
TEST_F(Server, ALateAcknowledgementDoesNotAcknowledgeTheNextFrame) {
  connect();
  EXPECT_EQ(port.takeWritten(), frame(0));
  after(4999);
  EXPECT_EQ(port.takeWritten(), "");
  after(1);
  EXPECT_EQ(port.takeWritten(), frame(0));  // sent again
  // The "OK" of the first sending arrives, then that of the second one, late.
  port.arrive(acknowledgement(frames[0].text) + "\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), frame(1));
  port.arrive(acknowledgement(frames[0].text) + "\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_EQ(poll.framesAcknowledged(), 1);
  after(5000);
  EXPECT_EQ(port.takeWritten(), frame(1));
}

TEST_F(Server, AFrameNotAcknowledgedAfterFiveSendingsEndsTheCall) {
  connect();
  std::string sent = port.takeWritten();
  for (int i = 0; i < 5; ++i) {
    after(5000);
    sent += port.takeWritten();
  }
  // One sending at connect and four resends make five; the fifth timeout ends the call as
  // NotAcknowledged, with nothing more written.
  EXPECT_EQ(sent, frame(0) + frame(0) + frame(0) + frame(0) + frame(0));
  EXPECT_EQ(poll.lastEnd(), CallEnd::NotAcknowledged);
  EXPECT_EQ(poll.state(), ServerPoll::State::WaitingForCall);
  // An "OK" now acknowledges nothing; the next call is answered.
  port.arrive("OK\r\nRING\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), "ATA\r");
}

// Each case gets its own line and poll, and RING, CONNECT and the request arrive together. The
// later OK acknowledges a frame if one was sent, so the next item, here a fault, is taken.
TEST_F(Server, RequestsItRefuses) {
  struct Case {
    const char* what;
    std::string request;
    Service::Answer answer;
    std::deque<FrameSource::Next> frames;
    std::string written;
    CallEnd end;
  };
  const std::string one = writeFrame(sampleWeighing(1)).line;
  const Case cases[] = {
      {"a short request", kRequest.substr(0, 49) + "\r\n", Service::Answer::Serve, {}, "<< READ ERROR >>\r\n", CallEnd::ReadError},
      {"a request without dates", std::string(50, ' ') + "\r\n", Service::Answer::Serve, {}, "<< READ ERROR >>\r\n",
       CallEnd::ReadError},
      {"a wrong password", kRequest, Service::Answer::IncorrectPassword, {}, "<< INCORRECT PASSWORD >>\r\n",
       CallEnd::IncorrectPassword},
      {"a merchant table that cannot be opened", kRequest, Service::Answer::ReadError, {}, "<< READ ERROR >>\r\n",
       CallEnd::ReadError},
      {"nothing in the range", kRequest, Service::Answer::Serve, {}, "<< COMPLETED >>\r\n", CallEnd::Completed},
      {"a record that cannot be sent, after one that was",
       kRequest,
       Service::Answer::Serve,
       {{FrameSource::Next::Kind::Frame, one}, {FrameSource::Next::Kind::Fault, "MONEY1 TICKET 000045"}},
       one + "\r\n<< READ ERROR >>\r\n",
       CallEnd::ReadError},
  };
  for (const Case& c : cases) {
    LinePort line;
    Service::Answer answer = c.answer;
    ServerPoll server(line, clock, [&](const Request&) {
      return Service{answer, std::make_unique<ListSource>(c.frames), {}};
    });
    line.arrive("RING\r\nCONNECT\r\n" + c.request);
    server.TRANCHK();
    line.arrive("OK\r\n");
    server.TRANCHK();
    EXPECT_EQ(line.takeWritten(), "ATA\r" + c.written) << c.what;
    EXPECT_EQ(server.lastEnd(), c.end) << c.what;
    EXPECT_EQ(server.state(), ServerPoll::State::WaitingForCall) << c.what;
  }
}

// BUSY, NO CARRIER and the ON CARRIER form end the call at once, and silence ends it at 50000 ms.
// In the noise case a RINGING line arrives at 40000 and 80000 ms, gaps under the silence limit, so
// the call's own limit ends it.
TEST_F(Server, CallsThatNeverConnect) {
  struct Case {
    const char* what;
    std::string answer;  // after "ATA"
    int waitMs;
  };
  const Case cases[] = {
      {"a busy line", "BUSY\r\n", 0},
      {"the carrier lost", "NO CARRIER\r\n", 0},
      {"no carrier, the older modems' words", "ON CARRIER\r\n", 0},
      {"silence for the line's limit", "", 50000},
      {"noise until the call's limit", "", 60000},
  };
  for (const Case& c : cases) {
    LinePort line;
    ServerPoll server(line, clock, [&](const Request&) { return Service{}; });
    line.arrive("RING\r\n");
    server.TRANCHK();
    ASSERT_EQ(server.state(), ServerPoll::State::Answering) << c.what;
    line.arrive(c.answer);
    if (std::string(c.what).find("noise") != std::string::npos) {
      for (int t = 0; t < c.waitMs; t += 40000) {
        clock.advanceMs(40000);
        line.arrive("RINGING\r\n");
        server.TRANCHK();
      }
    } else {
      clock.advanceMs(c.waitMs);
      server.TRANCHK();
    }
    EXPECT_EQ(server.state(), ServerPoll::State::WaitingForCall) << c.what;
    EXPECT_EQ(server.lastEnd(), CallEnd::NoConnection) << c.what;
  }
}

TEST_F(Server, ARequestThatNeverComesEndsTheCall) {
  port.arrive("RING\r\n");
  poll.TRANCHK();
  port.arrive("CONNECT\r\n");
  poll.TRANCHK();
  // With no request after CONNECT the call still awaits one at 49999 ms and ends at 50000, with
  // the service never asked.
  after(49999);
  EXPECT_EQ(poll.state(), ServerPoll::State::AwaitingRequest);
  after(1);
  EXPECT_EQ(poll.state(), ServerPoll::State::WaitingForCall);
  EXPECT_TRUE(requests.empty());
}

// A part of a line is held across reads for at most ten seconds. RI held 10001 ms is dropped, so
// NG alone is not answered; held 9000 ms it joins into RING and ATA is written.
TEST_F(Server, APartOfALineOlderThanTenSecondsIsDropped) {
  port.arrive("RI");
  poll.TRANCHK();
  after(10001);
  port.arrive("NG\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), "");
  port.arrive("RI");
  poll.TRANCHK();
  after(9000);
  port.arrive("NG\r\n");
  poll.TRANCHK();
  EXPECT_EQ(port.takeWritten(), "ATA\r");
}

TEST_F(Server, APortThatRefusesToWriteEndsTheCall) {
  port.arrive("RING\r\n");
  // Writes are refused before the RING is handled, so the ATA fails and the call ends as
  // LineFailed.
  port.refuseWrites();
  poll.TRANCHK();
  EXPECT_EQ(poll.state(), ServerPoll::State::WaitingForCall);
  EXPECT_EQ(poll.lastEnd(), CallEnd::LineFailed);
}

}  // namespace
}  // namespace transfer
