// Feeds arbitrary server bytes, split at arbitrary places, to the client's
// session protocol. Every input must end in one of its outcomes: nothing yet,
// a completed handshake (with or without stream bytes), a silent refusal, a
// refused resumption, or an error of the engine's family. Nothing else may
// escape, and nothing may crash or leak.
//
// Input: byte 0 picks the state (bit 0: resume an established session), byte
// 1 seeds the split points, the rest is what the server sends.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "runtime/network/wirrak_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Fenwrit::Network::WirrakProtocol;
  if (size < 2) return 0;
  static const bool quiet = [] {
    Engine::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  const bool resume = data[0] & 1;
  uint32_t split = data[1] | 1u;
  data += 2;
  size -= 2;

  Engine::Ref<WirrakProtocol> protocol =
      Engine::MakeRef<WirrakProtocol>(64, [](const std::vector<uint8_t>&) { return true; });
  int handshakes = 0, refusals = 0;
  protocol->HandshakeCompleted.Add([&] { ++handshakes; });
  protocol->ReuseFailed.Add([&] { ++refusals; });
  protocol->OnConnected(true, "1.0.0");
  if (resume) {
    // A fixed new-session reply, so the fuzzed bytes answer a resumption.
    const auto reply = WirrakProtocol::Frame("7\nCXFKS2Yy340=");
    if (!reply) return 0;
    protocol->ProcessRecvData(*reply);
    protocol->ProcessSendData(std::vector<uint8_t>(20, 1));
    protocol->OnConnected(false, "");
    protocol->OnConnected(true, "");
    handshakes = 0;
  }
  size_t at = 0;
  while (at < size) {
    split = split * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(size - at, 1 + (split >> 16) % 64);
    try {
      protocol->ProcessRecvData(std::vector<uint8_t>(data + at, data + at + n));
    } catch (const Engine::Error&) {
      return 0;  // a failed read: the connection would close here
    }
    at += n;
  }
  if (handshakes > 1 || refusals > 1 || (handshakes && refusals)) __builtin_trap();
  if (protocol->Handshaked() != (handshakes == 1)) __builtin_trap();
  return 0;
}
