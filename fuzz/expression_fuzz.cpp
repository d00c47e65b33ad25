// libFuzzer target: any text given to the expression compiler, and evaluated when it compiles.
// Errors of the language are expected; a crash, a hang or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/operator_interface.h"
#include "common/program_functions.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "xbase/expression.h"
#include "xbase/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::FakeClock clock({2024, 12, 15, 10, 30, 0});
  static xbase::Workspace ws;
  static xbase::Runtime rt(ws, clock);
  static common::SilentOperator ui;
  static platform::SilentSound sound;
  static common::ProgramServices services{ui, sound, {}};
  static bool registered = (common::registerProgramFunctions(rt, services), true);
  (void)registered;
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto e = xbase::Expression::compile(text);
    rt.vars().pushFrame();
    try {
      e->eval(rt);
    } catch (const xbase::Error&) {
    }
    rt.vars().popFrame();
  } catch (const xbase::Error&) {
  }
  return 0;
}
