/*
 * Enters the networking classes into the reflection registry with a single function, which holds
 * no state and does nothing but make one Register call per class.
 */
#include "runtime/network/register.h"

#include "engine/reflect/registry.h"
#include "runtime/network/dh64.h"
#include "runtime/network/network_manager.h"
#include "runtime/network/no_reuse_protocol.h"
#include "runtime/network/rc4.h"
#include "runtime/network/ring_buffer.h"
#include "runtime/network/socket_driver.h"
#include "runtime/network/tcp_connection.h"
#include "runtime/network/transport.h"
#include "runtime/network/wirrak_protocol.h"
#include "runtime/network/ws_connection.h"

namespace Fenwrit {

// Interfaces go in ahead of the classes built on them: IConnection, which TcpConnection names as
// its base in Describe, is registered first. Keep a base above its subclasses when adding a line.
void RegisterNetworkClasses(Engine::Registry& registry) {
  registry.Register<Crypto::RC4>();
  registry.Register<Crypto::DH64>();
  registry.Register<Network::RingBuffer>();
  registry.Register<Network::IConnection>();
  registry.Register<Network::TcpConnection>();
  registry.Register<Network::WSConnection>();
  registry.Register<Network::IReuseProtocol>();
  registry.Register<Network::WirrakProtocol>();
  registry.Register<Network::NoReuseProtocol>();
  registry.Register<Network::Transport>();
  registry.Register<NetworkManager>();
  registry.Register<Drask::SocketDriver>();
}

}  // namespace Fenwrit
