#include "transfer/network_server.h"

#include <gtest/gtest.h>

#include <poll.h>

#include "list_source.h"
#include "sample_frames.h"
#include "support/socket_wait.h"
#include "support/test_support.h"
#include "transfer/file_pull.h"
#include "transfer/link_open.h"

namespace transfer {
namespace {

using namespace transfer::test;

constexpr int kStepMs = 100;

// A client's pull over TCP/IP, its line opened as the screens open it from the telephone field.
struct Client {
  LinkOpening link;
  PullSpool spool;
  std::string spoolPath;
  std::unique_ptr<FilePull> pull;
  platform::TcpPort& port() { return static_cast<platform::TcpPort&>(*link.link.port); }
};

// A server listening on a free port of this host, whose requests a fixture answers: the password
// "SECRET" is served three frames, "BROKEN" meets a table that cannot be read, any other is refused.
struct NetworkCall : ::testing::Test {
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 1, 20, 9, 0, 0}};
  std::deque<FrameSource::Next> frames{frameOf(sampleWeighing(1)), frameOf(sampleDocument(7)), frameOf(sampleDayRecord())};
  int requests = 0;
  NetworkServer server{clock, [this](const Request& r) {
                         ++requests;
                         if (r.password == "BROKEN") return Service{Service::Answer::ReadError, nullptr, "COMPANY"};
                         if (r.password != "SECRET") return Service{Service::Answer::IncorrectPassword, nullptr, ""};
                         return Service{Service::Answer::Serve, std::make_unique<ListSource>(frames), ""};
                       }};
  RequestScope scope{"A001", false, day(1), day(31)};
  std::vector<std::unique_ptr<Client>> clients;

  void SetUp() override {
    std::string fault, detail;
    ASSERT_TRUE(server.listen(platform::HostPort{"127.0.0.1", 0}, fault, detail)) << detail;
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(server.port()); }

  Client& call(const char* password) {
    auto c = std::make_unique<Client>();
    c->link = openPullLink(LinkMode::Modem, "COM2:9600,N,8,1", address(), [](const std::string&) { return ""; });
    EXPECT_TRUE(c->link.ok()) << c->link.detail;
    EXPECT_TRUE(c->link.link.network);
    c->spoolPath = dir.file("pull" + std::to_string(clients.size()) + ".spl");
    std::string why;
    EXPECT_TRUE(c->spool.create(c->spoolPath, scope, why)) << why;
    c->pull = std::make_unique<FilePull>(*c->link.link.port, clock, PullRequest{scope, password, c->link.link.telephone, c->link.link.name},
                                         c->spool);
    c->pull->FILEPULL();
    clients.push_back(std::move(c));
    return *clients.back();
  }
  // Steps the server and every pull until done says so: between steps it waits for what is on
  // its way over the sockets, then lets the clock move on.
  bool runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      server.step();
      for (auto& c : clients) c->pull->GETDATA();
      if (done()) return true;
      std::vector<pollfd> fds;
      for (int fd : server.fds()) fds.push_back({fd, POLLIN, 0});
      for (auto& c : clients)
        if (!c->pull->finished()) fds.push_back({c->port().fd(), POLLIN, 0});
      ::poll(fds.data(), fds.size(), 20);
      clock.advanceMs(kStepMs);
    }
    return false;
  }
  bool spoolComplete(const Client& c) { return readSpoolHeader(c.spoolPath).value().complete; }
};

TEST_F(NetworkCall, ServesAWholeCallAndClosesItsConnection) {
  Client& c = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return c.pull->finished() && !server.inCall(); }));
  EXPECT_EQ(c.pull->end(), PullEnd::Completed);
  EXPECT_EQ(c.pull->message(), "Receive:<< COMPLETED >>");
  EXPECT_EQ(c.spool.frames(), 3);
  EXPECT_TRUE(spoolComplete(c));
  const std::string spooled = testsupport::readFile(c.spoolPath);
  for (const auto& f : frames) EXPECT_NE(spooled.find(f.text + "\r\n"), std::string::npos);
  EXPECT_EQ(server.lastEnd(), CallEnd::Completed);
  EXPECT_EQ(server.callsEnded(), 1);
  EXPECT_EQ(server.lastCaller().rfind("127.0.0.1:", 0), 0u);
  EXPECT_EQ(server.status(), waitingForCallText());
  // The server hung up: the client's line is gone.
  EXPECT_TRUE(runUntil([&] {
    char b[8];
    c.port().read(b, sizeof b);
    return c.port().broken();
  }));
  // And the next call is taken.
  Client& next = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return next.pull->finished() && !server.inCall(); }));
  EXPECT_EQ(next.pull->end(), PullEnd::Completed);
  EXPECT_EQ(server.callsEnded(), 2);
}

