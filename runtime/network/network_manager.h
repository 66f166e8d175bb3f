#pragma once
// The scripts' one entry to the game-server link. Everything the link does is
// reported to the one script function LuaDispatch:
//   LuaDispatch(true)    the TCP connection stands (the handshake follows)
//   LuaDispatch(false)   a connect failed, or the connection was lost or closed
//   LuaDispatch(bytes)   decrypted stream bytes, in order, at most 8192 a call
//   LuaDispatch()        the server refused to resume; the next connect starts anew
// Reset, Connect, Reconnect, Disconnect and Send may be called from inside it.
//
// Main thread only. It owns its transport; Reset replaces it, and a replaced
// transport raises nothing more.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/ref.h"
#include "engine/net/net_context.h"
#include "runtime/network/transport.h"

namespace Fenwrit {

class NetworkManager {
 public:
  // Empty for the call without arguments.
  using DispatchArg = std::variant<std::monostate, bool, std::span<const uint8_t>>;
  using Dispatch = std::function<void(const DispatchArg&)>;

  // Starts with a fresh transport, as Reset leaves it.
  explicit NetworkManager(Engine::NetContext& net);
  ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // Clears LuaDispatch, closes the transport and starts a new one (and so a
  // new session).
  void Reset();
  bool Connect(const std::string& host, uint16_t port, const std::string& version);
  // The last Connect's host, port and version; false before any Connect.
  bool Reconnect();
  void Disconnect();
  void Send(const std::vector<uint8_t>& data);

  // Set by scripts; unset drops the events.
  Dispatch LuaDispatch;

  Network::Transport* CurrentTransport() const { return transport_.Get(); }

 private:
  void Call(const DispatchArg& arg);

  Engine::NetContext& net_;
  Engine::Ref<Network::Transport> transport_;
  std::string host_;
  uint16_t port_ = 0;
  std::string version_;
};

}  // namespace Fenwrit
