#include "app/headless_program.h"

#include <iostream>

#include "app/program_routines.h"
#include "platform/file.h"

namespace app {

HeadlessProgram::HeadlessProgram() : ui(std::cerr) {}

bool configFileThere(const std::string& path, const char* command, std::ostream& err) {
  if (platform::isFile(path)) return true;
  err << command << ": no configuration file " << path << "\n";
  return false;
}

bool HeadlessProgram::load(const std::string& configPath, const char* command) {
  if (!configFileThere(configPath, command, std::cerr)) return false;
  std::string problem;
  if (!config.load(configPath, problem)) {
    std::cerr << command << ": " << problem << "\n";
    return false;
  }
  services.emplace(common::ProgramServices{ui, sound, config.pathMap()});
  access.emplace(rt, ui, clock, config.pathMap());
  registerProgramRoutines(rt, *services, *access);
  return true;
}

}  // namespace app
