#include "runtime/network/ws_connection.h"

#include "engine/base/log.h"
#include "engine/net/app_net.h"
#include "engine/reflect/class.h"

namespace Fenwrit::Network {

void WSConnection::Describe(Engine::Class<WSConnection, IConnection>& type) { type.Constructor<>(); }

WSConnection::WSConnection() : WSConnection(Engine::AppNet::Context()) {}

WSConnection::WSConnection(Engine::NetContext& net) : net_(net) {}

WSConnection::~WSConnection() {
  if (webSocket_) webSocket_->Close();
}

bool WSConnection::Connected() const {
  return webSocket_ && webSocket_->State() == Engine::WebSocketClient::ReadyState::Open;
}

bool WSConnection::Connect(const std::string& host, int) {
  if (webSocket_) {
    Engine::Log::Error("WSConnection is in use");
    return false;
  }
  const uint64_t generation = ++generation_;
  url_ = host;
  opened_ = false;
  // The handlers hold the connection until the client's session has ended.
  Engine::Ref<WSConnection> self(this);
  Engine::WebSocketClient::Handlers handlers;
  handlers.opened = [self, generation] {
    if (generation != self->generation_) return;
    // Disconnected while the opening was on its way: the attempt failed, and
    // the close that Disconnect started tells so.
    if (!self->webSocket_) return;
    self->opened_ = true;
    self->ConnectCompleted.Raise(true);
  };
  handlers.closed = [self, generation](const std::string& reason) {
    if (generation != self->generation_) return;
    // A close that Disconnect asked for is no news; any other says why.
    if (self->webSocket_)
      Engine::Log::Warning(std::string(self->opened_ ? "WSConnection.ReadAsync " : "WSConnection.ConnectAsync ") +
                           self->url_ + " " + reason);
    self->webSocket_ = nullptr;
    self->ConnectCompleted.Raise(false);
  };
  handlers.message = [self, generation](std::vector<uint8_t>&& bytes) {
    if (generation == self->generation_) self->ReadCompleted.Raise(bytes);
  };
  Engine::Ref<Engine::WebSocketClient> client = Engine::MakeRef<Engine::WebSocketClient>(net_, std::move(handlers));
  try {
    client->Open(host);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("WSConnection.Connect ") + e.what());
    return false;
  }
  webSocket_ = client;
  return true;
}

void WSConnection::Disconnect() {
  if (!webSocket_) return;
  webSocket_->Close();
  webSocket_ = nullptr;
}

void WSConnection::Abandon() {
  ++generation_;  // the close that follows is a stale one
  Disconnect();
}

bool WSConnection::Send(const std::vector<uint8_t>& data) {
  if (!Connected()) return false;
  webSocket_->SendBinary(data);
  WriteCompleted.Raise();
  return true;
}

}  // namespace Fenwrit::Network
