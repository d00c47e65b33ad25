// The work areas of a run: 255 areas addressed by number or alias, one of them current, and the
// compiler that turns the key expression text of an index into a key function.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "xbase/work_area.h"

namespace xbase {

using KeyCompiler = std::function<KeyFunction(const std::string& expression, WorkArea& area)>;

class Workspace {
 public:
  static constexpr int kMaxAreas = 255;

  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Area 1..255. Throws Error (bound) for another number.
  WorkArea& area(int number);
  // The open area with that alias (case-insensitive), or nullptr.
  WorkArea* find(const std::string& alias);
  WorkArea& current() { return area(current_); }
  int currentNumber() const { return current_; }
  void select(int number);
  // Selects the area of alias; throws Error (no alias) when none is open under it.
  void select(const std::string& alias);
  // The lowest-numbered area without a table; throws Error (limit) when all are in use.
  int freeArea();

  void setKeyCompiler(KeyCompiler compiler) { compiler_ = std::move(compiler); }
  // Throws Error when no compiler is installed or the expression cannot be compiled.
  KeyFunction compileKey(const std::string& expression, WorkArea& area);

  // Changes whenever a table is opened or closed in any area (lets compiled expressions keep
  // what they resolved until then).
  uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

  // The clock of the run (the date stamped into changed tables); nullptr: the system's.
  void setClock(const platform::Clock* clock) { clock_ = clock; }
  const platform::Clock* clock() const { return clock_; }

  void closeAll();
  void unlockAll();
  void commitAll(Durability durability);

 private:
  std::array<std::unique_ptr<WorkArea>, kMaxAreas> areas_;
  int current_ = 1;
  KeyCompiler compiler_;
  uint64_t generation_ = 1;
  const platform::Clock* clock_ = nullptr;
};

}  // namespace xbase
