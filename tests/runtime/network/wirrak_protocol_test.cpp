// The session protocol against a scripted server made of the same primitives:
// framing, assembly of split replies, resumption and every refusal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/text.h"
#include "runtime/network/dh64.h"
#include "runtime/network/ring_buffer.h"
#include "runtime/network/wire_codec.h"
#include "runtime/network/wirrak_protocol.h"

namespace {

using Fenwrit::Crypto::DH64;
using Fenwrit::Network::RingBuffer;
using Fenwrit::Network::WirrakProtocol;
namespace wire = Fenwrit::Network;
using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

std::string TextOf(const Bytes& frame) {
  EXPECT_GE(frame.size(), 2u);
  // The prefix is two bytes, high byte first, and does not count itself: 0x01 0x02 announces 258
  // bytes of text in a frame of 260.
  const size_t n = size_t{frame[0]} << 8 | frame[1];
  EXPECT_EQ(frame.size(), n + 2);
  return std::string(frame.begin() + 2, frame.end());
}

Bytes Frame(const std::string& text) { return *WirrakProtocol::Frame(text); }

// One protocol, the frames it wrote, and the server side of its session.
struct Link {
  std::vector<Bytes> written;
  bool connected = true;
  int handshakes = 0;
  int refusals = 0;
  // The lambda keeps `this`, so a Link must not move. Clearing `connected` is how a test makes the
  // sender refuse.
  Engine::Ref<WirrakProtocol> protocol = Engine::MakeRef<WirrakProtocol>(64, [this](const Bytes& b) {
    if (!connected) return false;
    written.push_back(b);
    return true;
  });
  // Empty until NewSessionReply fills them, so a test must call that before it encrypts or
  // decrypts as the server.
  std::optional<Fenwrit::Crypto::RC4> serverOut, serverIn;
  std::array<uint8_t, 8> secret{};

  Link() {
    protocol->HandshakeCompleted.Add([this] { ++handshakes; });
    protocol->ReuseFailed.Add([this] { ++refusals; });
  }

  // Answers the new-session request last written, as the server would.
  Bytes NewSessionReply(uint64_t session = 42) {
    // Reads the last frame written, so the protocol must have sent its new-session request first.
    const std::vector<std::string> lines = Engine::Split(TextOf(written.back()), '\n');
    EXPECT_EQ(lines.size(), 5u);
    const uint64_t clientKey = wire::FromLittleEndianUInt64(wire::Base64Decode(lines[1]));
    const uint64_t own = 0x5555AAAA1234ull;
    // The server combines its private number with the client's public key; the client reaches the
    // same value from its own private number and the public key in the reply.
    secret = wire::ToLittleEndianUInt64(DH64::Secret(own, clientKey));
    // Two ciphers from one key, because each use advances a cipher's state. With one shared
    // cipher, sending would shift the keystream used for receiving.
    serverOut.emplace(WirrakProtocol::NewRC4Cipher(secret));
    serverIn.emplace(WirrakProtocol::NewRC4Cipher(secret));
    return Frame(std::to_string(session) + "\n" + wire::Base64Encode(wire::ToLittleEndianUInt64(DH64::PublicKey(own))));
  }

  void Stream() {
    protocol->OnConnected(true, "1.0.0");
    ASSERT_FALSE(protocol->ProcessRecvData(NewSessionReply()));
    ASSERT_TRUE(protocol->Handshaked());
  }
};

TEST(WirrakProtocol, NewSessionRequestIsFiveFramedLines) {
  Link link;
  // The é takes two bytes in UTF-8, so a prefix that counted characters would come out one short.
  link.protocol->OnConnected(true, "1.2.3-é");
  ASSERT_EQ(link.written.size(), 1u);
  const std::string text = TextOf(link.written[0]);  // TextOf checks the byte count of the prefix
  const std::vector<std::string> lines = Engine::Split(text, '\n');
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "0");
  // Base64 turns each started group of three bytes into four characters, so an 8-byte key takes
  // 12.
  EXPECT_EQ(lines[1].size(), 12u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "1.2.3-é");
  EXPECT_FALSE(link.protocol->Handshaked());
}

