/*
 * Implements the closing lock's two one-byte range locks and the text record kept in the same
 * file. A closing takes the run range C exclusively and then the bookings range B. A booking waits
 * on C shared, lets it go, and then holds B shared. The text holds the closing's head line and its
 * term lines, optionally followed by a backup line. read and readBackup each pick out their own
 * part, and write and writeBackup rewrite the whole file through writeText. holder() supplies the
 * text passed to every wait callback.
 */
#include "storage/closing_lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/thai_text.h"
#include "xbase/value_text.h"

namespace storage {

namespace {

// Far past any text the file holds.
constexpr uint64_t kRunRange = 1u << 20;
// B is the byte right after C; each lock covers a single byte, so the two never block each other.
constexpr uint64_t kBookingsRange = kRunRange + 1;

}  // namespace

// A slash is added only when missing; an empty folder leaves the bare file name.
ClosingLock::ClosingLock(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  path_ = folder + "closing.lck";
}

// A booking hold is dropped before any closing locks; both calls do nothing when nothing is held.
ClosingLock::~ClosingLock() {
  releaseBooking();
  releaseAll();
}

bool ClosingLock::openFile() {
  // Stations that meet the file missing at once all make it; none cuts what another wrote.
  return file_.isOpen() || file_.openOrCreate(path_);
}

// Polls: after each failed try, wait is asked with the current holder text, which re-reads the
// file every time. Without a wait, the first failure returns false.
bool ClosingLock::waitFor(uint64_t offset, platform::File::LockKind kind, const ClosingWait& wait) {
  while (!file_.tryLockRange(offset, 1, kind)) {
    if (!wait || !wait(holder())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A second call while C is held returns true without locking again; runHeld_ becomes true only
// when the lock was obtained.
bool ClosingLock::acquireRun(const ClosingWait& wait) {
  if (runHeld_) return true;
  if (!openFile()) return false;
  runHeld_ = waitFor(kRunRange, platform::File::LockKind::Exclusive, wait);
  return runHeld_;
}

// B is taken only under C, so the order C then B always holds; without C this fails at once, with
// no wait.
bool ClosingLock::acquireBookings(const ClosingWait& wait) {
  if (bookingsHeld_) return true;
  if (!runHeld_) return false;
  bookingsHeld_ = waitFor(kBookingsRange, platform::File::LockKind::Exclusive, wait);
  return bookingsHeld_;
}

void ClosingLock::releaseAll() {
  if (!file_.isOpen()) return;
  if (bookingsHeld_) file_.unlockRange(kBookingsRange, 1);
  if (runHeld_) file_.unlockRange(kRunRange, 1);
  bookingsHeld_ = runHeld_ = false;
}

// unavailable_ is set anew on every call that does not already hold the booking, so it describes
// the latest attempt.
bool ClosingLock::holdBooking(const ClosingWait& wait) {
  if (bookingHeld_) return true;
  // Without the file a booking would not keep a closing of another station out: none is made.
  unavailable_ = !openFile();
  if (unavailable_) return false;
  while (true) {
    // A closing under way (C held) keeps every booking out, even before it takes B.
    if (!waitFor(kRunRange, platform::File::LockKind::Shared, wait)) return false;
    // C is dropped at once; keeping it shared would keep a closing from starting its run for the
    // whole booking, instead of only from its day-record changes.
    file_.unlockRange(kRunRange, 1);
    // This try does not wait. If a closing took C and then B since the shared C was released, it
    // fails and the loop waits on C again.
    if (file_.tryLockRange(kBookingsRange, 1, platform::File::LockKind::Shared)) break;
  }
  bookingHeld_ = true;
  return true;
}

// The flag is cleared even when the file is not open, so a later holdBooking starts over.
void ClosingLock::releaseBooking() {
  if (bookingHeld_ && file_.isOpen()) file_.unlockRange(kBookingsRange, 1);
  bookingHeld_ = false;
}

namespace {

// What a record may hold: far more than a run writes (its first line and a line a setting).
constexpr size_t kLongestRecord = 8192;

// Splits at each '\n'; a final newline adds no empty line, and empty text gives no lines. read()
// detects a cut-short last line by checking text.back().
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from));  // the last line lacks its end: cut short
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// The next word of line from pos (words are parted by blanks); empty at the end. pos is left on
// the blank after it.
std::string word(const std::string& line, size_t& pos) {
  // With "ab  cd": the first call gives "ab" and pos 2, the second skips both blanks and gives
  // "cd" with pos 6, the third gives "" with pos 6. npos is clamped to the line's size.
  pos = std::min(line.find_first_not_of(' ', pos), line.size());
  const size_t end = std::min(line.find(' ', pos), line.size());
  std::string w = line.substr(pos, end - pos);
  pos = end;
  return w;
}

// A date as dtos writes it, exactly.
xbase::JulianDay dateOf(const std::string& text) {
  const xbase::JulianDay day = xbase::julianFromDtos(text);
  return text.size() == 8 && day != xbase::kEmptyDate && xbase::dtos(day) == text ? day : xbase::kEmptyDate;
}

// Rejects control bytes and DEL; the unsigned cast lets bytes from 0x80 up (Thai text) pass.
bool printable(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return false;
  return true;
}

// The line that names a backup holding the lock.
constexpr const char* kBackupTag = "backup ";
// Matches only a backup line at the very start of the text; elsewhere the callers search for
// "\nbackup ".
bool isBackupLine(const std::string& text) { return text.starts_with(kBackupTag); }

}  // namespace

// The size is checked before allocating, and the text is trimmed to the bytes actually read. A
// file that cannot be opened returns false with why empty; writeBackup relies on that to tell it
// from a fault.
bool ClosingLock::readText(std::string& text, std::string& why) {
  why.clear();
  text.clear();
  if (!openFile()) return false;
  try {
    const uint64_t size = file_.size();
    if (size > kLongestRecord) {
      why = common::thai("ยาวเกินกว่าบันทึกการคำนวณ (") + std::to_string(size) + common::thai(" ไบต์)");
      return false;
    }
    text.resize(static_cast<size_t>(size));
    text.resize(file_.readAt(0, text.data(), text.size()));
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return true;
}

// Writing from offset 0 and then truncating to the new length leaves no tail of a longer old text;
// the sync comes before true is returned.
bool ClosingLock::writeText(const std::string& text) {
  if (!openFile()) return false;
  try {
    file_.writeAt(0, text.data(), text.size());
    file_.truncate(text.size());
    file_.sync();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::optional<ClosingRecord> ClosingLock::read(std::string* fault) {
  std::string ignored;
  std::string& why = fault ? *fault : ignored;
  std::string text;
  if (!readText(text, why)) return std::nullopt;
  // The backup's line is no part of the closing's record.
  if (isBackupLine(text)) text.clear();
  // The newline before the backup line is kept, so the record still passes the end check below.
  if (const size_t at = text.find(std::string("\n") + kBackupTag); at != std::string::npos) text.resize(at + 1);
  if (text.empty()) return std::nullopt;
  const std::vector<std::string> lines = linesOf(text);
  auto damaged = [&](size_t line) {
    why = common::thai("บรรทัดที่ ") + std::to_string(line + 1) + common::thai(" ไม่ถูกต้อง");
    return std::nullopt;
  };
  // A last line without its newline was cut short and is reported as damaged, using that line's
  // number.
  if (lines.empty() || text.back() != '\n') return damaged(lines.empty() ? 0 : lines.size() - 1);
  const std::string& head = lines[0];
  if (!printable(head)) return damaged(0);
  ClosingRecord r;
  size_t pos = 0;
  r.state = word(head, pos);
  // Head line layout: state, first date, last date, day-record count, user, host, then start as
  // the rest of the line, blanks included.
  const std::string first = word(head, pos), last = word(head, pos), count = word(head, pos);
  r.user = word(head, pos);
  r.host = word(head, pos);
  r.start = head.substr(std::min(head.find_first_not_of(' ', pos), head.size()));
  r.first = dateOf(first);
  r.last = dateOf(last);
  // At most 9 digits, so stoul's result, up to 999999999, fits uint32_t.
  const bool counted = !count.empty() && count.size() <= 9 &&
                       count.find_first_not_of("0123456789") == std::string::npos;
  if ((r.state != "running" && r.state != "completed") || r.first == xbase::kEmptyDate ||
      r.last == xbase::kEmptyDate || r.last < r.first || !counted || r.user.empty() || r.host.empty() ||
      r.start.empty())
    return damaged(0);
  r.statusRecords = static_cast<uint32_t>(std::stoul(count));
  for (size_t i = 1; i < lines.size(); ++i) {
    pos = 0;
    const std::string tag = word(lines[i], pos), name = word(lines[i], pos);
    if (tag != "term" || name.empty() || !printable(lines[i])) return damaged(i);
    // The value is everything after the single blank that follows the name, inner blanks included;
    // a name with nothing after it gets an empty value.
    r.terms.emplace_back(name, pos < lines[i].size() ? lines[i].substr(pos + 1) : std::string());
  }
  return r;
}

// An empty user or host is written as "-", so the word positions stay fixed for read(). Replacing
// the whole text drops any backup line.
bool ClosingLock::write(const ClosingRecord& r) {
  std::string text = r.state + " " + xbase::dtos(r.first) + " " + xbase::dtos(r.last) + " " +
                     std::to_string(r.statusRecords) + " " + (r.user.empty() ? "-" : r.user) + " " +
                     (r.host.empty() ? "-" : r.host) + " " + r.start + "\n";
  for (const auto& [name, value] : r.terms) text += "term " + name + " " + value + "\n";
  return writeText(text);
}

std::optional<BackupHolder> ClosingLock::readBackup() {
  std::string text, why;
  if (!readText(text, why)) return std::nullopt;
  // The backup line is either the first line or follows a newline.
  size_t at = isBackupLine(text) ? 0 : text.find(std::string("\n") + kBackupTag);
  if (at == std::string::npos) return std::nullopt;
  // Steps past the newline to the line's first character.
  if (at) ++at;
  const size_t end = text.find('\n', at);
  if (end == std::string::npos) return std::nullopt;  // cut short
  const std::string line = text.substr(at, end - at);
  if (!printable(line)) return std::nullopt;
  // Words are read from just after the "backup " tag.
  size_t pos = std::string(kBackupTag).size();
  BackupHolder b;
  b.user = word(line, pos);
  b.host = word(line, pos);
  b.start = line.substr(std::min(line.find_first_not_of(' ', pos), line.size()));
  if (b.user.empty() || b.host.empty() || b.start.empty()) return std::nullopt;
  return b;
}

bool ClosingLock::writeBackup(const std::optional<BackupHolder>& holder) {
  std::string text, why;
  // Only a read fault stops here. When the file cannot be opened, why stays empty and writeText
  // tries openFile again.
  if (!readText(text, why) && !why.empty()) return false;
  // The closing's record as it stands (a damaged one too: it stays for the closing to judge).
  if (isBackupLine(text)) text.clear();
  if (const size_t at = text.find(std::string("\n") + kBackupTag); at != std::string::npos) text.resize(at + 1);
  // With no holder, the backup line is only dropped, leaving the closing's record.
  if (holder)
    text += kBackupTag + (holder->user.empty() ? "-" : holder->user) + " " + (holder->host.empty() ? "-" : holder->host) +
            " " + holder->start + "\n";
  return writeText(text);
}

std::string ClosingLock::describe(const BackupHolder& b) {
  return common::thai("สำรองข้อมูลโดย ") + b.user + "@" + b.host + " (" + b.start + ")";
}

// The backup is named first; the closing's record left in the file then belongs to an earlier run.
std::string ClosingLock::holder() {
  if (const std::optional<BackupHolder> b = readBackup()) return describe(*b);
  const std::optional<ClosingRecord> r = read();
  return r ? describe(*r) : std::string();
}

std::string ClosingLock::describe(const ClosingRecord& r) {
  return r.user + "@" + r.host + " " + xbase::dateToText(r.first) + "-" + xbase::dateToText(r.last) + " (" + r.start +
         ")";
}

void tellUnavailable(common::OperatorInterface& ui, const std::string& path) {
  ui.message(common::thai("เปิดแฟ้มควบคุมการคำนวณ ") + path + common::thai(" ไม่ได้ จึงยังบันทึกข้อมูลไม่ได้"),
             common::thai("  ส่วนการเปิดแฟ้ม"));
}

}  // namespace storage
