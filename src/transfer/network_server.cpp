/*
 * Accepts TCP callers and runs at most one call at a time through a ServerPoll on the accepted
 * port, moved forward only by repeated step() calls that never block. step takes every caller that
 * is waiting: while a call runs, or before refusedUntil_, it closes the connection at once and
 * counts it as turned away. stepCall advances the poll, and once the call has ended it keeps the
 * port only until its unsent bytes drain, the port breaks, or acknowledgeMs passes. Both listen
 * overloads call close() first, so listening again drops the earlier listener and any running
 * call.
 */
#include "transfer/network_server.h"

#include "common/trim.h"
#include "transfer/link_address.h"
#include "transfer/link_open.h"

namespace transfer {

struct NetworkServer::Call {
  std::unique_ptr<platform::TcpPort> port;
  ServerPoll poll;
  // Monotonic milliseconds at which the caller was accepted; the answer limit in stepCall counts
  // from here.
  int64_t since;
  // After the call's end: waiting for the system to take the last lines before closing.
  int64_t endedAt = -1;
  Call(std::unique_ptr<platform::TcpPort> p, const platform::Clock& clock, RequestHandler handler,
       const TransferTiming& timing, int64_t now)
      : port(std::move(p)), poll(*port, clock, std::move(handler), timing), since(now) {}
};

NetworkServer::NetworkServer(const platform::Clock& clock, RequestHandler handler, const TransferTiming& timing)
    : clock_(clock), handler_(std::move(handler)), timing_(timing) {}

NetworkServer::~NetworkServer() { close(); }

bool NetworkServer::listen(std::string_view setting, std::string& fault, std::string& detail) {
  close();
  const std::string text = common::trimmed(setting);
  // An empty setting leaves no listener and returns true with fault untouched; close() above has
  // already dropped any earlier listener.
  if (text.empty()) return true;
  const platform::HostPortReading address = platform::readHostPort(text);
  if (!address.ok()) {
    fault = hostPortFault(text, address.fault);
    return false;
  }
  return listen(address.address, fault, detail);
}

bool NetworkServer::listen(const platform::HostPort& address, std::string& fault, std::string& detail) {
  close();
  listener_ = platform::TcpListener::listen(address, detail);
  if (!listener_) fault = cannotOpenText(address.text());
  return listener_ != nullptr;
}

void NetworkServer::step() {
  if (!listener_) return;
  const int64_t now = clock_.monotonicMs();
  // The loop runs until no caller waits. Only the first caller taken while idle becomes the call,
  // and later ones in the same loop find call_ set and are turned away.
  while (std::unique_ptr<platform::TcpPort> caller = listener_->accept()) {
    // refusedUntil_ starts at -1, so no caller is refused until a password has been. For example,
    // a refusal at 10000 with refusedPasswordMs 30000 turns callers away until 40000.
    if (call_ || now < refusedUntil_) {
      caller->close();
      ++turnedAway_;
      continue;
    }
    lastCaller_ = caller->peer();
    ++callsTaken_;
    call_ = std::make_unique<Call>(std::move(caller), clock_, handler_, timing_, now);
  }
  if (call_) stepCall(now);
}

void NetworkServer::stepCall(int64_t now) {
  Call& call = *call_;
  if (call.endedAt >= 0) {
    call.port->read(nullptr, 0);  // sends what the system did not take yet
    // Resetting call_ destroys the poll and the port, whichever of drained, broken or timed out
    // comes first.
    if (call.port->unsent() == 0 || call.port->broken() || now - call.endedAt >= timing_.acknowledgeMs) call_.reset();
    return;
  }
  call.poll.TRANCHK();
  // The poll's own ending is checked before a broken port. The answer limit applies only while no
  // call has started: with answerMs 60000 and a caller accepted at 5000, a poll still waiting at
  // 65000 ends as NoConnection.
  if (call.poll.lastEnd() != CallEnd::None) {
    lastFault_ = call.poll.lastFault();
    endCall(call.poll.lastEnd(), now);
  }
  else if (call.port->broken()) endCall(CallEnd::LineFailed, now);
  else if (call.poll.state() == ServerPoll::State::WaitingForCall && now - call.since >= timing_.answerMs)
    endCall(CallEnd::NoConnection, now);
}

void NetworkServer::endCall(CallEnd end, int64_t now) {
  // A fault text belongs only to the poll's own ending; endings chosen here, such as LineFailed or
  // NoConnection, clear it.
  if (end != call_->poll.lastEnd()) lastFault_.clear();
  lastEnd_ = end;
  ++callsEnded_;
  if (end == CallEnd::IncorrectPassword) refusedUntil_ = now + timing_.refusedPasswordMs;
  call_->endedAt = now;
  // Goes straight into the draining branch, so a port already empty or broken is released in this
  // same step.
  stepCall(now);
}

void NetworkServer::close() {
  call_.reset();
  listener_.reset();
}

std::string NetworkServer::status() const {
  // A call that has ended but is still draining already shows the waiting text.
  return call_ && call_->endedAt < 0 ? call_->poll.status() : waitingForCallText();
}

std::vector<int> NetworkServer::fds() const {
  std::vector<int> fds;
  if (listener_) fds.push_back(listener_->fd());
  // A draining port is included too, so its remaining output gets stepped.
  if (call_) fds.push_back(call_->port->fd());
  return fds;
}

}  // namespace transfer
