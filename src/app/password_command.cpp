/*
 * Sets the password of one employee or merchant from the tool without a window. Each public
 * function checks and upper-cases what was typed. storePasswordHash then loads the installation
 * and finds the record read-only, widens the field if needed and stores the hash under a record
 * lock. The hash is a callable, run only once the record is locked, and every refusal before the
 * write leaves the table unchanged.
 */
#include "app/password_command.h"

#include <functional>

#include "app/installation.h"
#include "app/headless_program.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/field_widening.h"
#include "users/passwords.h"
#include "xbase/codepage.h"

namespace app {

namespace {

// Where a password is kept: the table in CDRV1, its field, and what a record of it is called.
struct PasswordPlace {
  const char* table;
  const char* field;
  const char* holder;
};

// Stores hash in place's field of the record of code (upper case), widening the field first.
int storePasswordHash(const std::string& configPath, const PasswordPlace& place, const std::string& code,
                      const std::function<std::string()>& hash, std::ostream& out, std::ostream& err) {
  HeadlessProgram program(err);
  if (!program.load(configPath, "password")) return 1;
  xbase::Workspace& ws = program.station.ws;
  // The file name is matched in any letter case inside the tables folder named by CDRV1.
  const std::string table = platform::resolveNoCase(program.station.config.hostFolder("CDRV1") + place.table);
  if (!platform::isFile(table)) {
    err << "password: no " << place.holder << " table " << table << "\n";
    return 1;
  }
  try {
    xbase::WorkArea& area = ws.area(1);
    // The record is looked for first, read-only, so that a refusal changes nothing.
    uint32_t found = 0;
    {
      xbase::DbfTable look;
      if (look.open(table, xbase::OpenMode::Shared, true) == xbase::OpenResult::Refused) {
        err << "password: " << table << " is held exclusively by another program; try again later\n";
        return 1;
      }
      const int codeField = look.fieldIndex("CODE");
      if (codeField < 0 || look.fieldIndex(place.field) < 0) {
        err << "password: " << table << " has no CODE or " << place.field << " field\n";
        return 1;
      }
      // Record numbers start at 1. The first record that is not deleted and matches wins, and
      // later duplicates are ignored.
      for (uint32_t r = 1; r <= look.recCount() && !found; ++r) {
        look.goTo(r);
        std::string stored = look.get(codeField).asText();
        // Trailing blanks of the fixed-width field are cut. A code of all blanks becomes empty,
        // because npos plus one is zero.
        stored.erase(stored.find_last_not_of(' ') + 1);
        if (!look.deleted() && stored == code) found = r;
      }
    }
    if (!found) {
      err << "password: no " << place.holder << " " << code << " in " << table << "; nothing was changed\n";
      return 1;
    }
    // Widening keeps record numbers.
    if (storage::widenCharacterField(table, place.field, storage::kPasswordFieldWidth))
      out << table << ": " << place.field << " widened to " << storage::kPasswordFieldWidth << " (" << place.holder
          << "s with a password of the old form need a new one)\n";
    // The table is opened again only after any widening, and found still names the same record.
    if (area.use(table, xbase::OpenMode::Shared) == xbase::OpenResult::Refused) {
      err << "password: " << table << " is held exclusively by another program; try again later\n";
      return 1;
    }
    area.goTo(found);
    // Waits for a station that is changing the same record.
    while (!area.lockRecord()) program.clock.sleepMs(20);
    area.putWhole(place.field, xbase::Value::text(hash()));
    area.commit(xbase::Durability::Durable);
    area.unlock();
    area.close();
    out << "password of " << code << " set\n";
    return 0;
  } catch (const std::exception& e) {
    // Exception texts are in code page 874 and are converted for the terminal.
    err << "password: " << xbase::cp874ToUtf8(e.what()) << "\n";
    return 1;
  }
}

}  // namespace

int setEmployeePassword(const std::string& configPath, const std::string& codeTyped, const std::string& password,
                        std::ostream& out, std::ostream& err) {
  // The code is upper-cased before the check, so "ab12" is looked up as "AB12". Letters and digits
  // only, 1 to 10 long.
  const std::string code = platform::asciiUpper(codeTyped);
  if (std::string problem = accountProblem({code, password}); !problem.empty()) {
    err << "password: " << problem << "; nothing was changed\n";
    return 1;
  }
  return storePasswordHash(configPath, {"employee.dbf", "PASS_W", "employee"}, code,
                           [&] { return users::hashPassword(users::normalizePassword(password)); }, out, err);
}

int setMerchantPassword(const std::string& configPath, const std::string& codeTyped, const std::string& password,
                        std::ostream& out, std::ostream& err) {
  const std::string code = platform::asciiUpper(codeTyped);
  // The merchant password is upper-cased and hashed as it stands. It must be 1 to 20 bytes without
  // blanks, checked here before anything is loaded.
  const std::string typed = platform::asciiUpper(password);
  if (code.empty() || typed.empty() || typed.size() > 20 || typed.find(' ') != std::string::npos) {
    err << "password: name the merchant and give a password of 1 to 20 characters without blanks; nothing was "
           "changed\n";
    return 1;
  }
  return storePasswordHash(configPath, {"company.dbf", "PASSWORD", "merchant"}, code,
                           [&] { return users::hashPassword(typed); }, out, err);
}

}  // namespace app
