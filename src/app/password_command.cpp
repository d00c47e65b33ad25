#include "app/password_command.h"

#include "app/installation.h"
#include "platform/clock.h"
#include "app/headless_program.h"
#include "platform/file.h"
#include "shell/config.h"
#include "storage/catalogue.h"
#include "storage/field_widening.h"
#include "users/login.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"

namespace app {

int setEmployeePassword(const std::string& configPath, const std::string& codeTyped, const std::string& password,
                        std::ostream& out, std::ostream& err) {
  const std::string code = platform::asciiUpper(codeTyped);
  if (std::string problem = accountProblem({code, password}); !problem.empty()) {
    err << "password: " << problem << "; nothing was changed\n";
    return 1;
  }
  if (!platform::isFile(configPath)) {
    err << "password: no configuration file " << configPath << "\n";
    return 1;
  }
  platform::SystemClock clock;
  xbase::Workspace ws;
  xbase::Runtime rt(ws, clock);
  shell::Configuration cfg(rt, clock);
  std::string problem;
  if (!configFileThere(configPath, "password", err)) return 1;
  if (!cfg.load(configPath, problem)) {
    err << "password: " << problem << "\n";
    return 1;
  }
  const std::string table = platform::resolveNoCase(cfg.hostFolder("CDRV1") + "employee.dbf");
  if (!platform::isFile(table)) {
    err << "password: no employee table " << table << "\n";
    return 1;
  }
  try {
    xbase::WorkArea& area = ws.area(1);
    // The employee is looked for first, read-only, so that a refusal changes nothing.
    uint32_t found = 0;
    {
      xbase::DbfTable look;
      if (look.open(table, xbase::OpenMode::Shared, true) == xbase::OpenResult::Refused) {
        err << "password: " << table << " is held exclusively by another program; try again later\n";
        return 1;
      }
      const int codeField = look.fieldIndex("CODE");
      if (codeField < 0 || look.fieldIndex("PASS_W") < 0) {
        err << "password: " << table << " has no CODE or PASS_W field\n";
        return 1;
      }
      for (uint32_t r = 1; r <= look.recCount() && !found; ++r) {
        look.goTo(r);
        std::string stored = look.get(codeField).asText();
        stored.erase(stored.find_last_not_of(' ') + 1);
        if (!look.deleted() && stored == code) found = r;
      }
    }
    if (!found) {
      err << "password: no employee " << code << " in " << table << "; nothing was changed\n";
      return 1;
    }
    // Widening keeps record numbers.
    if (storage::widenCharacterField(table, "PASS_W", storage::kPasswordFieldWidth))
      out << table << ": PASS_W widened to " << storage::kPasswordFieldWidth
          << " (employees with a password of the old form need a new one)\n";
    if (area.use(table, xbase::OpenMode::Shared) == xbase::OpenResult::Refused) {
      err << "password: " << table << " is held exclusively by another program; try again later\n";
      return 1;
    }
    area.goTo(found);
    // Waits for a station that is changing the same employee.
    while (!area.lockRecord()) clock.sleepMs(20);
    users::setPassword(area, password);
    area.commit(xbase::Durability::Durable);
    area.unlock();
    area.close();
    out << "password of " << code << " set\n";
    return 0;
  } catch (const std::exception& e) {
    err << "password: " << xbase::cp874ToUtf8(e.what()) << "\n";
    return 1;
  }
}

}  // namespace app
