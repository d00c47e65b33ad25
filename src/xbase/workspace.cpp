/*
 * Gives out work areas by number, creating each one the first time it is asked for, and finds open
 * areas by their upper-cased alias. It also keeps the number of the current area and runs close,
 * unlock and commit over every area created so far. area() is the only place that checks a number
 * and creates its slot, so select(int) calls it before it moves current_.
 */
#include "xbase/workspace.h"

#include "platform/host_path.h"
#include "xbase/error.h"

namespace xbase {

Workspace::Workspace() = default;

Workspace::~Workspace() {
  // The destructor swallows any exception from closeAll, because an exception leaving a destructor
  // during unwinding would terminate the program.
  try {
    closeAll();
  } catch (...) {
  }
}

WorkArea& Workspace::area(int number) {
  if (number < 1 || number > kMaxAreas)
    throwEngineError(kErrBound, "select", "work area " + std::to_string(number) + " out of range");
  // Area n lives in slot n-1, so area 1 is index 0 and area 255 is index 254.
  auto& slot = areas_[static_cast<size_t>(number - 1)];
  if (!slot) slot = std::make_unique<WorkArea>(*this, number);
  return *slot;
}

WorkArea* Workspace::find(const std::string& alias) {
  std::string want = platform::asciiUpper(alias);
  for (auto& a : areas_)
    if (a && a->isOpen() && a->alias() == want) return a.get();
  return nullptr;
}

void Workspace::select(int number) {
  area(number);
  current_ = number;
}

void Workspace::select(const std::string& alias) {
  WorkArea* a = find(alias);
  if (!a) throwEngineError(kErrNoAlias, "select", "alias does not exist: " + alias);
  current_ = a->number();
}

int Workspace::freeArea() {
  for (int n = 1; n <= kMaxAreas; ++n)
    if (!areas_[static_cast<size_t>(n - 1)] || !areas_[static_cast<size_t>(n - 1)]->isOpen()) return n;
  throwEngineError(kErrLimit, "select", "all work areas are in use");
}

KeyFunction Workspace::compileKey(const std::string& expression, WorkArea& area) {
  if (!compiler_) throwEngineError(kErrUnsupported, "index key", "no compiler for the key expression " + expression);
  return compiler_(expression, area);
}

void Workspace::closeAll() {
  for (auto& a : areas_)
    if (a) a->close();
  // Closing everything also moves the selection back to area 1.
  current_ = 1;
}

void Workspace::unlockAll() {
  for (auto& a : areas_)
    if (a && a->isOpen()) a->unlock();
}

void Workspace::commitAll(Durability durability) {
  for (auto& a : areas_)
    if (a && a->isOpen()) a->commit(durability);
}

}  // namespace xbase