TEST(WirrakProtocol, AReplyArrivingByteByByteCompletesOnItsLastByte) {
  Link link;
  link.protocol->OnConnected(true, "v");
  Bytes reply = link.NewSessionReply();
  // Has to follow NewSessionReply, which creates this cipher. The frame itself is plain; only the
  // bytes after it are encrypted.
  const Bytes hello = link.serverOut->XORKeyStream(B("hello"));
  reply.insert(reply.end(), hello.begin(), hello.end());
  const size_t frameEnd = reply.size() - hello.size();
  std::string delivered;
  for (size_t i = 0; i < reply.size(); ++i) {
    std::optional<Bytes> out = link.protocol->ProcessRecvData(Bytes{reply[i]});
    // After step i the protocol has seen i + 1 bytes, so the count turns to 1 on the frame's last
    // byte and must not rise again.
    EXPECT_EQ(link.handshakes, i + 1 >= frameEnd ? 1 : 0) << i;
    if (i + 1 <= frameEnd) {
      EXPECT_FALSE(out) << i;
    }
    if (out) delivered.append(out->begin(), out->end());
  }
  EXPECT_EQ(delivered, "hello");
  // Only the five stream bytes count; those of the handshake frame do not.
  EXPECT_EQ(link.protocol->RecvBytes(), 5);
  EXPECT_EQ(link.protocol->Session(), 42u);
}

TEST(WirrakProtocol, StreamBytesInTheReplysReadComeOutAfterTheHandshake) {
  Link link;
  link.protocol->OnConnected(true, "v");
  Bytes reply = link.NewSessionReply();
  const Bytes tail = link.serverOut->XORKeyStream(B("first words"));
  reply.insert(reply.end(), tail.begin(), tail.end());
  bool handshakeFirst = false;
  // The handler runs inside ProcessRecvData. A count still at 0 shows that the handshake is
  // announced before the tail of the same read is processed.
  link.protocol->HandshakeCompleted.Add([&] { handshakeFirst = link.protocol->RecvBytes() == 0; });
  std::optional<Bytes> out = link.protocol->ProcessRecvData(reply);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, B("first words"));
  EXPECT_TRUE(handshakeFirst);
  EXPECT_EQ(link.protocol->RecvBytes(), 11);
}

TEST(WirrakProtocol, EachDirectionIsItsOwnStreamFromTheSameKey) {
  Link link;
  link.Stream();
  const Bytes sent = link.protocol->ProcessSendData(B("ping"));
  EXPECT_EQ(link.serverIn->XORKeyStream(sent), B("ping"));
  const Bytes pong = link.serverOut->XORKeyStream(B("pong"));
  EXPECT_EQ(*link.protocol->ProcessRecvData(pong), B("pong"));
  EXPECT_EQ(sent[0] ^ 'p', pong[0] ^ 'p');  // both began with the first keystream byte
  EXPECT_EQ(link.protocol->SendBytes(), 4);
}

TEST(WirrakProtocol, ResumptionResendsWhatTheServerLacks) {
  Link link;
  link.Stream();
  Bytes all;
  for (int i = 0; i < 10; ++i) {  // 100 bytes through a ring of 64: it wraps
    // Keeps the encrypted bytes, since these are what a resumption must repeat.
    const Bytes c = link.protocol->ProcessSendData(B("0123456789"));
    all.insert(all.end(), c.begin(), c.end());
  }
  struct Case {
    int64_t serverHas;
    size_t resent;
  };
  int count = 0;
  // 100 bytes were sent, so the server lacks 100 minus what it has. At 36 that is 64, the whole
  // ring and the most that can be resent.
  for (const Case& c : {Case{100, 0}, Case{90, 10}, Case{36, 64}}) {
    link.protocol->OnConnected(false, "v");
    link.written.clear();
    link.protocol->OnConnected(true, "v");
    ++count;
    const std::vector<std::string> lines = Engine::Split(TextOf(link.written.at(0)), '\n');
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "42");
    // The number of the resumption within this session: 1, 2, 3. It is part of the signed text, so
    // the proof differs each time.
    EXPECT_EQ(lines[1], std::to_string(count));
    EXPECT_EQ(lines[2], "0");
    // The proof covers the first three lines including the newline after the third.
    const std::string signedPart = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
    EXPECT_EQ(lines[3], wire::Base64Encode(WirrakProtocol::Proof(signedPart, link.secret)));

    EXPECT_FALSE(link.protocol->ProcessRecvData(Frame(std::to_string(c.serverHas) + "\n200")));
    EXPECT_TRUE(link.protocol->Handshaked());
    ASSERT_EQ(link.written.size(), c.resent ? 2u : 1u);
    if (c.resent) {
      // The resent bytes equal the ones first sent. Encrypting them anew would use later keystream
      // and the server could not read them.
      EXPECT_EQ(link.written[1], Bytes(all.end() - static_cast<std::ptrdiff_t>(c.resent), all.end()));
    }
  }
  EXPECT_EQ(link.refusals, 0);
}

