// libFuzzer target: a configuration file made from the input, read as the start-up reads it (the
// globals of every key, the missing keys written with their defaults under the file's lock) and
// saved by SAVEINI after one global changed; then read as a plain INI file, where a key just set
// must read back as set. A refused file is expected; a crash, a hang, a sanitizer report or a key
// that does not read back is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "run_folder.h"
#include "shell/config.h"
#include "shell/ini_file.h"
#include "xbase/runtime.h"
#include "xbase/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::FakeClock clock({2024, 12, 15, 10, 30, 0});
  const std::string path = fuzzing::runFolder("ini-fuzz") + "/kesto.ini";
  fuzzing::writeFile(path, data, size);
  {
    xbase::Workspace ws;
    xbase::Runtime rt(ws, clock);
    shell::Configuration config(rt, clock);
    std::string problem;
    if (config.load(path, problem)) {
      if (xbase::Value* name = rt.vars().find("CHLINE")) *name = xbase::Value::text("FUZZ YARD");
      config.saveIni();
      config.hostFolder("CDRV1");
      config.portDevice("COM1");
    }
  }
  shell::IniFile ini;
  if (!ini.load(path)) return 0;
  ini.section("Drives");
  ini.set("Fuzz", "Key", "value");
  if (ini.get("fuzz", "KEY") != std::optional<std::string>("value")) std::abort();
  return 0;
}
