// The entries of the transfer dialogs: which fields each form has and what each refuses.
#include "transfer/pull_form.h"

#include <gtest/gtest.h>

#include "common/thai_text.h"
#include "common/trim.h"
#include "sample_frames.h"

namespace transfer {
namespace {

using namespace transfer::test;

// A fixed today for every form gives the day limits known ends: kToday - 89 is accepted as a first
// day on the cable form, and kToday - 90 is refused.
const xbase::JulianDay kToday = day(1, 3);

// The base entry each case changes: code and password padded to ten columns, days from ten back to
// today, and a telephone.
PullEntry goodEntry() { return {"A001      ", "SECRET    ", kToday - 10, kToday, "0812345678"}; }

TEST(PullForm, RefusesEachFaultyEntryOnItsField) {
  struct Case {
    const char* what;
    PullFormKind form;
    std::function<void(PullEntry&)> change;
    std::optional<PullField> refused;  // none: accepted
    const char* message;
  } cases[] = {
      {"all given", PullFormKind::Modem, [](PullEntry&) {}, std::nullopt, ""},
      {"blank code", PullFormKind::Cable, [](PullEntry& e) { e.code = "          "; }, PullField::Code,
       "กรุณาระบุรหัสพ่อค้า"},
      {"blank password", PullFormKind::Cable, [](PullEntry& e) { e.password = "   "; }, PullField::Password,
       "กรุณาระบุ Password"},
      {"first day that does not exist", PullFormKind::Modem, [](PullEntry& e) { e.first = xbase::kEmptyDate; },
       PullField::First, "กรุณาระบุวันที่ให้ถูกต้อง"},
      {"last day that does not exist", PullFormKind::Cable, [](PullEntry& e) { e.last = xbase::kEmptyDate; },
       PullField::Last, "กรุณาระบุวันที่ให้ถูกต้อง"},
      {"first day 89 days back", PullFormKind::Cable, [](PullEntry& e) { e.first = kToday - 89; }, std::nullopt, ""},
      {"first day 90 days back", PullFormKind::Cable, [](PullEntry& e) { e.first = kToday - 90; }, PullField::First,
       "วันที่เริ่มต้นย้อนหลังได้ไม่เกิน 89 วัน"},
      {"blank telephone of the modem", PullFormKind::Modem, [](PullEntry& e) { e.telephone = "  "; },
       PullField::Telephone, "ต้องระบุหมายเลขโทรศัพท์ หรือ เครื่อง:พอร์ต"},
      {"host and port that do not read", PullFormKind::Modem, [](PullEntry& e) { e.telephone = "headoffice:99999"; },
       PullField::Telephone, "\"headoffice:99999\" พอร์ตต้องเป็นตัวเลข 1 ถึง 65535"},
      {"host and port for the telephone", PullFormKind::Modem,
       [](PullEntry& e) { e.telephone = "headoffice.example:5001"; }, std::nullopt, ""},
      {"no telephone on the cable", PullFormKind::Cable, [](PullEntry& e) { e.telephone.clear(); }, std::nullopt, ""},
      // The diskette needs no password, and may be written for any range of days.
      {"diskette written long after", PullFormKind::DiskWrite,
       [](PullEntry& e) {
         // On the cable form a blank password, or a first day 90 or more days back, is refused;
         // the diskette writer takes both, here 400 days back.
         e.password.clear();
         e.first = kToday - 400;
       },
       std::nullopt, ""},
      {"diskette written without a last day", PullFormKind::DiskWrite, [](PullEntry& e) { e.last = xbase::kEmptyDate; },
       PullField::Last, "กรุณาระบุวันที่ให้ถูกต้อง"},
      {"diskette read by its code alone", PullFormKind::DiskRead,
       [](PullEntry& e) { e = PullEntry{"A001", "", xbase::kEmptyDate, xbase::kEmptyDate, ""}; }, std::nullopt, ""},
      {"diskette read without a code", PullFormKind::DiskRead, [](PullEntry& e) { e.code.clear(); }, PullField::Code,
       "กรุณาระบุรหัสพ่อค้า"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh copy, so one case's change never reaches the next.
    PullEntry entry = goodEntry();
    c.change(entry);
    const std::optional<PullFault> fault = PullForm(c.form, kToday).fault(entry);
    // fault names at most one field, so each refused case changes only the part it expects to be
    // refused.
    ASSERT_EQ(fault.has_value(), c.refused.has_value());
    if (!fault) continue;
    EXPECT_EQ(fault->field, *c.refused);
    // The expected message is compared after common::thai of the literal, not as written.
    EXPECT_EQ(fault->message, common::thai(c.message));
  }
}

// Only the whole all-merchants code sets everyMerchant, with trailing blanks ignored: KESTO8 is a
// prefix, KESTO841 only begins with it, and A001 is another code. In every case the scope keeps
// the trimmed code and the entry's first and last days.
TEST(PullForm, TheAllMerchantsCodeAsksForEveryMerchantOnlyWhole) {
  const struct {
    const char* code;
    bool every;
  } cases[] = {{"KESTO84   ", true}, {"KESTO8", false}, {"KESTO841", false}, {"A001", false}};
  for (const auto& c : cases) {
    const RequestScope scope =
        PullForm::scope(PullEntry{c.code, "X", day(1), day(31), ""}, "KESTO84   ");
    EXPECT_EQ(scope.everyMerchant, c.every) << c.code;
    EXPECT_EQ(scope.code, common::trimmed(c.code));
    EXPECT_EQ(scope.first, day(1));
    EXPECT_EQ(scope.last, day(31));
  }
}

}  // namespace
}  // namespace transfer
