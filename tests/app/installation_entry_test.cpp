/*
 * Tests the check of the new-installation form. installationEntryFault returns the first field at
 * fault with a CP874 message, or nothing when the entry is usable; installationRequest turns an
 * entry into a request with its texts trimmed. The fixture lays out a used installation
 * (tables/company.dbf), an old one (KESTO.INI), an empty folder and a plain file. good() gives an
 * entry that passes, and each case changes one part of it. Failures to create files are forced
 * through the platform fault hook, so read-only, full or failing media can be tried without such a
 * disk.
 */
#include "app/installation_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/fault_hook.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

namespace fs = std::filesystem;
using app::EntryField;

class InstallationEntryTest : public ::testing::Test {
 protected:
  // "used" holds tables as an installation has them, "old" a configuration named in capitals,
  // "empty" nothing at all, and "file" is a plain file where a folder might be typed.
  InstallationEntryTest() {
    fs::create_directories(dir.file("used/tables"));
    testsupport::writeFile(dir.file("used/tables/company.dbf"), "x");
    fs::create_directories(dir.file("old"));
    testsupport::writeFile(dir.file("old/KESTO.INI"), "[Path]\r\n");
    fs::create_directories(dir.file("empty"));
    testsupport::writeFile(dir.file("file"), "x");
  }
  // Passes every check: its folder's parent "new" does not exist yet, the yard name is Thai in
  // CP874, the code is four letters, and the six-character password is repeated exactly.
  app::InstallationEntry good() const {
    return {dir.file("new/yard"), xbase::utf8ToCp874("ลานมันสำปะหลัง"), "BOSS", "S3CRET", "S3CRET"};
  }
  testsupport::TempDir dir;
};

// Each fault names its field (where the operator is put back) and the problem; the first field
// at fault is told.
TEST_F(InstallationEntryTest, EachFaultNamesItsField) {
  const struct {
    const char* what;
    std::function<void(app::InstallationEntry&)> change;
    std::optional<EntryField> field;
    const char* message;  // UTF-8, a part of the message
  } cases[] = {
      {"all given, the folder and its parent still to be made", [](auto&) {}, std::nullopt, nullptr},
      {"an empty folder that is there", [&](auto& e) { e.folder = dir.file("empty"); }, std::nullopt, nullptr},
      {"blanks around the texts", [](auto& e) { e.folder = "  " + e.folder + " "; e.code = " BOSS  "; }, std::nullopt,
       nullptr},
      {"the password repeated in other letters' case", [](auto& e) { e.repeated = "s3cret"; }, std::nullopt, nullptr},
      {"no folder", [](auto& e) { e.folder = "   "; }, EntryField::Folder, "กรุณาระบุโฟลเดอร์"},
      {"a folder relative to wherever the program started", [](auto& e) { e.folder = "yard"; }, EntryField::Folder,
       "แบบเต็ม"},
      {"a file, not a folder", [&](auto& e) { e.folder = dir.file("file"); }, EntryField::Folder, "ไม่ใช่โฟลเดอร์"},
      {"a folder under a file", [&](auto& e) { e.folder = dir.file("file/yard"); }, EntryField::Folder, "ไม่ใช่โฟลเดอร์"},
      {"an installation's configuration there, in capitals", [&](auto& e) { e.folder = dir.file("old"); },
       EntryField::Folder, "มีระบบงานอยู่แล้ว"},
      {"an installation's tables there", [&](auto& e) { e.folder = dir.file("used"); }, EntryField::Folder,
       "มีระบบงานอยู่แล้ว"},
      {"the folder's fault before the others'", [](auto& e) { e.folder.clear(); e.code.clear(); }, EntryField::Folder,
       nullptr},
      {"no yard name", [](auto& e) { e.yardName = "  "; }, EntryField::YardName, "ชื่อกิจการ"},
      {"no code", [](auto& e) { e.code = ""; }, EntryField::Code, "กรุณาระบุรหัสผู้ดูแลระบบ"},
      {"a code with a sign", [](auto& e) { e.code = "BOSS-1"; }, EntryField::Code, "ตัวเลข"},
      {"a code in Thai letters", [](auto& e) { e.code = xbase::utf8ToCp874("สมชาย"); }, EntryField::Code, "ตัวเลข"},
      {"a code too long", [](auto& e) { e.code = "ABCDEFGHIJK"; }, EntryField::Code, "10"},
      {"no password", [](auto& e) { e.password = "      "; }, EntryField::Password, "กรุณาระบุรหัสผ่าน"},
      {"a password too long", [](auto& e) { e.password = e.repeated = "SECRETS"; }, EntryField::Password, "6"},
      {"the password repeated otherwise", [](auto& e) { e.repeated = "S3CRE"; }, EntryField::Repeated, "ไม่ตรงกัน"},
      {"the password not repeated", [](auto& e) { e.repeated = ""; }, EntryField::Repeated, "ไม่ตรงกัน"},
  };
  // Each case starts from good(), so only its own change can cause a fault. When a fault is
  // expected, its field must match, and the message fragment too when one is given, after
  // converting from CP874.
  for (const auto& c : cases) {
    app::InstallationEntry entry = good();
    c.change(entry);
    const std::optional<app::EntryFault> fault = app::installationEntryFault(entry);
    EXPECT_EQ(fault.has_value(), c.field.has_value()) << c.what;
    if (!fault || !c.field) continue;
    EXPECT_EQ(fault->field, *c.field) << c.what;
    if (c.message) {
      EXPECT_NE(xbase::cp874ToUtf8(fault->message).find(c.message), std::string::npos)
          << c.what << ": " << xbase::cp874ToUtf8(fault->message);
    }
  }
  // The checks leave nothing behind: no folder made, no probe file left.
  EXPECT_FALSE(fs::exists(dir.file("new")));
  // The entry checks may probe whether files can be created there, but the empty folder must stay
  // empty and "new" must not have been made.
  EXPECT_TRUE(fs::is_empty(dir.file("empty")));
}

