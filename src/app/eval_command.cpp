/*
 * Turns the words after eval into an EvalRequest, then evaluates each expression in a headless
 * program, optionally with one table open in work area 1 and positioned on a record.
 * parseEvalArguments takes --table, --alias, --config and --recno, each with a value, and treats
 * every other word as an expression. evalExpressions works from that request and converts text
 * from UTF-8 to code page 874 going in and back coming out.
 */
#include "app/eval_command.h"

#include "app/headless_program.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"

namespace app {

bool parseEvalArguments(const std::vector<std::string>& args, EvalRequest& request, std::ostream& err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value by advancing i, so the loop does not read it
    // again; at the end of the list it reports the option and yields null.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        err << "eval: " << what << " needs a value\n";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--table") {
      const std::string* v = value("--table");
      if (!v) return false;
      request.table = *v;
    } else if (a == "--alias") {
      const std::string* v = value("--alias");
      if (!v) return false;
      request.alias = *v;
    } else if (a == "--config") {
      const std::string* v = value("--config");
      if (!v) return false;
      request.config = *v;
    } else if (a == "--recno") {
      const std::string* v = value("--recno");
      if (!v) return false;
      char* end = nullptr;
      request.recno = std::strtol(v->c_str(), &end, 10);
      // Trailing characters, as in "5x", are refused, and so is anything below 1; an empty value
      // parses as 0 and is refused too.
      if (!end || *end || request.recno < 1) {
        err << "eval: --recno takes a record number from 1\n";
        return false;
      }
    } else {
      // Any word that is not one of the four options is an expression, kept in the order given.
      request.expressions.push_back(a);
    }
  }
  if (request.expressions.empty()) {
    err << "eval: no expression given\n";
    return false;
  }
  return true;
}

int evalExpressions(const EvalRequest& request, std::ostream& out, std::ostream& err) {
  HeadlessProgram program(err);
  if (!request.config.empty()) {
    if (!program.load(request.config, "eval")) return 1;
  } else {
    program.openWithoutConfiguration();
  }
  xbase::Workspace& ws = program.station.ws;
  xbase::Runtime& rt = program.station.rt;
  try {
    if (!request.table.empty()) {
      xbase::WorkArea& area = ws.area(1);
      // Only a Refused result stops the command; the table is opened shared, so other programs may
      // keep it open as well.
      if (area.use(request.table, xbase::OpenMode::Shared, request.alias) == xbase::OpenResult::Refused) {
        err << "eval: " << request.table << " is held exclusively by another program\n";
        return 1;
      }
      // With recno 0 the record pointer stays where use left it.
      if (request.recno) area.goTo(static_cast<uint32_t>(request.recno));
    }
    for (const std::string& text : request.expressions) {
      xbase::Value v = rt.evaluate(xbase::utf8ToCp874(text));
      out << v.typeLetter() << ' ' << xbase::cp874ToUtf8(xbase::displayText(v)) << '\n';
    }
    return 0;
  } catch (const xbase::Error& e) {
    err << "eval: " << xbase::cp874ToUtf8(e.what()) << '\n';
  } catch (const std::exception& e) {
    err << "eval: " << e.what() << '\n';
  }
  return 1;
}

}  // namespace app
