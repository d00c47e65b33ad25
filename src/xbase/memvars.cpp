/*
 * Keeps memory variables in hash maps keyed by upper-cased names: one map for the publics and a
 * deque of private frames. find and release look through the frames from the newest down, then
 * among the publics. Every slot created or removed, and every frame pushed or popped, bumps
 * generation_.
 */
#include "xbase/memvars.h"

#include <algorithm>

#include "platform/host_path.h"

namespace xbase {

std::string upperName(const std::string& name) { return platform::asciiUpper(name); }

Value& MemVars::declarePublic(const std::string& name) {
  auto [it, added] = publics_.try_emplace(upperName(name), Value::logical(false));
  // An existing variable is returned with its value kept, and the generation does not move.
  if (added) ++generation_;
  return it->second;
}

Value& MemVars::declarePrivate(const std::string& name) {
  if (frames_.empty()) return declarePublic(name);
  // A new private starts as Nil (Value()), unlike a new public, which starts as .F.
  auto [it, added] = frames_.back().try_emplace(upperName(name), Value());
  if (added) ++generation_;
  return it->second;
}

void MemVars::pushFrame() {
  frames_.emplace_back();
  ++generation_;
}

void MemVars::popFrame() {
  // Popping with no frame pushed does nothing.
  if (frames_.empty()) return;
  frames_.pop_back();
  ++generation_;
}

Value* MemVars::find(const std::string& name) {
  const std::string key = upperName(name);
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
    if (auto it = f->find(key); it != f->end()) return &it->second;
  if (auto it = publics_.find(key); it != publics_.end()) return &it->second;
  return nullptr;
}

Value& MemVars::assign(const std::string& name, Value value) {
  Value* slot = find(name);
  // A name that is nowhere visible goes into the newest frame, or among the publics when no frame
  // is pushed.
  if (!slot) slot = &declarePrivate(name);
  *slot = std::move(value);
  return *slot;
}

bool MemVars::release(const std::string& name) {
  const std::string key = upperName(name);
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
    if (f->erase(key)) {
      ++generation_;
      return true;
    }
  if (publics_.erase(key)) {
    ++generation_;
    return true;
  }
  return false;
}

std::vector<MemVars::Listed> MemVars::list() const {
  std::vector<Listed> out;
  auto add = [&](const Frame& f, size_t level) {
    size_t from = out.size();
    for (const auto& [name, value] : f) out.push_back(Listed{name, &value, level});
    // Sorts only the range this call added, keeping the publics first and then the frames from the
    // oldest; the value pointers stay valid while their slots exist.
    std::sort(out.begin() + static_cast<long>(from), out.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
  };
  add(publics_, 0);
  for (size_t i = 0; i < frames_.size(); ++i) add(frames_[i], i + 1);
  return out;
}

}  // namespace xbase
