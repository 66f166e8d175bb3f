#pragma once
// IConnection: one byte-stream connection to a host and port. It adds no
// framing, heartbeat or reconnection; every kind of failure is reported alike,
// as ConnectCompleted(false).
//
// Threads: main thread only; the events are raised there, between frames.
// Ownership: counted; whoever raises an event keeps the connection alive
// until the raise ends.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/ref.h"
#include "engine/reflect/object.h"

namespace Fenwrit::Network {

class IConnection : public Engine::Object {
 public:
  static void Describe(Engine::Class<IConnection, Engine::Object>& type);

  // True when a connect attempt has succeeded; false when it failed, and later
  // whenever the open connection is lost.
  Engine::Event<bool> ConnectCompleted;
  // One chunk of received bytes; the array is never reused by the connection.
  Engine::Event<const std::vector<uint8_t>&> ReadCompleted;
  // A write started by Send has finished.
  Engine::Event<> WriteCompleted;

  // The connection is open now.
  virtual bool Connected() const = 0;
  // Starts a connect attempt; false when none was started.
  virtual bool Connect(const std::string& host, int port) = 0;
  virtual void Disconnect() = 0;
  // Closes the connection and reports nothing more of it: no ConnectCompleted,
  // ReadCompleted or WriteCompleted of this connection follows. For a session
  // layer that has given up on the peer. Not for scripts.
  virtual void Abandon() { Disconnect(); }
  // Starts writing all of `data`; false when not connected. Successive sends
  // reach the peer in call order.
  virtual bool Send(const std::vector<uint8_t>& data) = 0;
  // The same, taking the array over: a connection that queues what it writes
  // keeps it instead of a copy. Not for scripts, whose arrays are copies anyway.
  virtual bool SendOwned(std::vector<uint8_t>&& data) { return Send(data); }
};

}  // namespace Fenwrit::Network
