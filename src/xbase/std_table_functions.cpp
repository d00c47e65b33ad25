/*
 * Registers the functions that report on the current work area (end and start of file, found,
 * deleted, record number and count), VALTYPE, EMPTY and the call form of IIF, plus
 * registerStandardFunctions, which registers every group in turn. The work area functions read the
 * workspace's current area at call time; when it has no table open they answer as for an empty
 * area: EOF and BOF true, FOUND and DELETED false, RECNO and RECCOUNT 0.
 */
#include "xbase/function_args.h"
#include "xbase/std_functions.h"

namespace xbase {

void registerTableAndTypeFunctions(Runtime& rt) {
  // Status of the current work area; with no table open, the values of an empty area.
  auto area = [](FunctionArgs& a) -> WorkArea* {
    WorkArea& w = a.rt().workspace().current();
    return w.isOpen() ? &w : nullptr;
  };
  defineFunction(rt, "EOF", [area](FunctionArgs& a) { WorkArea* w = area(a); return Value::logical(!w || w->eof()); });
  defineFunction(rt, "BOF", [area](FunctionArgs& a) { WorkArea* w = area(a); return Value::logical(!w || w->bof()); });
  defineFunction(rt, "FOUND", [area](FunctionArgs& a) { WorkArea* w = area(a); return Value::logical(w && w->found()); });
  defineFunction(rt, "DELETED", [area](FunctionArgs& a) { WorkArea* w = area(a); return Value::logical(w && w->deleted()); });
  defineFunction(rt, "RECNO", [area](FunctionArgs& a) {
    WorkArea* w = area(a);
    return Value::number(w ? w->recNo() : 0, -1, 0);
  });
  auto count = [area](FunctionArgs& a) {
    WorkArea* w = area(a);
    return Value::number(w ? w->recCount() : 0, -1, 0);
  };
  // RECCOUNT and LASTREC share one function and give the same count.
  defineFunction(rt, "RECCOUNT", count);
  defineFunction(rt, "LASTREC", count);
  defineFunction(rt, "VALTYPE", [](FunctionArgs& a) { return Value::text(std::string(1, a.at(0).typeLetter())); });
  defineFunction(rt, "EMPTY", [](FunctionArgs& a) {
    const Value& v = a.at(0);
    switch (v.type()) {
      case Value::Type::Nil: return Value::logical(true);
      case Value::Type::Logical: return Value::logical(!v.asLogical());
      case Value::Type::Number: return Value::logical(v.asNumber() == 0);
      case Value::Type::Date: return Value::logical(v.asDate() == kEmptyDate);
      case Value::Type::Array: return Value::logical(v.asArray().empty());
      // Text is empty when it holds only spaces, tabs, carriage returns and line feeds, so a
      // zero-length text is empty too.
      case Value::Type::Text:
        return Value::logical(v.asText().find_first_not_of(" \t\r\n") == std::string::npos);
    }
    // A type not listed above counts as empty.
    return Value::logical(true);
  });
  // IIF() with other than three arguments (three are compiled to a lazy choice).
  auto iif = [](FunctionArgs& a) -> Value {
    // At least two arguments are required.
    if (a.count() < 2) a.fail();
    return a.logical(0) ? a.at(1) : a.at(2);
  };
  defineFunction(rt, "IIF", iif);
  defineFunction(rt, "IF", iif);
}

void registerStandardFunctions(Runtime& rt) {
  // Each group registers through registerFunction, so a later group would replace an earlier
  // function of the same name.
  registerTextFunctions(rt);
  registerNumberFunctions(rt);
  registerDateFunctions(rt);
  registerTableAndTypeFunctions(rt);
}

}  // namespace xbase
