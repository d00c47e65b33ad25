#include "storage/running_numbers.h"

#include "common/number_helpers.h"
#include "common/thai_text.h"
#include "xbase/number_text.h"

namespace storage {

std::optional<std::string> RunningNumbers::next(char mode, int n) {
  xbase::Workspace& ws = rt_.workspace();
  const int saved = ws.currentNumber();
  ws.select(ws.freeArea());
  xbase::WorkArea& area = ws.current();
  const xbase::Value* folder = rt_.vars().find("CDRV1");
  std::string cdrv1 = folder && folder->type() == xbase::Value::Type::Text ? folder->asText() : ".\\";
  auto fail = [&]() -> std::optional<std::string> {
    if (area.isOpen()) area.close();
    ui_.message(common::thai("แฟ้มเลขใบชั่งไม่สามารถเปิดได้"), common::thai("  ส่วนกำหนดเลขใบชั่ง"));
    ws.select(saved);
    return std::nullopt;
  };
  if (!access_.NET_USE(cdrv1 + "consec", true, 10, "consec")) return fail();
  area.goTo(static_cast<uint32_t>(n > 0 ? n : 0));
  if (area.eof()) return fail();
  const int code = area.fieldIndex("CODE");
  const std::string result = common::zeroPadded(xbase::parseNumber(area.get(code).asText()), 6);
  if (mode == 'W' || mode == 'w') {
    area.put(code, xbase::Value::text(common::zeroPadded(xbase::parseNumber(result) + 1, 6)));
    area.commit(xbase::Durability::Durable);
  }
  area.close();
  ws.select(saved);
  return result;
}

std::string RunningNumbers::CONSEC(const std::string& mode, int n) {
  return next(mode.empty() ? 'R' : mode[0], n).value_or("000000");
}

}  // namespace storage
