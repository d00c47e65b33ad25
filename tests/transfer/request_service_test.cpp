/*
 * Runs RequestService against a yard of tables holding five merchants and records of several
 * kinds. It checks which frames each request is served and in what order, and how refusals and
 * faults end an answer. The serve helper asks for days 10 to 31 of January 2024, reads the frame
 * source to its end or its first fault, and turns faults into UTF-8 for matching. Expected frames
 * are writeFrame of the same records, so each comparison checks both which records are chosen and
 * the line each becomes.
 */
#include "transfer/request_service.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "sample_frames.h"
#include "server_yard.h"
#include "transfer/frame_writer.h"
#include "users/passwords.h"

namespace transfer {
namespace {

using namespace transfer::test;

// Sets the merchant and date through the fields the kind's layout names, since a day record keeps
// its merchant in CODE and a weighing keeps its date in DAYIN.
FrameRecord ofMerchant(FrameRecord r, const char* code, int dayOfMonth) {
  const FrameLayout* layout = frameLayout(r.kind);
  r.set(layout->merchantField, text(code));
  r.set(layout->dateField, xbase::Value::date(day(dayOfMonth)));
  return r;
}

struct Served {
  Service::Answer answer;
  std::vector<std::string> frames;
  std::string fault;  // a fault that ended the frames, UTF-8
};

struct RequestServiceTest : ServerYard, ::testing::Test {
  RequestServiceTest() {
    // A001 stores a hash of its normalized password and B002 the plain text, and requests carrying
    // either password are served. C003 has none and is never served.
    merchant("A001", users::hashPassword(users::normalizePassword("SECRET")));
    merchant("B002", "PLAIN");
    merchant("C003", "");
    merchant("KESTO84", "MASTER");
    merchant("KESTO841", "OTHER");
    // Put in out of date order: each table answers in the order of its date key.
    records = {
        ofMerchant(sampleWeighing(1), "A001", 20), ofMerchant(sampleWeighing(1), "A001", 15),
        ofMerchant(sampleWeighing(1), "A001", 5),  ofMerchant(sampleWeighing(3), "B002", 16),
        ofMerchant(sampleWeighing(3), "KESTO841", 16), ofMerchant(sampleDocument(7), "A001", 17),
        ofMerchant(sampleDocument(9), "B002", 18), ofMerchant(sampleDayRecord(), "A001", 15),
        ofMerchant(sampleDayRecord(), "B002", 15),
    };
    records[0].set("TICKET", text("000124"));
    for (const FrameRecord& r : records) add(r);
    // A record marked as deleted is never sent.
    add(ofMerchant(sampleDocument(8), "A001", 15), true);
  }
  std::string frame(size_t i) { return writeFrame(records[i]).line; }
  Served serve(const char* code, const char* password, const char* lastCode = "") {
    Request request{code, lastCode, day(10), day(31), password};
    Service service = RequestService(access, rt)(request);
    Served s{service.answer, {}, xbase::cp874ToUtf8(service.fault)};
    // frames is tested before use, since a service may carry no source.
    if (service.frames)
      for (FrameSource::Next n = service.frames->next(); n.kind != FrameSource::Next::Kind::End; n = service.frames->next()) {
        if (n.kind == FrameSource::Next::Kind::Fault) {
          s.fault = xbase::cp874ToUtf8(n.text);
          break;
        }
        s.frames.push_back(n.text);
      }
    return s;
  }
  std::vector<FrameRecord> records;
};

TEST_F(RequestServiceTest, ServesTheMerchantsRecordsInTheOrderOfTheirTablesAndDates) {
  // A001 from the 10th on: the weighings of the 15th and 20th, the deposit of the 17th, then the
  // day record. Record 2, of the 5th, and the deleted deposit are left out.
  const std::vector<std::string> a001 = {frame(1), frame(0), frame(5), frame(7)};
  struct Case {
    const char* code;
    const char* password;
    const char* lastCode;
    std::vector<std::string> frames;
  } cases[] = {
      {"A001", "SECRET", "", a001},
      // An older client names a range in columns 11-20: the merchant is still served alone.
      {"A001", "SECRET", "ZZZZ", a001},
      {"B002", "PLAIN", "", {frame(3), frame(6), frame(8)}},
      // The all-merchants code, whole: everyone's records of the range.
      {"KESTO84", "MASTER", "", {frame(1), frame(0), frame(3), frame(4), frame(5), frame(6), frame(7), frame(8)}},
      // A code that begins with it is one merchant like any other.
      {"KESTO841", "OTHER", "", {frame(4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lastCode);
    const Served s = serve(c.code, c.password, c.lastCode);
    ASSERT_EQ(s.answer, Service::Answer::Serve);
    EXPECT_EQ(s.fault, "");
    EXPECT_EQ(s.frames, c.frames);
  }
}

// Refused are a prefix, a longer password, another letter case, an empty password, an unknown
// merchant, and one merchant's password given for another.
TEST_F(RequestServiceTest, RefusesAPasswordThatIsNotTheMerchantsWhole) {
  struct Case {
    const char* code;
    const char* password;
  } cases[] = {
      {"A001", "SECRE"}, {"A001", "SECRETX"}, {"A001", ""}, {"A001", "secret"}, {"B002", "PLAI"},
      {"B002", ""},
      // A merchant without a transfer password is served to nobody.
      {"C003", ""}, {"C003", "ANY"},
      {"KESTO84", "OTHER"}, {"Z999", "SECRET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " '" + c.password + "'");
    const Served s = serve(c.code, c.password);
    EXPECT_EQ(s.answer, Service::Answer::IncorrectPassword);
    EXPECT_TRUE(s.frames.empty());
  }
}

TEST_F(RequestServiceTest, ATableThatCannotBeOpenedEndsTheAnswerWithAFault) {
  ASSERT_EQ(std::remove(fileOf("MONEY2").c_str()), 0);
  const Served s = serve("A001", "SECRET");
  // The merchant check passes before this table is read, so the answer is still Serve and the
  // fault comes from the frame source.
  ASSERT_EQ(s.answer, Service::Answer::Serve);
  // The weighings and deposits before it are sent; the answer never completes.
  EXPECT_EQ(s.frames, (std::vector<std::string>{frame(1), frame(0), frame(5)}));
  EXPECT_NE(s.fault.find("MONEY2"), std::string::npos) << s.fault;
}

TEST_F(RequestServiceTest, AMerchantTableThatCannotBeOpenedIsAReadError) {
  ASSERT_EQ(std::remove(fileOf("COMPANY").c_str()), 0);
  const Served s = serve("A001", "SECRET");
  // The merchant table is read before any frame, so here the fault is the answer itself.
  EXPECT_EQ(s.answer, Service::Answer::ReadError);
  EXPECT_NE(s.fault.find("COMPANY"), std::string::npos) << s.fault;
}

TEST_F(RequestServiceTest, AnAmountPastItsColumnsEndsTheAnswerNamingTheRecord) {
  // Dated the 25th, this kind 8 record comes after the kind 7 deposit, so frames 1, 0 and 5 go out
  // first and the fault then names its ticket.
  FrameRecord big = ofMerchant(sampleDocument(8, 12345678.91), "A001", 25);
  big.set("TICKET", text("000777"));
  add(big);
  const Served s = serve("A001", "SECRET");
  EXPECT_EQ(s.frames, (std::vector<std::string>{frame(1), frame(0), frame(5)}));
  EXPECT_NE(s.fault.find("000777"), std::string::npos) << s.fault;
}

}  // namespace
}  // namespace transfer
