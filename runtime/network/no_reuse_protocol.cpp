/*
 * Describes the session-layer interface to scripts and implements the pass-through layer, where a
 * successful connect counts as the finished handshake.
 */
#include "runtime/network/no_reuse_protocol.h"

#include "engine/reflect/class.h"

namespace Fenwrit::Network {

void IReuseProtocol::Describe(Engine::Class<IReuseProtocol, Engine::Object>& type) {
  type.Property<&IReuseProtocol::Handshaked>("Handshaked");
  type.Event<&IReuseProtocol::HandshakeCompleted>("HandshakeCompleted");
  type.Event<&IReuseProtocol::ReuseFailed>("ReuseFailed");
  type.Method<&IReuseProtocol::OnConnected>("OnConnected");
  type.Method<&IReuseProtocol::ProcessSendData>("ProcessSendData");
  type.Method<&IReuseProtocol::ProcessRecvData>("ProcessRecvData");
}

void NoReuseProtocol::Describe(Engine::Class<NoReuseProtocol, IReuseProtocol>& type) { type.Constructor<>(); }

void NoReuseProtocol::OnConnected(bool success, const std::string&) {
  // Set before the raise, so a handler that asks Handshaked gets true; a failed connect clears it.
  handshaked_ = success;
  if (success) {
    // A handler may release the last other reference to this object.
    Engine::Ref<NoReuseProtocol> keep(this);
    HandshakeCompleted.Raise();
  }
}

}  // namespace Fenwrit::Network
