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
// transport raises nothing more. The instance survives scene loads.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "runtime/core/singleton.h"
#include "runtime/network/transport.h"

namespace Fenwrit {

class NetworkManager : public SingletonComponent<NetworkManager> {
 public:
  static void Describe(Engine::Class<NetworkManager, SingletonComponent<NetworkManager>>& type);

  // Clears LuaDispatch, closes the transport and starts a new one (and so a
  // new session).
  void Reset();
  // Throws ArgumentError for a port outside 0 to 65535.
  bool Connect(const std::string& host, int port, const std::string& version);
  // The last Connect's host, port and version; false before any Connect.
  bool Reconnect();
  void Disconnect();
  void Send(const std::vector<uint8_t>& data);

  // Set by scripts; unset drops the events.
  Engine::Ref<Engine::ScriptFunction> LuaDispatch;

  Network::Transport* CurrentTransport() const { return transport_.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Call(std::span<const Engine::Value> args);

  Engine::Ref<Network::Transport> transport_;
  std::string host_;
  uint16_t port_ = 0;
  std::string version_;
};

}  // namespace Fenwrit
