// Memory variables: public ones that live for the whole run (the configuration and run-time
// globals) and private frames that a screen or a report run pushes and pops (its screen
// variables). A name is looked up in the private frames from the newest down, then among the
// publics. Names are case-insensitive. Slots keep their address while they exist, so C++ code
// may hold a reference to a slot it created; generation() changes whenever a slot comes or goes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/value.h"

namespace xbase {

class MemVars {
 public:
  // Creates (or finds) a public variable; a new one starts as .F. as xBase publics do.
  Value& declarePublic(const std::string& name);
  // Creates a variable in the newest private frame (a public one when no frame is pushed);
  // it hides a variable of the same name below it until the frame is popped.
  Value& declarePrivate(const std::string& name);
  void pushFrame();
  void popFrame();
  size_t frameDepth() const { return frames_.size(); }

  // The visible variable of that name, or nullptr.
  Value* find(const std::string& name);
  // Assigns to the visible variable, creating a private one when there is none.
  Value& assign(const std::string& name, Value value);
  // Removes the visible variable of that name. False when there was none.
  bool release(const std::string& name);

  uint64_t generation() const { return generation_; }

  struct Listed {
    std::string name;
    const Value* value;
    size_t frame;  // 0 for the publics, 1.. for the private frames from the oldest
  };
  // Every variable, publics first, then each private frame from the oldest; names sorted
  // within each.
  std::vector<Listed> list() const;

 private:
  using Frame = std::unordered_map<std::string, Value>;
  Frame publics_;
  std::deque<Frame> frames_;  // a deque: pushing a frame never moves the others' slots
  uint64_t generation_ = 1;
};

// A private frame for as long as it lives: the variables a routine declares, and those its
// expressions assign without a declaration, go when it ends, however it ends.
class PrivateFrame {
 public:
  explicit PrivateFrame(MemVars& vars) : vars_(vars) { vars_.pushFrame(); }
  ~PrivateFrame() { vars_.popFrame(); }
  PrivateFrame(const PrivateFrame&) = delete;
  PrivateFrame& operator=(const PrivateFrame&) = delete;

 private:
  MemVars& vars_;
};

std::string upperName(const std::string& name);

}  // namespace xbase
