#include "runtime/network/no_reuse_protocol.h"

namespace Fenwrit::Network {

void NoReuseProtocol::OnConnected(bool success, const std::string&) {
  handshaked_ = success;
  if (success) {
    Engine::Ref<NoReuseProtocol> keep(this);
    HandshakeCompleted.Raise();
  }
}

}  // namespace Fenwrit::Network
