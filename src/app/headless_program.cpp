/*
 * Gives the tool's commands a workstation for an installation that exists. A missing configuration
 * file is refused before loading, so no default file gets created, and the routines are registered
 * only after the services are open.
 */
#include "app/headless_program.h"

#include "platform/file.h"

namespace app {

HeadlessProgram::HeadlessProgram(std::ostream& messages) : err(messages), ui(messages) {}

bool configFileThere(const std::string& path, const char* command, std::ostream& err) {
  if (platform::isFile(path)) return true;
  err << command << ": no configuration file " << path << "\n";
  return false;
}

bool HeadlessProgram::load(const std::string& configPath, const char* command) {
  if (!configFileThere(configPath, command, err)) return false;
  std::string problem;
  if (!station.load(configPath, problem)) {
    err << command << ": " << problem << "\n";
    return false;
  }
  // Registration waits for a successful load, so a refused configuration leaves nothing
  // registered.
  station.registerRoutines();
  return true;
}

void HeadlessProgram::openWithoutConfiguration() {
  station.open(station.config.pathMap());
  station.registerRoutines();
}

}  // namespace app
