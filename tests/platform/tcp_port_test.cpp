#include "platform/tcp_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <poll.h>
#include <sys/socket.h>

#include "support/socket_wait.h"

namespace {

using platform::TcpListener;
using platform::TcpPort;
using testsupport::waitUntil;

std::unique_ptr<TcpListener> localListener() {
  std::string why;
  auto listener = TcpListener::listen(platform::HostPort{"127.0.0.1", 0}, why);
  EXPECT_NE(listener, nullptr) << why;
  return listener;
}

std::string local(int port) { return "127.0.0.1:" + std::to_string(port); }

// A client connected to the listener, and the listener's side of it.
struct Connection {
  std::unique_ptr<TcpListener> listener = localListener();
  std::unique_ptr<TcpPort> client;
  std::unique_ptr<TcpPort> server;
  Connection() {
    std::string why;
    client = TcpPort::connect(local(listener->port()), why);
    EXPECT_NE(client, nullptr) << why;
    EXPECT_TRUE(waitUntil([&] { return (server = listener->accept()) != nullptr; }, {listener->fd()}));
  }
};

// Reads from the port until size bytes came or the wait runs out; the writer is stepped meanwhile
// so that what it kept goes out.
std::string receive(TcpPort& port, size_t size, TcpPort* writer = nullptr) {
  std::string got;
  waitUntil(
      [&] {
        if (writer) writer->read(nullptr, 0);
        char buffer[65536];
        got.append(buffer, port.read(buffer, sizeof buffer));
        return got.size() >= size || port.broken();
      },
      {port.fd()});
  return got;
}

// Reads on until the port shows its connection broken, or the wait runs out.
bool becomesBroken(TcpPort& port, short events = POLLIN) {
  return waitUntil(
      [&] {
        char buffer[64];
        port.read(buffer, sizeof buffer);
        return port.broken();
      },
      {port.fd()}, events);
}

TEST(TcpPort, CarriesBytesBothWaysAndReadsNothingWhenNoneCame) {
  Connection c;
  ASSERT_NE(c.server, nullptr);
  char buffer[16];
  EXPECT_EQ(c.server->read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(c.server->takeErrors(), 0);
  EXPECT_EQ(c.listener->accept(), nullptr);  // nobody else waits

  ASSERT_TRUE(c.client->write("RING\r\n", 6));
  EXPECT_EQ(receive(*c.server, 6, c.client.get()), "RING\r\n");
  ASSERT_TRUE(c.server->write("ATA\r", 4));
  EXPECT_EQ(receive(*c.client, 4), "ATA\r");
  EXPECT_TRUE(c.client->connected());
  EXPECT_EQ(c.client->takeErrors(), 0);
  EXPECT_EQ(c.client->peer(), local(c.listener->port()));
  EXPECT_EQ(c.server->peer().rfind("127.0.0.1:", 0), 0u);
}

// A host given by name is looked up, and the connection goes to the address that listens.
TEST(TcpPort, ConnectsToAHostByName) {
  auto listener = localListener();
  ASSERT_NE(listener, nullptr);
  std::string why;
  auto client = TcpPort::connect("localhost:" + std::to_string(listener->port()), why);
  ASSERT_NE(client, nullptr) << why;
  std::unique_ptr<TcpPort> server;
  ASSERT_TRUE(waitUntil([&] { return (server = listener->accept()) != nullptr; }, {listener->fd()}));
  ASSERT_TRUE(server->write("ATA\r", 4));
  EXPECT_EQ(receive(*client, 4), "ATA\r");
  EXPECT_EQ(client->peer(), "localhost:" + std::to_string(listener->port()));
}

// What is written before the connection is up, or while the other side reads nothing, is kept
// and sent on the later calls; the write itself returns at once.
TEST(TcpPort, KeepsWhatTheSystemDoesNotTakeYet) {
  auto listener = localListener();
  ASSERT_NE(listener, nullptr);
  // Small buffers on both sides, so that the system cannot take it all at once.
  const int small = 4096;
  ASSERT_EQ(setsockopt(listener->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  std::string why;
  auto client = TcpPort::connect(local(listener->port()), why);
  ASSERT_NE(client, nullptr) << why;
  ASSERT_EQ(setsockopt(client->fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  std::string sent;
  for (int i = 0; sent.size() < 600000; ++i) sent += std::to_string(i) + "\r\n";
  ASSERT_TRUE(client->write(sent.data(), sent.size()));
  EXPECT_GT(client->unsent(), 0u);

  std::unique_ptr<TcpPort> server;
  ASSERT_TRUE(waitUntil([&] { return (server = listener->accept()) != nullptr; }, {listener->fd()}));
  EXPECT_EQ(receive(*server, sent.size(), client.get()), sent);
  EXPECT_EQ(client->unsent(), 0u);
  EXPECT_EQ(client->takeErrors(), 0);
}

// The other side closing or resetting the connection is a lost line: what it sent before a close
// still arrives, then reads show the error, and writes fail without a signal ending the program.
TEST(TcpPort, TheOtherSideGoingIsAnError) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    Connection c;
    ASSERT_NE(c.server, nullptr);
    ASSERT_TRUE(c.server->write("<< COMPLETED >>\r\n", 17));
    if (reset) {
      const linger abort {1, 0};
      ASSERT_EQ(setsockopt(c.server->fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    } else {
      EXPECT_EQ(receive(*c.client, 17), "<< COMPLETED >>\r\n");
    }
    c.server->close();
    EXPECT_TRUE(becomesBroken(*c.client));
    EXPECT_EQ(c.client->takeErrors() & TcpPort::kConnectionLost, TcpPort::kConnectionLost);
    EXPECT_NE(c.client->takeErrors(), 0) << "the error stays while the connection is broken";
    EXPECT_NE(c.client->fault().find(local(c.listener->port())), std::string::npos) << c.client->fault();
    EXPECT_FALSE(c.client->write("OK\r\n", 4));
    EXPECT_FALSE(c.server->write("OK\r\n", 4));
  }
}

// Closing while what the other side sent lies unread must not reset the connection: the other
// side would lose the lines sent to it last.
TEST(TcpPort, ClosingOverUnreadInputStillDeliversTheLastLines) {
  Connection c;
  ASSERT_NE(c.server, nullptr);
  ASSERT_TRUE(c.client->write("OK\r\nOK\r\n", 8));
  ASSERT_TRUE(waitUntil(
      [&] {
        pollfd p {c.server->fd(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
      },
      {c.server->fd()}));
  ASSERT_TRUE(c.server->write("<< COMPLETED >>\r\n", 17));
  c.server->close();
  EXPECT_EQ(receive(*c.client, 17), "<< COMPLETED >>\r\n");
  EXPECT_TRUE(becomesBroken(*c.client));
  EXPECT_NE(c.client->fault().find("closed"), std::string::npos) << c.client->fault();
}

// Writing on after the other side went: the system's answer to the first bytes breaks the
// connection, and no SIGPIPE ends the test.
TEST(TcpPort, WritingToAClosedConnectionRaisesNoSignal) {
  Connection c;
  ASSERT_NE(c.server, nullptr);
  c.server.reset();
  EXPECT_TRUE(waitUntil(
      [&] { return !c.client->write("OK\r\n", 4); }, {c.client->fd()}, POLLOUT | POLLIN));
  EXPECT_TRUE(c.client->broken());
}

TEST(TcpPort, ARefusedConnectionIsAnError) {
  int port;
  {
    auto listener = localListener();
    ASSERT_NE(listener, nullptr);
    port = listener->port();
  }
  std::string why;
  auto client = TcpPort::connect(local(port), why);
  // Refused at once (the reason tells) or a little later (the port tells).
  if (!client) {
    EXPECT_NE(why.find(local(port)), std::string::npos) << why;
    return;
  }
  EXPECT_TRUE(becomesBroken(*client, POLLOUT));
  EXPECT_NE(client->takeErrors() & TcpPort::kConnectionLost, 0);
  EXPECT_NE(client->fault().find(local(port)), std::string::npos) << client->fault();
  EXPECT_FALSE(client->write("RING\r\n", 6));
}

TEST(TcpPort, RefusesWhatIsNotAnAddressToHave) {
  auto taken = localListener();
  ASSERT_NE(taken, nullptr);
  struct Case {
    const char* text;
    bool listen;
  } cases[] = {
      {"localhost:0", false},
      {"localhost", false},
      {"127.0.0.1:65536", true},
      {":5000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    if (c.listen) EXPECT_EQ(TcpListener::listen(c.text, why), nullptr);
    else EXPECT_EQ(TcpPort::connect(c.text, why), nullptr);
    EXPECT_NE(why.find(c.text), std::string::npos) << why;
  }
  std::string why;
  EXPECT_EQ(TcpListener::listen(local(taken->port()), why), nullptr) << "a port in use is not had twice";
  EXPECT_NE(why.find(local(taken->port())), std::string::npos) << why;
}

}  // namespace
