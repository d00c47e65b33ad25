/*
 * Tests readHostPort, which reads host:port text into a HostPort or names the kind of fault, and
 * HostPort::text, which writes an address back so it reads again.
 */
#include "platform/host_port.h"

#include <gtest/gtest.h>

namespace {

using platform::HostPortFault;

// Space around the whole text is trimmed, but a port must be plain digits from 1 to 65535. An IPv6
// host must be in brackets and an IPv4 host must not. Names are made of labels that are not empty
// and neither start nor end with a hyphen, and all-numeric dotted hosts must be valid IPv4.
TEST(HostPort, ReadsOnlyAHostAndAPortFrom1To65535) {
  struct Case {
    const char* text;
    HostPortFault fault;
    const char* host = "";
    int port = 0;
  } cases[] = {
      {"127.0.0.1:5000", HostPortFault::None, "127.0.0.1", 5000},
      {"  office.example:21    ", HostPortFault::None, "office.example", 21},
      {"localhost:65535", HostPortFault::None, "localhost", 65535},
      {"head-office:1", HostPortFault::None, "head-office", 1},
      {"[::1]:5000", HostPortFault::None, "::1", 5000},
      {"[fe80::1:2]:80", HostPortFault::None, "fe80::1:2", 80},
      {"localhost:0", HostPortFault::BadPort},
      {"localhost:65536", HostPortFault::BadPort},
      {"localhost:99999", HostPortFault::BadPort},
      {"localhost:100000", HostPortFault::BadPort},
      {"localhost:", HostPortFault::BadPort},
      {"localhost:+80", HostPortFault::BadPort},
      {"localhost:-1", HostPortFault::BadPort},
      {"localhost:80a", HostPortFault::BadPort},
      {"localhost: 80", HostPortFault::BadPort},
      {":5000", HostPortFault::MissingHost},
      {"[]:5000", HostPortFault::MissingHost},
      {"localhost", HostPortFault::NotHostPort},
      {"", HostPortFault::NotHostPort},
      {"021234567", HostPortFault::NotHostPort},
      {"::1:5000", HostPortFault::NotHostPort},
      {"[::1]5000", HostPortFault::NotHostPort},
      {"[::1", HostPortFault::NotHostPort},
      {"a:b:c", HostPortFault::NotHostPort},
      {"999.1.1.1:80", HostPortFault::BadHost},
      {"1.2.3:80", HostPortFault::BadHost},
      {"[zz]:80", HostPortFault::BadHost},
      {"[127.0.0.1]:80", HostPortFault::BadHost},
      {"bad_host:80", HostPortFault::BadHost},
      {"-office:80", HostPortFault::BadHost},
      {"office-:80", HostPortFault::BadHost},
      {"a..b:80", HostPortFault::BadHost},
      {".office:80", HostPortFault::BadHost},
      {"office :80", HostPortFault::BadHost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const platform::HostPortReading r = platform::readHostPort(c.text);
    EXPECT_EQ(r.fault, c.fault);
    // Host and port are only checked on success, since failing cases leave them at their defaults.
    if (c.fault != HostPortFault::None) continue;
    EXPECT_EQ(r.address.host, c.host);
    EXPECT_EQ(r.address.port, c.port);
  }
}

TEST(HostPort, WritesAnIpv6HostInBrackets) {
  EXPECT_EQ((platform::HostPort{"::1", 5000}.text()), "[::1]:5000");
  EXPECT_EQ((platform::HostPort{"office", 21}.text()), "office:21");
  // Reading drops the brackets and writing restores them, so the text survives a round trip.
  EXPECT_EQ(platform::readHostPort("[fe80::1]:7").address.text(), "[fe80::1]:7");
}

}  // namespace
