// Another station holding tables open while this process works: a child process takes them
// (hold returns whether it could), keeps them while meanwhile runs here, then lets go.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Runs hold in a child process and, once it holds, meanwhile here; the child's exit status: 0,
// or 1 when hold could not take its tables (meanwhile does not run then).
int whileHeldElsewhere(const std::function<bool()>& hold, const std::function<void()>& meanwhile);
// The table file at path held open shared, as a screen of another station holds it.
int whileHeldElsewhere(const std::string& path, const std::function<void()>& meanwhile);

}  // namespace testsupport
