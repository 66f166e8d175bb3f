#include "runtime/network/network_manager.h"

namespace Fenwrit {

NetworkManager::NetworkManager(Engine::NetContext& net) : net_(net) { Reset(); }

NetworkManager::~NetworkManager() {
  if (transport_) transport_->Close();
}

void NetworkManager::Call(const DispatchArg& arg) {
  // A copy: the script may replace or clear LuaDispatch while it runs.
  Dispatch dispatch = LuaDispatch;
  if (dispatch) dispatch(arg);
}

void NetworkManager::Reset() {
  LuaDispatch = nullptr;
  if (transport_) transport_->Close();
  transport_ = Engine::MakeRef<Network::Transport>(net_);
  // A closed transport raises nothing, so these never run after Reset or the end.
  transport_->ConnectCompleted.Add([this](bool success) { Call(success); });
  transport_->ReadCompleted.Add(
      [this](const std::vector<uint8_t>& data) { Call(std::span<const uint8_t>(data.data(), data.size())); });
  transport_->ReuseFailed.Add([this] { Call(std::monostate{}); });
}

bool NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& version) {
  host_ = host;
  port_ = port;
  version_ = version;
  return transport_->Connect(host, port, version);
}

bool NetworkManager::Reconnect() {
  if (host_.empty()) return false;
  return transport_->Connect(host_, port_, version_);
}

void NetworkManager::Disconnect() { transport_->Disconnect(); }

void NetworkManager::Send(const std::vector<uint8_t>& data) { transport_->Send(data); }

}  // namespace Fenwrit
