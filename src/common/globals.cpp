/*
 * Looks globals up among the runtime's variables and converts them by type. A global that is
 * missing or of the wrong type gives the fallback.
 */
#include "common/globals.h"

#include "xbase/number_text.h"

namespace common {

using xbase::Value;

std::string globalText(xbase::Runtime& rt, const std::string& name, const std::string& otherwise) {
  const Value* v = rt.vars().find(name);
  return v && v->type() == Value::Type::Text ? v->asText() : otherwise;
}

double globalNumber(xbase::Runtime& rt, const std::string& name, double otherwise) {
  const Value* v = rt.vars().find(name);
  if (!v) return otherwise;
  if (v->type() == Value::Type::Number) return v->asNumber();
  // A text global is parsed, so "15" gives 15. A date or logical global gives otherwise.
  if (v->type() == Value::Type::Text) return xbase::parseNumber(v->asText());
  return otherwise;
}

xbase::JulianDay globalDate(xbase::Runtime& rt, const std::string& name) {
  const Value* v = rt.vars().find(name);
  return v && v->type() == Value::Type::Date ? v->asDate() : xbase::kEmptyDate;
}

Value globalValue(xbase::Runtime& rt, const std::string& name) {
  const Value* v = rt.vars().find(name);
  // The variable's value is copied out, and a default Value is returned when there is none.
  return v ? *v : Value();
}

bool globalYes(xbase::Runtime& rt, const std::string& name) {
  const std::string v = globalText(rt, name);
  // Only the first character counts, so "Yes" is on too.
  return !v.empty() && v[0] == 'Y';
}

}  // namespace common
