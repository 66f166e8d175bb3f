/*
 * Stands between scripts and one transport: requests are forwarded down, and the transport's
 * events come back through Call to LuaDispatch. Awake builds the first transport by way of Reset,
 * so the other methods rely on Awake having run. Reset also clears LuaDispatch, so a script has to
 * set it again afterwards.
 */
#include "runtime/network/network_manager.h"

#include "engine/base/error.h"
#include "engine/reflect/class.h"

namespace Fenwrit {

void NetworkManager::Describe(Engine::Class<NetworkManager, SingletonComponent<NetworkManager>>& type) {
  type.Property<&NetworkManager::Inst>("Inst");
  type.Method<&NetworkManager::Reset>("Reset");
  type.Method<&NetworkManager::Connect>("Connect");
  type.Method<&NetworkManager::Reconnect>("Reconnect");
  type.Method<&NetworkManager::Disconnect>("Disconnect");
  type.Method<&NetworkManager::Send>("Send");
  type.Field<&NetworkManager::LuaDispatch>("LuaDispatch", Engine::kScripted);
}

void NetworkManager::Awake() { Reset(); }

void NetworkManager::OnDestroy() {
  // The transport's handlers capture this manager, so it is closed before the manager goes away.
  if (transport_) transport_->Close();
  transport_ = nullptr;
  LuaDispatch = nullptr;
  SingletonComponent<NetworkManager>::OnDestroy();
}

void NetworkManager::Call(std::span<const Engine::Value> args) {
  // A reference of its own: the script may replace or clear LuaDispatch while it runs.
  Engine::Ref<Engine::ScriptFunction> dispatch = LuaDispatch;
  // An event that finds no live function is dropped, not queued.
  if (dispatch && dispatch->Alive()) dispatch->Call(args, nullptr);
}

void NetworkManager::Reset() {
  // Cleared before Close, so nothing raised while closing can reach the old function. The
  // remembered host, port and version stay, and Reconnect still works after a Reset.
  LuaDispatch = nullptr;
  if (transport_) transport_->Close();
  transport_ = Engine::New<Network::Transport>();
  // A closed transport raises nothing, so these never run after Reset or the end.
  transport_->ConnectCompleted.Add([this](bool success) {
    const Engine::Value arg = Engine::Value::FromBool(success);
    Call({&arg, 1});
  });
  transport_->ReadCompleted.Add([this](const std::vector<uint8_t>& data) {
    const Engine::Value arg = Engine::Convert<std::vector<uint8_t>>::To(data);
    Call({&arg, 1});
  });
  transport_->ReuseFailed.Add([this] { Call({}); });
}

bool NetworkManager::Connect(const std::string& host, int port, const std::string& version) {
  // Tested while still an int, as the cast to 16 bits would turn 65536 into 0. A refused port
  // leaves the remembered target unchanged.
  if (port < 0 || port > 65535) throw Engine::ArgumentError("port " + std::to_string(port) + " is out of range");
  // Remembered before the attempt, so Reconnect can retry a target whose first connect failed.
  host_ = host;
  port_ = static_cast<uint16_t>(port);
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
