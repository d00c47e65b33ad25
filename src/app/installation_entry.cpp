/*
 * Checks what the operator typed at the first start and turns it into an InstallationRequest.
 * installationEntryFault checks the fields in screen order: folder, yard name, account, then the
 * repeated password. It stops at the first fault with a Thai message in code page 874. Paths in
 * these messages are converted from the host's UTF-8. The folder check creates a probe file, so a
 * folder that looks writable but sits on a read-only or full medium is caught before installing.
 */
#include "app/installation_entry.h"

#include <cerrno>
#include <filesystem>

#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "platform/host_path.h"

namespace app {

namespace fs = std::filesystem;
using common::thai;

namespace {

// Messages are code page 874 text, so host paths are converted before they are put into one.
std::string shown(const fs::path& path) { return xbase::utf8ToCp874(path.string()); }

// Why no file could be made in the folder, in the operator's words.
std::string creationRefusal(int error, const fs::path& folder) {
  // EDQUOT and ENOSPC share one message, and EACCES and EPERM another. Any other error code gets
  // the general refusal.
  switch (error) {
    case EACCES:
    case EPERM: return thai("ไม่มีสิทธิ์สร้างแฟ้มใน ") + shown(folder);
    case EROFS: return shown(folder) + thai(" อยู่บนสื่อที่ห้ามเขียน");
    case ENOSPC:
    case EDQUOT: return thai("เนื้อที่ใน ") + shown(folder) + thai(" เต็ม");
    case EIO: return thai("เขียนลงสื่อของ ") + shown(folder) + thai(" ไม่สำเร็จ");
    default: return thai("ระบบไม่ยอมให้สร้างแฟ้มใน ") + shown(folder);
  }
}

// Whether a file can be made in the folder, or in its nearest existing parent where the folder
// is still to be made: a probe file is made there and removed again. A folder's permission bits
// would not tell a write-protected medium, nor what the superuser may do.
std::optional<std::string> creationProblem(const fs::path& folder) {
  std::error_code ec;
  fs::path existing = folder;
  while (!fs::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
  // A file standing where a folder is needed fails here, before any probe is made.
  if (!fs::is_directory(existing, ec)) return thai("ไม่สามารถสร้างโฟลเดอร์ ") + shown(folder) + thai(" ได้: ") + shown(existing) + thai(" ไม่ใช่โฟลเดอร์");
  // The probe name is taken beside the configuration's name, so it is made in the very folder that
  // would receive it.
  const std::string probe = platform::temporaryNameBeside((existing / "kesto.ini").string());
  platform::File file;
  if (!file.create(probe))
    return thai("ไม่สามารถเขียนในโฟลเดอร์ ") + shown(folder) + thai(" ได้: ") + creationRefusal(file.errorCode(), existing);
  file.close();
  int error = 0;
  platform::removeFile(probe, error);
  return std::nullopt;
}

std::optional<EntryFault> folderFault(const std::string& typed) {
  // Blanks around the path are dropped before every check, as installationRequest drops them.
  const std::string text = common::trimmed(typed);
  if (text.empty()) return EntryFault{EntryField::Folder, thai("กรุณาระบุโฟลเดอร์ของระบบงาน")};
  const fs::path folder(text);
  // A relative path is refused, since it would depend on the program's working folder.
  if (!folder.is_absolute())
    return EntryFault{EntryField::Folder, thai("กรุณาระบุโฟลเดอร์ของระบบงานแบบเต็ม เริ่มด้วย /")};
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    return EntryFault{EntryField::Folder, shown(folder) + thai(" ไม่ใช่โฟลเดอร์")};
  // Checked before the probe, so an existing installation is reported as such, not as a write
  // problem.
  if (const std::string mark = existingInstallationMark(text); !mark.empty())
    return EntryFault{EntryField::Folder, thai("โฟลเดอร์ ") + shown(folder) + thai(" มีระบบงานอยู่แล้ว (") + shown(mark) +
                                              thai(") กรุณาเลือกโฟลเดอร์อื่น หรือเปิดแฟ้มกำหนดค่าของระบบงานนั้น")};
  if (std::optional<std::string> problem = creationProblem(folder)) return EntryFault{EntryField::Folder, *problem};
  return std::nullopt;
}

std::optional<EntryFault> accountEntryFault(const Account& account) {
  switch (accountFault(account)) {
    case AccountFault::None: return std::nullopt;
    case AccountFault::CodeMissing: return EntryFault{EntryField::Code, thai("กรุณาระบุรหัสผู้ดูแลระบบ")};
    case AccountFault::CodeTooLong: return EntryFault{EntryField::Code, thai("รหัสผู้ดูแลระบบยาวได้ไม่เกิน 10 ตัวอักษร")};
    case AccountFault::CodeCharacters:
      return EntryFault{EntryField::Code, thai("รหัสผู้ดูแลระบบใช้ได้เฉพาะตัวอักษรภาษาอังกฤษและตัวเลข")};
    case AccountFault::PasswordMissing: return EntryFault{EntryField::Password, thai("กรุณาระบุรหัสผ่าน")};
    case AccountFault::PasswordTooLong: return EntryFault{EntryField::Password, thai("รหัสผ่านยาวได้ไม่เกิน 6 ตัวอักษร")};
  }
  return std::nullopt;
}

}  // namespace

InstallationRequest installationRequest(const InstallationEntry& entry) {
  // The password is trimmed on the right only, so leading blanks belong to it: " ab " becomes "
  // ab".
  return {common::trimmed(entry.folder), {common::trimmed(entry.code), common::trimmedRight(entry.password)},
          common::trimmed(entry.yardName)};
}

std::optional<EntryFault> installationEntryFault(const InstallationEntry& entry) {
  if (std::optional<EntryFault> fault = folderFault(entry.folder)) return fault;
  const InstallationRequest request = installationRequest(entry);
  // The folder check comes first, and the yard name is checked before the account.
  if (request.yardName.empty()) return EntryFault{EntryField::YardName, thai("กรุณาระบุชื่อกิจการ")};
  if (std::optional<EntryFault> fault = accountEntryFault(request.admin)) return fault;
  // Passwords are told apart without regard to case, as the login does.
  if (platform::asciiUpper(common::trimmedRight(entry.repeated)) != platform::asciiUpper(request.admin.password))
    return EntryFault{EntryField::Repeated, thai("รหัสผ่านทั้งสองครั้งไม่ตรงกัน กรุณาพิมพ์ใหม่")};
  return std::nullopt;
}

}  // namespace app
