#pragma once
// The game-server link: one connection and one session protocol. Bytes that
// scripts send wait in the send buffer while a write is in flight or the
// handshake is not done, and leave merged into the next write; decrypted
// incoming bytes pass on as they come. The send buffer survives lost
// connections; a refused resumption ends its connection without a further
// event and empties the send buffer, so the next connect starts clean.
//
// Main thread only. Counted; it keeps itself alive while it raises events.
// After Close it raises nothing and is not used again.

#include <optional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/ref.h"
#include "engine/net/net_context.h"
#include "engine/reflect/object.h"
#include "runtime/network/connection.h"
#include "runtime/network/reuse_protocol.h"

namespace Fenwrit::Network {

class Transport : public Engine::Object {
 public:
  static void Describe(Engine::Class<Transport, Engine::Object>& type);

  static constexpr int kReuseBufferSize = 65536;

  // Connect result, and false on every loss.
  Engine::Event<bool> ConnectCompleted;
  // Decrypted stream bytes.
  Engine::Event<const std::vector<uint8_t>&> ReadCompleted;
  // The server refused to resume the session.
  Engine::Event<> ReuseFailed;

  // A TcpConnection and a WirrakProtocol that writes through it, on the
  // running Application's socket layer or on `net`.
  Transport();
  explicit Transport(Engine::NetContext& net);
  // Given parts; the protocol must already write through the connection.
  Transport(Engine::Ref<IConnection> connection, Engine::Ref<IReuseProtocol> protocol);
  ~Transport() override;

  // Throws ArgumentError for a port outside 0 to 65535.
  bool Connect(const std::string& host, int port, const std::string& version);
  void Disconnect();
  void Send(const std::vector<uint8_t>& data);
  void Close();

  IConnection* Connection() const { return connection_.Get(); }
  IReuseProtocol* Protocol() const { return reuseProtocol_.Get(); }

 private:
  void Subscribe();
  void FlushSendStream();

  Engine::Ref<IConnection> connection_;
  Engine::Ref<IReuseProtocol> reuseProtocol_;
  std::optional<std::vector<uint8_t>> sendStream_{std::in_place};
  bool hasDataInSending_ = false;
  bool closed_ = false;
  std::string version_;
  std::vector<Engine::ScopedConnection> subscriptions_;  // last: ends before the parts go
};

}  // namespace Fenwrit::Network
