#pragma once
// A pass-through session layer: no handshake, no encryption, no resumption.
// For scripts that talk to a plain byte-stream server.

#include "runtime/network/reuse_protocol.h"

namespace Fenwrit::Network {

class NoReuseProtocol : public IReuseProtocol {
 public:
  static void Describe(Engine::Class<NoReuseProtocol, IReuseProtocol>& type);

  bool Handshaked() const override { return handshaked_; }
  void OnConnected(bool success, const std::string& version) override;
  std::vector<uint8_t> ProcessSendData(const std::vector<uint8_t>& data) override { return data; }
  std::optional<std::vector<uint8_t>> ProcessRecvData(const std::vector<uint8_t>& data) override { return data; }

 private:
  bool handshaked_ = false;
};

}  // namespace Fenwrit::Network
