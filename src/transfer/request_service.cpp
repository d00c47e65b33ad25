/*
 * Answers a request that read by opening the merchant table, seeking the code and verifying the
 * merchant's transfer password. It returns Serve with TableFrames over a merchant range,
 * IncorrectPassword, or ReadError. The range is the one merchant, widened to the first and last
 * codes of the table's order when the code equals "CUSERSER".
 */
#include "transfer/request_service.h"

#include <exception>
#include <memory>

#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "transfer/request_line.h"
#include "transfer/table_frames.h"
#include "users/passwords.h"

namespace transfer {

namespace {

constexpr const char* kAlias = "XFERCODE";

std::string padded(std::string code) {
  code.resize(kRequestFieldColumns, ' ');
  return code;
}

Service readError(std::string why) { return {Service::Answer::ReadError, nullptr, std::move(why)}; }

}  // namespace

Service RequestService::operator()(const Request& request) {
  // "CDRV1" falls back to ".\\" when it is unset.
  const std::string cdrv1 = common::globalText(rt_, "CDRV1", ".\\");
  if (!access_.OPEN(cdrv1, "COMPANY", "CODE", false, "COMPANY", "COMPANY", kAlias))
    return readError(common::thai("ไม่สามารถเปิดแฟ้ม COMPANY"));
  xbase::WorkArea& merchants = rt_.workspace().current();
  // The code is padded to ten columns for the seek and range; lastCode is never used.
  MerchantRange range{padded(request.code), padded(request.code)};
  bool allowed = false;
  try {
    // A code that is not found skips the password check and gets the same answer as a wrong
    // password.
    allowed = merchants.seek(range.first) &&
              users::verifyTransferPassword(merchants.get("PASSWORD").asText(), request.password);
    // Widening happens only after the password verifies, and "CUSERSER" is trimmed on the right
    // before comparing.
    if (allowed && request.code == common::trimmedRight(common::globalText(rt_, "CUSERSER"))) {
      merchants.goTop();
      range.first = merchants.get("CODE").asText();
      merchants.goBottom();
      range.last = merchants.get("CODE").asText();
    }
  } catch (const std::exception&) {
    // The table is closed on every path before the answer is returned.
    merchants.close();
    return readError(common::thai("อ่านแฟ้ม COMPANY ไม่ได้"));
  }
  merchants.close();
  if (!allowed) return {Service::Answer::IncorrectPassword, nullptr, {}};
  return {Service::Answer::Serve, std::make_unique<TableFrames>(access_, rt_, range, request.first, request.last), {}};
}

}  // namespace transfer
