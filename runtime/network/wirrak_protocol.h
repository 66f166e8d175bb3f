#pragma once
// The game server's session layer. Every connection opens with one
// length-prefixed text handshake each way; then each direction is a raw RC4
// stream with no further framing. The handshake either starts a new session,
// agreeing a secret by DH64, or resumes the current one after a reconnect:
// both sides say how many stream bytes they have received and the client
// resends from its history ring the ciphertext that the server lacks. The RC4
// streams continue across a resumption.
//
// The link keeps bytes from casual reading; it neither authenticates the
// server nor resists a determined eavesdropper.
//
// Main thread only. Counted; it keeps itself alive while it raises events.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/network/rc4.h"
#include "runtime/network/reuse_protocol.h"
#include "runtime/network/ring_buffer.h"

namespace Fenwrit::Network {

class WirrakProtocol : public IReuseProtocol {
 public:
  enum class HandshakeType { kNewConn = 0, kReuseConn = 1 };

  static constexpr int kPacketHeaderSize = 2;
  // Handshake texts longer than this cannot be framed and are refused.
  static constexpr size_t kMaxHandshakeText = 65535;

  // Writes bytes on the connection; false when it is not connected.
  using Sender = std::function<bool(const std::vector<uint8_t>&)>;

  static void Describe(Engine::Class<WirrakProtocol, IReuseProtocol>& type);

  // Throws ArgumentError for a ring size below 1.
  WirrakProtocol(int reuseBufferSize, Sender sender);

  bool Handshaked() const override { return handshaked_; }
  void OnConnected(bool success, const std::string& version) override;
  // Only while Handshaked: the ciphertext to write, counted and kept in the ring.
  std::vector<uint8_t> ProcessSendData(const std::vector<uint8_t>& data) override;
  // Throws FormatError or ArgumentError for a new-session reply whose key is
  // not usable; the caller treats that as a failed read. After a refused reply
  // the rest of that connection's bytes are dropped unread: nothing the server
  // says after refusing may open a session the client did not ask for.
  std::optional<std::vector<uint8_t>> ProcessRecvData(const std::vector<uint8_t>& data) override;

  // Drops the session: the next handshake starts a new one.
  void Reset();

  HandshakeType NextHandshake() const { return handshakeType_; }
  // A reply of the current connection was refused; cleared by the next OnConnected.
  bool Refused() const { return refused_; }
  uint64_t Session() const { return session_; }
  int32_t HandshakeCount() const { return handshakeCount_; }
  int64_t SendBytes() const { return sendBytes_; }
  int64_t RecvBytes() const { return recvBytes_; }
  const RingBuffer& History() const { return sendBuffer_; }

  // The primitives of the wire format, shared with the game server.
  static std::array<uint8_t, 8> Hash(std::span<const uint8_t> data);
  static std::array<uint8_t, 8> HMAC(std::span<const uint8_t, 8> x, std::span<const uint8_t, 8> y);
  static std::array<uint8_t, 32> NewRC4Key(std::span<const uint8_t, 8> secret);
  static Crypto::RC4 NewRC4Cipher(std::span<const uint8_t, 8> secret);
  // Length prefix and UTF-8 text; none for a text of more than 65,535 bytes.
  static std::optional<std::vector<uint8_t>> Frame(std::string_view text);
  // The resumption proof of the first three lines of a resumption request.
  static std::array<uint8_t, 8> Proof(std::string_view lines, std::span<const uint8_t, 8> secret);

 private:
  bool SendRequest(std::string_view text);
  bool SendNewConnReq(const std::string& version);
  bool SendReuseConnReq();
  bool HandleNewConnResp(std::string_view text);
  bool HandleReuseConnResp(std::string_view text);

  bool handshaked_ = false;
  bool refused_ = false;
  HandshakeType handshakeType_ = HandshakeType::kNewConn;
  int32_t handshakeCount_ = 0;
  uint64_t privKey_ = 0;
  uint64_t session_ = 0;
  std::array<uint8_t, 8> secret_{};
  std::optional<Crypto::RC4> encodeCipher_;
  std::optional<Crypto::RC4> decodeCipher_;
  int64_t sendBytes_ = 0;
  int64_t recvBytes_ = 0;
  RingBuffer sendBuffer_;
  std::vector<uint8_t> recvStream_;
  Sender sender_;
};

}  // namespace Fenwrit::Network