TEST(WirrakProtocol, RefusedResumptionsDropTheSession) {
  // Some of these fail on arithmetic: 101 is more than the 100 bytes sent, 35 would need 65 bytes
  // from a ring of 64, and 100 minus the lowest 64-bit number overflows.
  for (const char* reply :
       {"10\n200\n", "10\n201", "x\n200", "101\n200", "-1\n200", "-9223372036854775808\n200", "35\n200", "10"}) {
    Link link;
    link.Stream();
    for (int i = 0; i < 10; ++i) link.protocol->ProcessSendData(B("0123456789"));
    link.protocol->OnConnected(false, "v");
    link.protocol->OnConnected(true, "v");
    // Drops the resumption request from the record, so an empty list below means that the refusal
    // itself wrote nothing.
    link.written.clear();
    EXPECT_FALSE(link.protocol->ProcessRecvData(Frame(reply)));
    EXPECT_EQ(link.refusals, 1) << reply;
    EXPECT_TRUE(link.written.empty()) << reply;
    EXPECT_EQ(link.protocol->NextHandshake(), WirrakProtocol::HandshakeType::kNewConn);
    EXPECT_EQ(link.protocol->SendBytes(), 0);
    // The next connection starts a new session.
    link.protocol->OnConnected(true, "v");
    // A first line of 0 asks for a new session; a resumption would begin with 42.
    EXPECT_TRUE(Engine::StartsWith(TextOf(link.written.back()), "0\n")) << reply;
  }
}

TEST(WirrakProtocol, ARefusedNewSessionReplyIsSilent) {
  // The last session number is 2^64, one more than an unsigned 64-bit integer can hold.
  for (const char* reply : {"42", "42\nAAAAAAAAAAA=\nx", "-4\nAAAAAAAAAAA=", "18446744073709551616\nAAAAAAAAAAA="}) {
    Link link;
    link.protocol->OnConnected(true, "v");
    EXPECT_FALSE(link.protocol->ProcessRecvData(Frame(reply)));
    EXPECT_FALSE(link.protocol->Handshaked());
    // ReuseFailed is about resumptions, so it stays quiet here as well.
    EXPECT_EQ(link.handshakes + link.refusals, 0) << reply;
  }
}

TEST(WirrakProtocol, AnUnusableServerKeyFailsTheRead) {
  for (const char* reply : {"1\n!!!!", "1\nAAAA", "1\nAAAAAAAAAAA="}) {  // not Base64, too short, zero
    Link link;
    link.protocol->OnConnected(true, "v");
    EXPECT_THROW(link.protocol->ProcessRecvData(Frame(reply)), Engine::Error) << reply;
    EXPECT_FALSE(link.protocol->Handshaked());
    // The connection fails; the next one is not decided by these bytes.
    link.protocol->OnConnected(false, "v");
    link.protocol->OnConnected(true, "v");
    EXPECT_FALSE(link.protocol->ProcessRecvData(link.NewSessionReply()));
    EXPECT_TRUE(link.protocol->Handshaked()) << reply;
  }
}

