/*
 * Checks openPullLink, which opens a client's line from a link mode, a serial setting and the
 * telephone field. In Cable mode, and in Modem mode for a plain number, it looks the port name up
 * through the PortDevices callback and opens that serial device. For host:port in Modem mode it
 * connects over TCP instead. A pseudo-terminal gives the serial cases a real device path, and a
 * listener on a system-chosen port takes the network connection. The second test checks the fault
 * text of each kind of failure.
 */
#include "transfer/link_open.h"

#include <gtest/gtest.h>

#include <termios.h>

#include "common/thai_text.h"
#include "platform/pseudo_terminal.h"
#include "platform/tcp_port.h"
#include "support/socket_wait.h"

namespace transfer {
namespace {

// The screens and the tool open the client's line alike: over the cable and for a number the
// serial port of the setting, for host:port a connection to it, which needs no dialling.
TEST(LinkOpen, OpensTheLineTheModeAndTheFieldName) {
  std::string why;
  auto line = platform::PseudoTerminal::open(why);
  ASSERT_NE(line, nullptr) << why;
  std::string listening;
  // Port 0 lets the system pick a free port; listener->port() reports which one.
  auto listener = platform::TcpListener::listen(platform::HostPort{"127.0.0.1", 0}, listening);
  ASSERT_NE(listener, nullptr) << listening;
  const std::string host = "127.0.0.1:" + std::to_string(listener->port());
  std::vector<std::string> asked;
  // Records every port name asked for. Only COM2 maps to the pseudo-terminal, so opening any other
  // name fails.
  const PortDevices devices = [&](const std::string& name) {
    asked.push_back(name);
    return name == "COM2" ? line->devicePath() : "/nonexistent/tty";
  };
  struct Case {
    LinkMode mode;
    const char* setting;
    std::string field;
    std::string name;
    const char* telephone;
    bool network;
  } cases[] = {
      {LinkMode::Cable, "COM2:9600,N,8,1", "", "COM2", "", false},
      {LinkMode::Cable, "COM2:9600,N,8,1", host, "COM2", "", false},
      {LinkMode::Modem, "com2:19200,n,8,1", " 5551234 ", "COM2", "5551234", false},
      {LinkMode::Modem, "COM9:9600,N,8,1", host, host, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    asked.clear();
    LinkOpening o = openPullLink(c.mode, c.setting, c.field, devices);
    ASSERT_TRUE(o.ok()) << o.fault << " " << o.detail;
    EXPECT_EQ(o.link.name, c.name);
    EXPECT_EQ(o.link.telephone, c.telephone);
    EXPECT_EQ(o.link.network, c.network);
    // A network link must never consult the devices callback. Serial links ask exactly once, for
    // COM2, even when the setting spells it in lower case.
    EXPECT_EQ(asked, c.network ? std::vector<std::string>{} : std::vector<std::string>{"COM2"});
    if (c.network) {
      std::unique_ptr<platform::TcpPort> caller;
      EXPECT_TRUE(testsupport::waitUntil([&] { return (caller = listener->accept()) != nullptr; }, {listener->fd()}));
    } else {
      termios t {};
      // The speed set on the device must follow the setting's baud: 19200 for the modem row, 9600
      // for the cable rows.
      ASSERT_EQ(tcgetattr(static_cast<platform::PosixSerialPort&>(*o.link.port).fd(), &t), 0);
      EXPECT_EQ(cfgetispeed(&t), c.mode == LinkMode::Modem ? B19200 : B9600);
    }
  }
}

TEST(LinkOpen, SaysWhyTheLineDidNotOpen) {
  const PortDevices devices = [](const std::string&) { return std::string("/nonexistent/tty"); };
  // Holds the port of a listener destroyed at the end of the block, so afterwards nothing should
  // listen there.
  int closed;
  {
    std::string why;
    auto listener = platform::TcpListener::listen(platform::HostPort{"127.0.0.1", 0}, why);
    ASSERT_NE(listener, nullptr) << why;
    closed = listener->port();
  }
  struct Case {
    LinkMode mode;
    const char* setting;
    std::string field;
    std::string fault;
  } cases[] = {
      {LinkMode::Cable, "COM2:9600,N,8,1", "", common::thai("ไม่สามารถเปิด COM2 ได้")},
      {LinkMode::Modem, "COM2:9600,N,8,1", "5551234", common::thai("ไม่สามารถเปิด COM2 ได้")},
      {LinkMode::Cable, "COM2:9601,N,8,1", "", common::thai("การตั้งพอร์ต \"COM2:9601,N,8,1\"")},
      {LinkMode::Modem, "COM2:9600,N,8,1", "office:99999", "\"office:99999\""},
      {LinkMode::Modem, "COM2:9600,N,8,1", "", common::thai("ต้องระบุหมายเลขโทรศัพท์")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const LinkOpening o = openPullLink(c.mode, c.setting, c.field, devices);
    EXPECT_FALSE(o.ok());
    EXPECT_NE(o.fault.find(c.fault), std::string::npos) << o.fault;
  }
  // A refusal by the host is told at once or shows on the line as a lost connection.
  const std::string host = "127.0.0.1:" + std::to_string(closed);
  const LinkOpening o = openPullLink(LinkMode::Modem, "COM2:9600,N,8,1", host, devices);
  // A refused connection may be reported here or only later on the line, so the fault is checked
  // only when opening failed.
  if (!o.ok()) {
    EXPECT_EQ(o.fault, cannotOpenText(host));
    EXPECT_NE(o.detail.find(host), std::string::npos) << o.detail;
  }
}

}  // namespace
}  // namespace transfer
