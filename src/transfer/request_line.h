// The request a client sends after the connection is made: 50 columns and CR LF. Columns 1-10
// hold the merchant code, 11-20 the code again (older clients name a range there; a server
// serves one merchant whatever they hold), 21-30 and 31-40 the first and last dates, 41-50 the
// password in upper case, texts blank-padded.
#pragma once

#include <string>
#include <string_view>

#include "xbase/date.h"

namespace transfer {

constexpr int kRequestColumns = 50;
constexpr int kRequestFieldColumns = 10;

struct Request {
  std::string code;      // columns 1-10, without trailing blanks
  std::string lastCode;  // columns 11-20, without trailing blanks
  xbase::JulianDay first = xbase::kEmptyDate;
  xbase::JulianDay last = xbase::kEmptyDate;
  std::string password;  // columns 41-50, without trailing blanks
};

// The request line without CR LF. Code and password are at most ten characters (the client's
// entry fields); the password is sent upper-cased.
std::string requestLine(std::string_view code, xbase::JulianDay first, xbase::JulianDay last,
                        std::string_view password);

struct RequestReading {
  Request request;
  std::string fault;  // code page 874; empty when the line read
  bool ok() const { return fault.empty(); }
};

// A received request line (without CR LF): exactly 50 columns, a code, two dates dd/mm/yyyy.
// The server answers a fault with "<< READ ERROR >>".
RequestReading readRequest(std::string_view line);

}  // namespace transfer