TEST(WirrakProtocol, APartialReplyDiesWithItsConnection) {
  Link link;
  link.protocol->OnConnected(true, "v");
  const Bytes stale = link.NewSessionReply(7);
  // Five bytes are the prefix and three characters of text. Were they kept, the next reply would
  // be read as the rest of this frame.
  link.protocol->ProcessRecvData(Bytes(stale.begin(), stale.begin() + 5));
  link.protocol->OnConnected(false, "v");
  link.protocol->OnConnected(true, "v");
  EXPECT_FALSE(link.protocol->ProcessRecvData(link.NewSessionReply(8)));
  EXPECT_TRUE(link.protocol->Handshaked());
  EXPECT_EQ(link.protocol->Session(), 8u);
}

TEST(WirrakProtocol, AHandshakeTextThatCannotBeFramedIsRefused) {
  Link link;
  // The version alone fills the largest length two bytes can state, and the other lines push the
  // text beyond it.
  link.protocol->OnConnected(true, std::string(65535, 'v'));
  EXPECT_TRUE(link.written.empty());
  EXPECT_EQ(link.protocol->NextHandshake(), WirrakProtocol::HandshakeType::kNewConn);
  EXPECT_FALSE(WirrakProtocol::Frame(std::string(65536, 'v')));
  EXPECT_EQ(WirrakProtocol::Frame(std::string(65535, 'v'))->size(), 65537u);
}

TEST(WirrakProtocol, ARefusingSenderResetsTheSession) {
  Link link;
  link.Stream();
  link.protocol->OnConnected(false, "v");
  // A session exists, so the next connect would ask to resume it; the sender refuses that request.
  link.connected = false;
  link.protocol->OnConnected(true, "v");
  EXPECT_EQ(link.protocol->NextHandshake(), WirrakProtocol::HandshakeType::kNewConn);
  EXPECT_EQ(link.protocol->HandshakeCount(), 0);
}

TEST(RingBuffer, KeepsTheMostRecentBytesOldestFirst) {
  RingBuffer ring(8);
  ring.Write(B("abcde"));
  // 5 + 6 = 11 bytes in a ring of 8: the oldest three are overwritten and the write position wraps
  // to 3.
  ring.Write(B("fghijk"));
  EXPECT_EQ(ring.Length(), 8);
  EXPECT_EQ(ring.WritePosition(), 3);
  EXPECT_EQ(*ring.Read(6), B("fghijk"));
  EXPECT_EQ(*ring.Read(8), B("defghijk"));
  EXPECT_EQ(*ring.Read(2), B("jk"));
  EXPECT_FALSE(ring.Read(9));
  // The range is "123456789x", ten bytes. A write that fills the whole ring starts it afresh, so
  // the position ends at 0 and not at (3 + 10) mod 8 = 5.
  ring.Write(B("0123456789xyz"), 1, 10);  // longer than the ring: its last 8 bytes
  EXPECT_EQ(*ring.Read(8), B("3456789x"));
  EXPECT_EQ(ring.WritePosition(), 0);
  ring.Clear();
  EXPECT_EQ(ring.Length(), 0);
  EXPECT_FALSE(ring.Read(1));
  // Reading nothing succeeds with an empty result even on an empty ring, unlike a read of more
  // than it holds, which gives no value.
  EXPECT_EQ(*ring.Read(0), Bytes{});
}

TEST(RingBuffer, RefusesRangesOutsideTheData) {
  EXPECT_THROW(RingBuffer(0), Engine::ArgumentError);
  RingBuffer ring(4);
  const Bytes data = B("abc");
  EXPECT_THROW(ring.Write(data, -1, 1), Engine::ArgumentError);
  EXPECT_THROW(ring.Write(data, 2, 2), Engine::ArgumentError);
  // An offset past the end is refused even for zero bytes, while offset 3, exactly the end, is
  // accepted below.
  EXPECT_THROW(ring.Write(data, 4, 0), Engine::ArgumentError);
  EXPECT_THROW(ring.Write(data, 0, -1), Engine::ArgumentError);
  EXPECT_THROW(ring.Read(-1), Engine::ArgumentError);
  ring.Write(data, 3, 0);
  EXPECT_EQ(ring.Length(), 0);
}

}  // namespace
