#pragma once
// A WebSocket client for ws:// and wss:// addresses, binary messages only.
// wss verifies the server's certificate against the system's trusted roots
// (OpenSSL's default paths, so SSL_CERT_FILE and SSL_CERT_DIR apply) and its
// host name against the address.
//
// Threads: call from the main thread. The handlers run on the main thread, as
// jobs of the NetContext's main queue. `closed` runs exactly once per Open that
// was started, after `opened` if that ran; an error always ends in `closed`.
//
// Ownership: counted; pending work holds a reference until it ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/net/net_context.h"

namespace Engine {

class WebSocketClient : public RefCounted {
 public:
  enum class ReadyState { Connecting, Open, Closing, Closed };

  struct Handlers {
    std::function<void()> opened;
    std::function<void(const std::string& reason)> closed;
    std::function<void(std::vector<uint8_t>&& message)> message;
  };

  struct Address {
    bool secure = false;
    std::string host;  // without brackets
    uint16_t port = 0;
    std::string target;  // path and query, at least "/"
  };
  // Throws ArgumentError for anything but a ws:// or wss:// address.
  static Address ParseAddress(const std::string& url);

  WebSocketClient(NetContext& net, Handlers handlers);
  ~WebSocketClient() override;

  // Starts resolving, connecting and both handshakes. Throws ArgumentError for
  // a bad address; may be called once.
  void Open(const std::string& url);

  // Queues one binary message; messages leave whole and in call order.
  void SendBinary(std::vector<uint8_t> message);

  // Starts the closing handshake; `closed` follows.
  void Close();

  ReadyState State() const;

  struct Impl;

 private:
  NetContext& net_;
  Handlers handlers_;  // until Open hands them to the session
  std::shared_ptr<Impl> impl_;
};

}  // namespace Engine
