/*
 * Carries out the SACTION browse commands on the runtime's current work area, then gives the
 * browse the focus back. The search moves the record pointer itself and refreshes the browse
 * whether or not it finds a match.
 */
#include "ui/list_search.h"
#include "platform/host_path.h"

#include <QTableView>

#include "common/thai_text.h"

namespace ui {

namespace {

std::string trimmed(std::string s) {
  // Trailing spaces go first, so an all-space text becomes empty. The min keeps the second erase
  // within an empty string.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return s;
}

}  // namespace

bool SACTION(xbase::Runtime& rt, common::OperatorInterface& ui, Browse& browse, int action, const std::string& text,
             const std::string& expression) {
  if (action == 1) browse.goTop();
  else if (action == 2) browse.goBottom();
  else if (action == 3) {
    xbase::WorkArea& area = rt.workspace().current();
    // An empty search text is contained in every value, so it matches the first record after the
    // start.
    const std::string wanted = platform::asciiUpper(trimmed(text));
    const uint32_t start = area.recNo();
    // When the search began at end of file, a failed search returns with goTo(0) rather than the
    // saved record number.
    const bool startAtEnd = area.eof();
    bool found = false;
    // The highlighted record itself is never examined.
    area.skip(1);
    while (!area.eof()) {
      const xbase::Value v = rt.evaluate(expression);
      // A non-text value counts as empty and matches only an empty search text.
      const std::string value = v.type() == xbase::Value::Type::Text ? v.asText() : std::string();
      if (platform::asciiUpper(value).find(wanted) != std::string::npos) {
        found = true;
        break;
      }
      area.skip(1);
    }
    if (!found) {
      area.goTo(startAtEnd ? 0 : start);
      ui.message(common::thai("ไม่พบข้อความที่ระบุ"), common::thai("  ส่วนค้นหาข้อมูล"));
    }
    browse.refresh();
  }
  // Any other action number only moves the focus back to the browse.
  browse.widget()->setFocus();
  return true;
}

}  // namespace ui