// Over TCP/IP the caller plays the modems' part: the server's first words are the answer to its
// "RING", never a command for a modem.
TEST_F(NetworkCall, SaysNothingToAModem) {
  std::string why;
  auto caller = platform::TcpPort::connect(address(), why);
  ASSERT_NE(caller, nullptr) << why;
  ASSERT_TRUE(caller->write("RING\r\n", 6));
  std::string heard;
  ASSERT_TRUE(testsupport::waitUntil(
      [&] {
        server.step();
        char b[64];
        heard.append(b, caller->read(b, sizeof b));
        return heard.find('\r') != std::string::npos;
      },
      {caller->fd(), server.fds()[0]}));
  EXPECT_EQ(heard, "ATA\r");
  EXPECT_TRUE(server.inCall());
}

// A caller that connects and never starts a call does not hold the server: it is hung up on
// after the answer limit, and the next caller is served.
TEST_F(NetworkCall, HangsUpOnACallerThatSaysNothing) {
  std::string why;
  auto silent = platform::TcpPort::connect(address(), why);
  ASSERT_NE(silent, nullptr) << why;
  ASSERT_TRUE(testsupport::waitUntil([&] { server.step(); return server.inCall(); }, {server.fds()[0]}));
  clock.advanceMs(TransferTiming().answerMs - 1);
  server.step();
  EXPECT_TRUE(server.inCall());
  clock.advanceMs(1);
  server.step();
  EXPECT_FALSE(server.inCall());
  EXPECT_EQ(server.lastEnd(), CallEnd::NoConnection);
  EXPECT_TRUE(testsupport::waitUntil(
      [&] {
        char b[8];
        silent->read(b, sizeof b);
        return silent->broken();
      },
      {silent->fd()}));
  Client& next = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return next.pull->finished(); }));
  EXPECT_EQ(next.pull->end(), PullEnd::Completed);
}

TEST_F(NetworkCall, TurnsAwayASecondCallerWhileACallRuns) {
  Client& first = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return first.pull->framesReceived() >= 1; }));
  const int64_t calledAt = clock.monotonicMs();
  Client& second = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return second.pull->finished(); }));
  EXPECT_EQ(second.pull->end(), PullEnd::NoConnection);
  EXPECT_LT(clock.monotonicMs() - calledAt, TransferTiming().cableAnswerMs) << "the caller learns at once";
  ASSERT_TRUE(runUntil([&] { return first.pull->finished(); }));
  EXPECT_EQ(first.pull->end(), PullEnd::Completed);
  EXPECT_FALSE(spoolComplete(second));
  EXPECT_EQ(server.turnedAway(), 1);
  EXPECT_EQ(requests, 1);
}

// Why a call was not served is kept for the server's window until the next call ends.
TEST_F(NetworkCall, TalliesItsCallsAndWhyTheLastOneFailed) {
  Client& broken = call("BROKEN");
  ASSERT_TRUE(runUntil([&] { return broken.pull->finished() && !server.inCall(); }));
  EXPECT_EQ(broken.pull->message(), "Receive:<< READ ERROR >>");
  CallTally tally = server.tally();
  EXPECT_EQ(tally.begun, 1);
  EXPECT_EQ(tally.ended, 1);
  EXPECT_EQ(tally.lastEnd, CallEnd::ReadError);
  EXPECT_EQ(tally.lastFault, "COMPANY");

  Client& next = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return next.pull->finished() && !server.inCall(); }));
  tally = server.tally();
  EXPECT_EQ(tally.begun, 2);
  EXPECT_EQ(tally.ended, 2);
  EXPECT_EQ(tally.lastEnd, CallEnd::Completed);
  EXPECT_EQ(tally.lastFault, "");
}

