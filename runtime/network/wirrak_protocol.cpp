/*
 * Runs the client's side of the handshake, then passes both directions through their ciphers while
 * counting stream bytes. OnConnected sends the request that handshakeType_ selects, and
 * ProcessRecvData collects the reply and gives it to the matching handler. Until a reply is
 * accepted no bytes are decrypted. The ciphers, byte counts and history ring outlive a lost
 * connection, because a resumption needs all of them; Reset gives them up together.
 */
#include "runtime/network/wirrak_protocol.h"

#include <string>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/reflect/class.h"
#include "runtime/network/dh64.h"
#include "runtime/network/wire_codec.h"

namespace Fenwrit::Network {

namespace {

std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

void WirrakProtocol::Describe(Engine::Class<WirrakProtocol, IReuseProtocol>& type) {
  // Scripts give the sender as a function(bytes) -> boolean.
  type.Constructor<int, Engine::Delegate<bool(const std::vector<uint8_t>&)>>();
}

WirrakProtocol::WirrakProtocol(int reuseBufferSize, Sender sender)
    : sendBuffer_(reuseBufferSize), sender_(std::move(sender)) {}

// Two 32-bit hashes run side by side over the same bytes, with unsigned wraparound as part of the
// result. The first fills bytes 0 to 3 and the second bytes 4 to 7, low byte first. Empty input
// yields the two start values.
std::array<uint8_t, 8> WirrakProtocol::Hash(std::span<const uint8_t> data) {
  uint32_t h1 = 5381;
  uint32_t h2 = 1315423911u;
  for (uint8_t c : data) {
    h1 = h1 * 33 + c;
    h2 ^= (h2 >> 2) + (h2 << 5) + c;
  }
  std::array<uint8_t, 8> out{};
  for (int k = 0; k < 4; ++k) {
    out[static_cast<size_t>(k)] = static_cast<uint8_t>(h1 >> (8 * k));
    out[static_cast<size_t>(k) + 4] = static_cast<uint8_t>(h2 >> (8 * k));
  }
  return out;
}

// MD5 over x and y written alternately three times, 48 bytes in all, with the two halves of the
// digest XORed into 8 bytes. The arguments are not interchangeable: Proof puts the secret second,
// NewRC4Key puts it first.
std::array<uint8_t, 8> WirrakProtocol::HMAC(std::span<const uint8_t, 8> x, std::span<const uint8_t, 8> y) {
  uint8_t block[48];
  for (int k = 0; k < 3; ++k) {
    std::copy(x.begin(), x.end(), block + 16 * k);
    std::copy(y.begin(), y.end(), block + 16 * k + 8);
  }
  const std::array<uint8_t, 16> d = Md5(block);
  std::array<uint8_t, 8> out{};
  for (size_t k = 0; k < 8; ++k) out[k] = static_cast<uint8_t>(d[k] ^ d[k + 8]);
  return out;
}

// Joins four 8-byte parts, part i being the HMAC of the secret and the number i, stored at bytes
// 8i to 8i + 7.
std::array<uint8_t, 32> WirrakProtocol::NewRC4Key(std::span<const uint8_t, 8> secret) {
  std::array<uint8_t, 32> key{};
  for (uint64_t i = 0; i < 4; ++i) {
    const std::array<uint8_t, 8> index = ToLittleEndianUInt64(i);
    const std::array<uint8_t, 8> part = HMAC(secret, index);
    std::copy(part.begin(), part.end(), key.begin() + static_cast<std::ptrdiff_t>(8 * i));
  }
  return key;
}

Crypto::RC4 WirrakProtocol::NewRC4Cipher(std::span<const uint8_t, 8> secret) { return Crypto::RC4(NewRC4Key(secret)); }

std::optional<std::vector<uint8_t>> WirrakProtocol::Frame(std::string_view text) {
  if (text.size() > kMaxHandshakeText) return std::nullopt;
  std::vector<uint8_t> frame;
  frame.reserve(text.size() + kPacketHeaderSize);
  // The length goes high byte first, unlike the little-endian integers elsewhere in the format:
  // 300 bytes are announced as 1, 44.
  frame.push_back(static_cast<uint8_t>(text.size() >> 8));
  frame.push_back(static_cast<uint8_t>(text.size()));
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

std::array<uint8_t, 8> WirrakProtocol::Proof(std::string_view lines, std::span<const uint8_t, 8> secret) {
  return HMAC(Hash(BytesOf(lines)), secret);
}

bool WirrakProtocol::SendRequest(std::string_view text) {
  std::optional<std::vector<uint8_t>> frame = Frame(text);
  if (!frame) {
    Engine::Log::Errorf("WirrakProtocol handshake text of {} bytes is too long to frame", text.size());
    return false;
  }
  return sender_(*frame);
}

bool WirrakProtocol::SendNewConnReq(const std::string& version) {
  // The private key has to stay in the member until the reply arrives, since HandleNewConnResp
  // combines it with the server's key.
  privKey_ = Crypto::DH64::PrivateKey();
  const uint64_t publicKey = Crypto::DH64::PublicKey(privKey_);
  // Split at the newlines this is five fields: "0", the public key, two empty ones and the
  // version.
  const std::string text = "0\n" + Base64Encode(ToLittleEndianUInt64(publicKey)) + "\n\n\n" + version;
  return SendRequest(text);
}

bool WirrakProtocol::SendReuseConnReq() {
  // Raised before the text is built, so the first resumption of a session sends 1.
  ++handshakeCount_;
  // The proof covers these three lines including the last newline, then follows as the fourth
  // line. Session 7, first resumption, 500 bytes received gives "7\n1\n500\n" as the proven text.
  const std::string lines =
      std::to_string(session_) + "\n" + std::to_string(handshakeCount_) + "\n" + std::to_string(recvBytes_) + "\n";
  return SendRequest(lines + Base64Encode(Proof(lines, secret_)));
}

void WirrakProtocol::OnConnected(bool success, const std::string& version) {
  handshaked_ = false;
  refused_ = false;
  // A reply cut short belongs to the connection that is gone; never let it
  // decide the next one's handshake.
  recvStream_.clear();
  // A failed connect or a loss keeps the session, so the next successful connection still asks to
  // resume it.
  if (!success) return;
  const bool sent = handshakeType_ == HandshakeType::kReuseConn ? SendReuseConnReq() : SendNewConnReq(version);
  if (!sent) Reset();
}

bool WirrakProtocol::HandleNewConnResp(std::string_view text) {
  const std::vector<std::string> parts = Engine::Split(text, '\n');
  uint64_t session = 0;
  if (parts.size() != 2 || !ParseUInt64(parts[0], session)) return false;
  session_ = session;
  const std::vector<uint8_t> key = Base64Decode(parts[1]);
  const uint64_t serverKey = FromLittleEndianUInt64(key);
  const uint64_t secret = Crypto::DH64::Secret(privKey_, serverKey);
  secret_ = ToLittleEndianUInt64(secret);
  encodeCipher_.emplace(NewRC4Cipher(secret_));
  decodeCipher_.emplace(NewRC4Cipher(secret_));
  // Set only once the key has proved usable; from here the next OnConnected resumes instead of
  // starting anew.
  handshakeType_ = HandshakeType::kReuseConn;
  return true;
}

bool WirrakProtocol::HandleReuseConnResp(std::string_view text) {
  const std::vector<std::string> parts = Engine::Split(text, '\n');
  int64_t received = 0;
  int64_t status = 0;
  if (parts.size() != 2 || !ParseInt64(parts[0], received) || !ParseInt64(parts[1], status) || status != 200)
    return false;
  // The server cannot have received a negative count or more than was ever sent; such a reply is
  // refused.
  if (received < 0 || received > sendBytes_) return false;
  if (received == sendBytes_) return true;
  // With 1000 bytes sent and 900 received, 100 are missing. They must still be in the ring,
  // otherwise the stream would have a gap and the resumption is refused.
  const int64_t missing = sendBytes_ - received;
  if (missing > sendBuffer_.Length()) return false;
  const std::optional<std::vector<uint8_t>> resend = sendBuffer_.Read(static_cast<int>(missing));
  // These bytes are already encrypted and counted, so they go straight to the sender; passing them
  // through ProcessSendData would advance the cipher and the count twice. They also leave before
  // HandshakeCompleted lets new data out.
  return resend && sender_(*resend);
}

std::optional<std::vector<uint8_t>> WirrakProtocol::ProcessRecvData(const std::vector<uint8_t>& data) {
  Engine::Ref<WirrakProtocol> keep(this);  // a handler may drop the last other reference
  if (handshaked_) {
    // Counts ciphertext as it arrives, because this total is what the next resumption request
    // reports.
    recvBytes_ += static_cast<int64_t>(data.size());
    if (!decodeCipher_) return std::nullopt;
    return decodeCipher_->XORKeyStream(data);
  }
  if (refused_) return std::nullopt;
  // A reply may come in pieces. If the prefix says 5 and only 3 text bytes are here, they wait for
  // the next call.
  recvStream_.insert(recvStream_.end(), data.begin(), data.end());
  if (recvStream_.size() < kPacketHeaderSize) return std::nullopt;
  const size_t length = size_t{recvStream_[0]} << 8 | recvStream_[1];
  if (recvStream_.size() - kPacketHeaderSize < length) return std::nullopt;

  const auto textBegin = recvStream_.begin() + kPacketHeaderSize;
  const auto textEnd = textBegin + static_cast<std::ptrdiff_t>(length);
  const std::string text(textBegin, textEnd);
  // Bytes behind the reply in the same read already belong to the encrypted stream and are decoded
  // further down.
  std::vector<uint8_t> rest(textEnd, recvStream_.end());
  recvStream_.clear();

  // Noted before the handler runs, because both a successful new session and Reset change
  // handshakeType_.
  const bool newSession = handshakeType_ == HandshakeType::kNewConn;
  const bool accepted = newSession ? HandleNewConnResp(text) : HandleReuseConnResp(text);
  if (!accepted) {
    // Reset comes before the event so that handlers find the old session gone. It does not touch
    // refused_, which is set separately.
    Reset();
    refused_ = true;
    if (!newSession) ReuseFailed.Raise();
    return std::nullopt;
  }
  // Must be set before the event: Transport answers it by flushing its send buffer, and that flush
  // checks Handshaked.
  handshaked_ = true;
  HandshakeCompleted.Raise();
  // A handler may have dropped the session meanwhile.
  if (rest.empty() || !handshaked_ || !decodeCipher_) return std::nullopt;
  recvBytes_ += static_cast<int64_t>(rest.size());
  return decodeCipher_->XORKeyStream(rest);
}

std::vector<uint8_t> WirrakProtocol::ProcessSendData(const std::vector<uint8_t>& data) {
  if (!encodeCipher_) throw Engine::ArgumentError("WirrakProtocol has no session to send on");
  std::vector<uint8_t> cipher = encodeCipher_->XORKeyStream(data);
  // Counted and stored whether or not the write later succeeds, so that a resumption can supply
  // what was lost.
  sendBytes_ += static_cast<int64_t>(cipher.size());
  sendBuffer_.Write(cipher);
  return cipher;
}

// Leaves session_, secret_ and privKey_ as they are; the next new session overwrites them.
// refused_ also stays, until OnConnected clears it.
void WirrakProtocol::Reset() {
  handshakeType_ = HandshakeType::kNewConn;
  handshakeCount_ = 0;
  encodeCipher_.reset();
  decodeCipher_.reset();
  sendBytes_ = 0;
  recvBytes_ = 0;
  sendBuffer_.Clear();
  recvStream_.clear();
  handshaked_ = false;
}

}  // namespace Fenwrit::Network
