// Waiting in tests for something that comes over a socket: the condition is checked, then the
// sockets are polled until one of them is ready (or a short slice passes) and it is checked
// again, for at most a few seconds of real time. Nothing sleeps a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <poll.h>
#include <vector>

namespace testsupport {

inline bool waitUntil(const std::function<bool()>& condition, std::initializer_list<int> fds,
                      short events = POLLIN) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<pollfd> polled;
  for (const int fd : fds)
    if (fd >= 0) polled.push_back({fd, events, 0});
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    ::poll(polled.data(), polled.size(), 20);
  }
  return true;
}

}  // namespace testsupport