// A refused password keeps the next caller out for the pause; after it a call is served again.
TEST_F(NetworkCall, WaitsAfterARefusedPassword) {
  Client& guess = call("GUESS");
  ASSERT_TRUE(runUntil([&] { return guess.pull->finished() && !server.inCall(); }));
  EXPECT_EQ(guess.pull->end(), PullEnd::Refused);
  EXPECT_EQ(server.lastEnd(), CallEnd::IncorrectPassword);
  const int64_t refusedAt = clock.monotonicMs();

  Client& again = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return again.pull->finished(); }));
  EXPECT_EQ(again.pull->end(), PullEnd::NoConnection);
  EXPECT_EQ(server.turnedAway(), 1);
  ASSERT_LT(clock.monotonicMs() - refusedAt, TransferTiming().refusedPasswordMs);

  clock.advanceMs(TransferTiming().refusedPasswordMs);
  Client& later = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return later.pull->finished(); }));
  EXPECT_EQ(later.pull->end(), PullEnd::Completed);
  EXPECT_EQ(requests, 2);
}

// A caller that goes in the middle of the call ends it at once; the server takes the next one.
TEST_F(NetworkCall, EndsTheCallWhenTheCallerGoes) {
  Client& c = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return c.pull->framesReceived() >= 1; }));
  c.pull->cancel();
  c.port().close();
  ASSERT_TRUE(runUntil([&] { return !server.inCall(); }));
  EXPECT_EQ(server.lastEnd(), CallEnd::LineFailed);
  Client& next = call("SECRET");
  ASSERT_TRUE(runUntil([&] { return next.pull->finished(); }));
  EXPECT_EQ(next.pull->end(), PullEnd::Completed);
}

// Where nothing listens the connection is refused: the pull says it could not reach the server
// there, whether the refusal came while the line opened or after.
TEST_F(NetworkCall, APullWhereNothingListensIsToldNoConnection) {
  const std::string nowhere = address();
  server.close();
  auto c = std::make_unique<Client>();
  c->link = openPullLink(LinkMode::Modem, "COM2:9600,N,8,1", nowhere, [](const std::string&) { return ""; });
  if (!c->link.ok()) {
    EXPECT_EQ(c->link.fault, "ไม่สามารถเปิด " + nowhere + " ได้");
    return;
  }
  std::string why;
  ASSERT_TRUE(c->spool.create(dir.file("nowhere.spl"), scope, why)) << why;
  c->pull = std::make_unique<FilePull>(*c->link.link.port, clock, PullRequest{scope, "SECRET", "", c->link.link.name},
                                       c->spool);
  c->pull->FILEPULL();
  clients.push_back(std::move(c));
  Client& refused = *clients.back();
  ASSERT_TRUE(runUntil([&] { return refused.pull->finished(); }));
  EXPECT_EQ(refused.pull->end(), PullEnd::NoConnection);
  EXPECT_EQ(xbase::cp874ToUtf8(refused.pull->message()), "ไม่สามารถติดต่อเครื่องแม่ข่ายทาง " + nowhere + " ได้");
}

TEST(NetworkServer, AnEmptySettingListensNowhere) {
  platform::FakeClock clock{{2024, 1, 20, 9, 0, 0}};
  NetworkServer server(clock, [](const Request&) { return Service{}; });
  std::string fault, detail;
  EXPECT_TRUE(server.listen("   ", fault, detail));
  EXPECT_EQ(fault, "");
  EXPECT_FALSE(server.listening());
  EXPECT_TRUE(server.fds().empty());
  server.step();
  EXPECT_FALSE(server.inCall());
}

TEST(NetworkServer, RefusesASettingItCannotListenOn) {
  platform::FakeClock clock{{2024, 1, 20, 9, 0, 0}};
  NetworkServer taken(clock, [](const Request&) { return Service{}; });
  std::string fault, detail;
  ASSERT_TRUE(taken.listen(platform::HostPort{"127.0.0.1", 0}, fault, detail)) << detail;
  const std::string inUse = "127.0.0.1:" + std::to_string(taken.port());
  struct Case {
    std::string setting;
    std::string fault;
  } cases[] = {
      {"0.0.0.0:0", common::thai("\"0.0.0.0:0\" พอร์ตต้องเป็นตัวเลข 1 ถึง 65535")},
      {"6021", "\"6021\""},
      {inUse, cannotOpenText(inUse)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    NetworkServer server(clock, [](const Request&) { return Service{}; });
    fault.clear();
    EXPECT_FALSE(server.listen(c.setting, fault, detail));
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    EXPECT_FALSE(server.listening());
  }
}

}  // namespace
}  // namespace transfer
