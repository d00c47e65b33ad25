/*
 * Writes one audit entry for a changed field of a saved transaction. AUDITADD filters by kind,
 * evaluates both expressions, turns them into text and compares them. It then selects the AUDIT
 * work area for the append and selects the caller's work area again afterwards. auditSwitchOn
 * reads the switch from the CAUDITR global.
 */
#include "storage/audit_trail.h"

#include <cstdio>

#include "common/globals.h"
#include "common/trim.h"
#include "xbase/value_text.h"

namespace storage {

using xbase::Value;

namespace {

// Logical values become .T. or .F.; any other unlisted type gives empty text, so two such values
// compare equal and nothing is logged.
std::string asText(const Value& v) {
  switch (v.type()) {
    case Value::Type::Text: return v.asText();
    case Value::Type::Number: return xbase::numberToText(v);
    case Value::Type::Date: return xbase::dateToText(v.asDate());
    case Value::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    default: return {};
  }
}

}  // namespace

bool auditSwitchOn(xbase::Runtime& rt) {
  const std::string v = common::globalText(rt, "CAUDITR");
  return !v.empty() && (v[0] == 'Y' || v[0] == 'y');
}

void AUDITADD(xbase::Runtime& rt, TableAccess& access, const std::string& key, const std::string& oldValue,
              const std::string& newValue, const std::string& description, const std::string& kinds) {
  // The first character of key is the kind digit; for example, key 3-000123 is logged only when
  // kinds contains 3.
  if (key.empty() || kinds.find(key[0]) == std::string::npos) return;
  const std::string before = asText(rt.evaluate(oldValue));
  const std::string after = asText(rt.evaluate(newValue));
  // Whole-text equality (a stored field is padded with blanks, a screen value need not be): a
  // value that only begins with the other one ("ADMIN2" and "ADMIN") is a change.
  if (common::trimmedRight(before) == common::trimmedRight(after)) return;
  xbase::Workspace& ws = rt.workspace();
  xbase::WorkArea* audit = ws.find("AUDIT");
  // Without an open audit table nothing is written, and the caller's selection is left as it was.
  if (!audit || !audit->isOpen()) return;
  const int caller = ws.current().number();
  ws.select(audit->number());
  if (access.ADD_REC(0)) {
    const platform::LocalTime now = rt.clock().now();
    char time[16];
    // hh:mm:ss fills the eight-character TIME field of AUDIT exactly.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    const Value* user = rt.vars().find("CUSER");
    auto put = [audit](const char* field, const std::string& text) {
      const int i = audit->fieldIndex(field);
      if (i < 0) return;
      // Each text is cut to the field's length, and a field missing from the table is skipped.
      audit->put(i, Value::text(text.substr(0, audit->table().fields()[static_cast<size_t>(i)].len)));
    };
    audit->put("DATE", Value::date(xbase::julianFromYmd(now.year, now.month, now.day)));
    put("TIME", time);
    put("TICKET", key);
    put("STAFF", user && user->type() == Value::Type::Text ? user->asText() : std::string());
    put("DESCRIP", description);
    put("OLDDATA", before);
    put("NEWDATA", after);
    access.commitAll();
    audit->unlock();  // a lock the caller holds elsewhere stays
  }
  ws.select(caller);
}

}  // namespace storage
