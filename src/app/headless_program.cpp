#include "app/headless_program.h"

#include <iostream>

#include "app/program_routines.h"

namespace app {

HeadlessProgram::HeadlessProgram() : ui(std::cerr) {}

bool HeadlessProgram::load(const std::string& configPath, const char* command) {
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
