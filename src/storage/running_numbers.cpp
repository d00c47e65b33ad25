/*
 * Reads and advances the nine per-kind ticket counters kept in the CONSEC table. Each public call
 * goes through withTable, which opens the table in a free work area, runs the given work, closes
 * the table and reselects the area that was current before. next reads one counter and can advance
 * it; counters reads all nine; changeCounters writes back only the ones the operator changed.
 */
#include "storage/running_numbers.h"

#include <cmath>
#include <cstdio>

#include "common/number_helpers.h"
#include "common/thai_text.h"
#include "xbase/number_text.h"

namespace storage {

bool RunningNumbers::withTable(const std::function<void(xbase::WorkArea&)>& work) {
  xbase::Workspace& ws = rt_.workspace();
  const int saved = ws.currentNumber();
  ws.select(ws.freeArea());
  xbase::WorkArea& area = ws.current();
  const xbase::Value* folder = rt_.vars().find("CDRV1");
  // If CDRV1 is missing or not text, the table is looked for relative to the current folder.
  std::string cdrv1 = folder && folder->type() == xbase::Value::Type::Text ? folder->asText() : ".\\";
  // Trailing blanks are trimmed before "consec" is appended; an all-blank value becomes empty.
  cdrv1.erase(cdrv1.find_last_not_of(' ') + 1);
  const bool opened = access_.NET_USE(cdrv1 + "consec", true, 10, "consec");
  if (opened) work(area);
  // Closes the area even when NET_USE failed, in case it left the table partly open.
  if (area.isOpen()) area.close();
  ws.select(saved);
  return opened;
}

std::optional<std::string> RunningNumbers::next(char mode, int n) {
  std::optional<std::string> result;
  withTable([&](xbase::WorkArea& area) {
    // A counter number of 0 or less asks for record 0.
    area.goTo(static_cast<uint32_t>(n > 0 ? n : 0));
    if (area.eof()) return;
    const int code = area.fieldIndex("CODE");
    // The value returned is the counter as stored before any advance, padded to six digits.
    result = common::zeroPadded(xbase::parseNumber(area.get(code).asText()), 6);
    if (mode == 'W' || mode == 'w') {
      area.put(code, xbase::Value::text(common::zeroPadded(xbase::parseNumber(*result) + 1, 6)));
      area.commit(xbase::Durability::Durable);
    }
  });
  // The message is shown both when the table cannot be opened and when record n is missing.
  if (!result) ui_.message(common::thai("แฟ้มเลขใบชั่งไม่สามารถเปิดได้"), common::thai("  ส่วนกำหนดเลขใบชั่ง"));
  return result;
}

std::optional<std::array<double, 9>> RunningNumbers::counters() {
  // Zero-initialised, so a record past the end of the table reads as 0.
  std::array<double, 9> numbers{};
  const bool opened = withTable([&](xbase::WorkArea& area) {
    for (uint32_t r = 1; r <= numbers.size(); ++r) {
      area.goTo(r);
      if (!area.eof()) numbers[r - 1] = xbase::parseNumber(area.get("CODE").asText());
    }
  });
  if (!opened) return std::nullopt;
  return numbers;
}

bool RunningNumbers::changeCounters(const std::array<double, 9>& before, const std::array<double, 9>& after) {
  if (before == after) return true;
  return withTable([&](xbase::WorkArea& area) {
    for (uint32_t r = 1; r <= after.size(); ++r) {
      if (after[r - 1] == before[r - 1]) continue;
      area.goTo(r);
      if (area.eof() || !access_.REC_LOCK(0)) continue;
      char text[16];
      // Rounded, then reduced modulo one million: 1234.6 gives "001235" and 1000000 gives
      // "000000".
      std::snprintf(text, sizeof text, "%06lld", std::llround(after[r - 1]) % 1000000);
      area.put("CODE", xbase::Value::text(text));
      access_.commitAll();
      // Releases the record lock taken above before the next counter is locked.
      rt_.workspace().unlockAll();
    }
  });
}

}  // namespace storage
