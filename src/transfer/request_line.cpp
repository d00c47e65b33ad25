/*
 * Builds and reads the request line of five ten-column fields: the code twice, two dates and the
 * upper-cased password. readRequest checks the length, a code that is not blank and two strict,
 * non-empty dates, and returns the first fault.
 */
#include "transfer/request_line.h"

#include "common/thai_text.h"
#include "common/trim.h"
#include "transfer/strict_fields.h"
#include "platform/host_path.h"
#include "xbase/value_text.h"

namespace transfer {

namespace {

std::string column(std::string_view text) {
  // The text is cut to ten columns and blank-padded: "AB" becomes "AB" and eight blanks, and a
  // twelve-character code loses its last two.
  std::string out(text.substr(0, kRequestFieldColumns));
  out.resize(kRequestFieldColumns, ' ');
  return out;
}

}  // namespace

std::string requestLine(std::string_view code, xbase::JulianDay first, xbase::JulianDay last,
                        std::string_view password) {
  // The code fills both code fields; the line is 50 columns only when each date prints in ten.
  return column(code) + column(code) + xbase::dateToText(first) + xbase::dateToText(last) +
         column(platform::asciiUpper(std::string(password)));
}

RequestReading readRequest(std::string_view line) {
  RequestReading reading;
  if (line.size() != kRequestColumns) {
    reading.fault = common::thai("คำขอยาว ") + std::to_string(line.size()) + common::thai(" ตัวอักษร ไม่ใช่ ") +
                    std::to_string(kRequestColumns);
    return reading;
  }
  // Field n starts at column n*10, so field(4) is columns 41-50.
  const auto field = [&](int n) { return line.substr(static_cast<size_t>(n * kRequestFieldColumns), kRequestFieldColumns); };
  Request& r = reading.request;
  // Only trailing blanks are removed, so leading blanks stay in the code. The check below trims
  // both sides, which refuses an all-blank code.
  r.code = common::trimmedRight(field(0));
  r.lastCode = common::trimmedRight(field(1));
  // The password is taken as received, without upper-casing.
  r.password = common::trimmedRight(field(4));
  if (common::trimmed(r.code).empty()) {
    reading.fault = common::thai("คำขอไม่มีรหัสพ่อค้า");
    return reading;
  }
  const std::optional<xbase::JulianDay> first = strictDate(field(2)), last = strictDate(field(3));
  // A field that reads strictly as the empty date is refused as well.
  if (!first || !last || *first == xbase::kEmptyDate || *last == xbase::kEmptyDate) {
    reading.fault = common::thai("วันที่ในคำขอ \"") + std::string(field(2)) + "\" - \"" + std::string(field(3)) +
                    common::thai("\" อ่านไม่ได้");
    return reading;
  }
  r.first = *first;
  r.last = *last;
  return reading;
}

}  // namespace transfer
