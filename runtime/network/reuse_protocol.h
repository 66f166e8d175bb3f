#pragma once
// IReuseProtocol: the session layer between a connection and the transport.
// Main thread only; counted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/ref.h"
#include "engine/reflect/object.h"

namespace Fenwrit::Network {

class IReuseProtocol : public Engine::Object {
 public:
  static void Describe(Engine::Class<IReuseProtocol, Engine::Object>& type);

  // The handshake of the current connection has succeeded.
  Engine::Event<> HandshakeCompleted;
  // The server refused to resume the session; the session has been dropped.
  Engine::Event<> ReuseFailed;

  // Stream data may be sent and is being delivered.
  virtual bool Handshaked() const = 0;
  // The connection has been established (true), or has failed or been lost.
  virtual void OnConnected(bool success, const std::string& version) = 0;
  // Turns outgoing stream bytes into the bytes to write.
  virtual std::vector<uint8_t> ProcessSendData(const std::vector<uint8_t>& data) = 0;
  // Takes bytes read from the connection; the stream bytes to deliver, or none.
  virtual std::optional<std::vector<uint8_t>> ProcessRecvData(const std::vector<uint8_t>& data) = 0;
};

}  // namespace Fenwrit::Network
