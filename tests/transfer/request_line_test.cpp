/*
 * Checks requestLine and readRequest against the 50-column request. The code is in columns 1-10
 * and a second code in 11-20. The first and last dates are in 21-40 as dd/mm/yyyy. The password is
 * in 41-50. Each part is padded with blanks.
 */
#include "transfer/request_line.h"

#include <gtest/gtest.h>

#include "sample_frames.h"

namespace transfer {
namespace {

using namespace transfer::test;

TEST(RequestLine, ColumnsAndBack) {
  const std::string line = requestLine("A001", day(1), day(31), "secret9");
  // requestLine repeats the code in columns 11-20 and uppercases the password; readRequest trims
  // the padding away.
  EXPECT_EQ(line, "A001      A001      01/01/202431/01/2024SECRET9   ");
  const RequestReading read = readRequest(line);
  ASSERT_TRUE(read.ok()) << read.fault;
  EXPECT_EQ(read.request.code, "A001");
  EXPECT_EQ(read.request.lastCode, "A001");
  EXPECT_EQ(read.request.first, day(1));
  EXPECT_EQ(read.request.last, day(31));
  EXPECT_EQ(read.request.password, "SECRET9");
}

TEST(RequestLine, WhatDoesNotRead) {
  const std::string good = "A001      Z999      01/01/202431/01/2024SECRET    ";
  struct Case {
    const char* what;
    std::string line;
    bool reads;
  };
  // Only exactly 50 columns read, and a blank code or an impossible, blank or unpadded date is
  // refused. A blank password and any code in columns 11-20 still read.
  const Case cases[] = {
      {"a range in columns 11-20 is read, not served", good, true},
      {"one column short", good.substr(0, 49), false},
      {"one column long", good + " ", false},
      {"empty", "", false},
      {"no code", std::string(10, ' ') + good.substr(10), false},
      {"a first date that does not exist", good.substr(0, 20) + "31/02/2024" + good.substr(30), false},
      {"a blank last date", good.substr(0, 30) + std::string(10, ' ') + good.substr(40), false},
      {"a loose date", good.substr(0, 20) + "1/1/2024  " + good.substr(30), false},
      {"a blank password reads (the server refuses it)", good.substr(0, 40) + std::string(10, ' '), true},
  };
  for (const Case& c : cases) {
    const RequestReading read = readRequest(c.line);
    EXPECT_EQ(read.ok(), c.reads) << c.what << ": " << read.fault;
  }
  EXPECT_EQ(readRequest(good).request.lastCode, "Z999");
}

}  // namespace
}  // namespace transfer
