#pragma once
// The game-server connection shape over a WebSocket: `Connect` takes the
// whole ws:// or wss:// address as the host and ignores the port; each binary
// message arrives as one ReadCompleted.
//
// Threads: main thread; the client's events arrive as main-thread jobs.
// The close of a client that a later Connect replaced is dropped; an opening
// that arrives after Disconnect is not told, and the close that follows
// reports the failed attempt.

#include "engine/net/net_context.h"
#include "engine/net/websocket_client.h"
#include "runtime/network/connection.h"

namespace Fenwrit::Network {

class WSConnection : public IConnection {
 public:
  static void Describe(Engine::Class<WSConnection, IConnection>& type);

  // On the running Application's socket layer.
  WSConnection();
  explicit WSConnection(Engine::NetContext& net);
  ~WSConnection() override;

  bool Connected() const override;
  bool Connect(const std::string& host, int port) override;
  void Disconnect() override;
  void Abandon() override;
  // Raises WriteCompleted before it returns true: the send itself goes on.
  bool Send(const std::vector<uint8_t>& data) override;

 private:
  Engine::NetContext& net_;
  Engine::Ref<Engine::WebSocketClient> webSocket_;
  std::string url_;      // of the latest Connect, for the log
  bool opened_ = false;  // the latest Connect's socket opened
  uint64_t generation_ = 0;
};

}  // namespace Fenwrit::Network