// A medium that refuses to create files (write-protected, full, or not the user's) is told at
// the folder typed, whether it is there or still to be made in a parent, with the reason in the
// operator's words.
TEST_F(InstallationEntryTest, AFolderWhereNothingCanBeMade) {
  const std::string empty = dir.file("empty");
  struct Case {
    std::string folder;
    platform::IoFault fault;
    std::string message;
  } cases[] = {
      {empty, platform::IoFault::ReadOnly,
       "ไม่สามารถเขียนในโฟลเดอร์ " + empty + " ได้: " + empty + " อยู่บนสื่อที่ห้ามเขียน"},
      {empty + "/new/yard", platform::IoFault::ReadOnly,
       "ไม่สามารถเขียนในโฟลเดอร์ " + empty + "/new/yard ได้: " + empty + " อยู่บนสื่อที่ห้ามเขียน"},
      {empty + "/yard", platform::IoFault::NoSpace,
       "ไม่สามารถเขียนในโฟลเดอร์ " + empty + "/yard ได้: เนื้อที่ใน " + empty + " เต็ม"},
      {empty + "/yard", platform::IoFault::IoError,
       "ไม่สามารถเขียนในโฟลเดอร์ " + empty + "/yard ได้: เขียนลงสื่อของ " + empty + " ไม่สำเร็จ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Fails the first create under the empty folder with this case's fault. The message must name
    // the folder typed and, in the reason, the existing folder where creation was tried; for
    // empty/new/yard the reason names empty itself.
    platform::FailNth refuse(platform::IoOp::Create, 1, c.fault, empty + "/", true);
    platform::ScopedFaultHook hook(refuse);
    app::InstallationEntry entry = good();
    entry.folder = c.folder;
    const std::optional<app::EntryFault> fault = app::installationEntryFault(entry);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->field, EntryField::Folder);
    EXPECT_EQ(xbase::cp874ToUtf8(fault->message), c.message);
    // The hook must have fired, so the message comes from the forced fault and not from some other
    // check.
    EXPECT_TRUE(refuse.fired());
  }
  EXPECT_TRUE(fs::is_empty(empty));
}

// A system folder that takes no files says so without the system's English (the reason depends on
// who runs the test).
TEST_F(InstallationEntryTest, ASystemFolderIsToldInThai) {
  // Whether /proc refuses new files through the system or through permissions depends on who runs
  // the test, so either Thai reason is accepted.
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc here";
  app::InstallationEntry entry = good();
  entry.folder = "/proc/yard";
  const std::optional<app::EntryFault> fault = app::installationEntryFault(entry);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->field, EntryField::Folder);
  const std::string message = xbase::cp874ToUtf8(fault->message);
  const std::string told = "ไม่สามารถเขียนในโฟลเดอร์ /proc/yard ได้: ";
  // rfind at position 0 checks that the message begins with the folder part; the rest is taken as
  // the reason.
  ASSERT_EQ(message.rfind(told, 0), 0u) << message;
  const std::string reason = message.substr(told.size());
  EXPECT_TRUE(reason == "ระบบไม่ยอมให้สร้างแฟ้มใน /proc" || reason == "ไม่มีสิทธิ์สร้างแฟ้มใน /proc") << message;
}

TEST_F(InstallationEntryTest, TheRequestHasTheTextsTrimmed) {
  app::InstallationEntry entry = good();
  entry.folder = " " + entry.folder + "  ";
  entry.yardName = "  " + entry.yardName + " ";
  entry.code = "BOSS      ";
  entry.password = "PW    ";
  // Blanks around each text are trimmed, so "BOSS      " becomes BOSS and "PW    " becomes PW. The
  // repeat is not compared here: PW differs from the repeated S3CRET.
  const app::InstallationRequest request = app::installationRequest(entry);
  EXPECT_EQ(request.folder, dir.file("new/yard"));
  EXPECT_EQ(request.yardName, xbase::utf8ToCp874("ลานมันสำปะหลัง"));
  EXPECT_EQ(request.admin.code, "BOSS");
  EXPECT_EQ(request.admin.password, "PW");
}

}  // namespace
