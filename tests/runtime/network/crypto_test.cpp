// The link's primitives against values computed apart from this project, so a
// mistake that our client and our server share still shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "runtime/network/dh64.h"
#include "runtime/network/rc4.h"
#include "runtime/network/wire_codec.h"
#include "runtime/network/wirrak_protocol.h"

namespace {

using Fenwrit::Crypto::DH64;
using Fenwrit::Crypto::RC4;
using Fenwrit::Network::WirrakProtocol;
namespace wire = Fenwrit::Network;

// Checks key exchange, key derivation, stream cipher, proof, Base64 and number parsing, mostly
// against fixed expected values. The first test walks the whole chain: a private key gives a
// public key, the peer's public key gives the shared secret, and the secret's bytes feed both the
// cipher key and the proof. The others take one primitive at a time, with its limits and the input
// it refuses. Bytes and Hex turn text into bytes and bytes into comparable text.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Two lower-case digits a byte, high half first, so the byte 10 becomes `0a` and positions stay
// aligned.
std::string Hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(LinkCrypto, AgreesWithTheReferenceHandshake) {
  // A fixed private key in place of a random one makes every later value in this test repeatable.
  const uint64_t clientKey = 0x0123456789ABCDEFull;
  EXPECT_EQ(wire::Base64Encode(wire::ToLittleEndianUInt64(DH64::PublicKey(clientKey))), "gaGn9HTqX0Q=");

  // A public key travels as eight little-endian bytes in Base64. Reading them in the other order
  // would give a different number and so a different secret.
  const uint64_t serverPublic = wire::FromLittleEndianUInt64(wire::Base64Decode("CXFKS2Yy340="));
  const uint64_t secret = DH64::Secret(clientKey, serverPublic);
  EXPECT_EQ(secret, 0xEEB6C7ECE537EAE8ull);

  // The lowest byte comes first: the secret ending in EAE8 starts here with E8, EA. Both the
  // cipher key and the proof are computed from these bytes.
  const std::array<uint8_t, 8> secretBytes = wire::ToLittleEndianUInt64(secret);
  const std::array<uint8_t, 32> key = WirrakProtocol::NewRC4Key(secretBytes);
  EXPECT_EQ(Hex(key), "169114ab798705b2671dac4046cf7fffb63b2921b3a091b0c280dcf6ae911ec2");

  RC4 cipher(key);
  EXPECT_EQ(Hex(cipher.XORKeyStream(Bytes("hello"))), "80f720ef75");

  EXPECT_EQ(wire::Base64Encode(WirrakProtocol::Proof("42\n1\n5\n", secretBytes)), "95uzH4xaXOo=");
}

TEST(LinkCrypto, HashOfAbcIsTheTwoStringHashes) {
  // The result is eight bytes, hence sixteen hex digits.
  EXPECT_EQ(Hex(WirrakProtocol::Hash(Bytes("abc"))), "8b5c880ba1179b1a");
}

TEST(LinkCrypto, Rc4MatchesTheClassicTestVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  for (const Case& c : {Case{"Key", "Plaintext", "bbf316e8d940af0ad3"}, Case{"Wiki", "pedia", "1021bf0420"},
                        Case{"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}}) {
    // A new cipher for each case, since encrypting moves the stream forward.
    RC4 cipher(Bytes(c.key));
    EXPECT_EQ(Hex(cipher.XORKeyStream(Bytes(c.plain))), c.cipher) << c.key;
  }
}

// The keystream of a 40-bit key from the published RC4 vectors, long enough to
// cross the cipher's blocks of sixteen and its byte-by-byte tail, whole and
// in pieces of every size that lands inside, on or across a block.
TEST(LinkCrypto, Rc4KeystreamMatchesThePublishedVectorsWhateverThePieces) {
  const std::string expected =
      "b2396305f03dc027ccc3524a0a1118a8"
      "6982944f18fc82d589c403a47a0d0919"
      "b68f78c28d15d822234c6cb8c5f6c4ac";
  const std::vector<uint8_t> key{1, 2, 3, 4, 5};
  // 48 takes the stream whole; 15, 16 and 17 fall just short of, on and just past a block.
  for (size_t piece : {48, 1, 3, 7, 8, 15, 16, 17, 31}) {
    RC4 cipher(key);
    std::vector<uint8_t> stream;
    for (size_t done = 0; done < 48; done += piece) {
      // XOR with zeros leaves the bare keystream. The last piece is cut to what remains: pieces of
      // 31 run 31, then 17.
      const std::vector<uint8_t> chunk = cipher.XORKeyStream(std::vector<uint8_t>(std::min(piece, 48 - done), 0));
      stream.insert(stream.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(Hex(stream), expected) << "in pieces of " << piece;
  }
}

TEST(LinkCrypto, Rc4IsOneStreamWhateverTheSplit) {
  const std::vector<uint8_t> key = Bytes("a key of the link");
  const std::vector<uint8_t> text = Bytes("eight by");
  // Two ciphers with the same key: one takes the eight bytes at once, the other takes three, none
  // and five.
  RC4 whole(key), split(key);
  const std::vector<uint8_t> once = whole.XORKeyStream(text);
  std::vector<uint8_t> parts = split.XORKeyStream(std::span(text).first(3));
  EXPECT_TRUE(split.XORKeyStream(std::vector<uint8_t>{}).empty());  // an empty call leaves the stream where it was
  const std::vector<uint8_t> tail = split.XORKeyStream(std::span(text).subspan(3));
  parts.insert(parts.end(), tail.begin(), tail.end());
  EXPECT_EQ(parts, once);

  // Decrypting is the same XOR, but it needs a fresh cipher, as `whole` has already moved past
  // these eight bytes.
  RC4 decrypt(key);
  EXPECT_EQ(decrypt.XORKeyStream(once), text);
}

TEST(LinkCrypto, Rc4RefusesKeysItCannotSchedule) {
  // Keys of 1 to 256 bytes are accepted. The schedule has 256 steps, so a 257th byte could never
  // have an effect.
  EXPECT_THROW(RC4(std::vector<uint8_t>{}), Engine::ArgumentError);
  EXPECT_THROW(RC4(std::vector<uint8_t>(257, 1)), Engine::ArgumentError);
  EXPECT_NO_THROW(RC4(std::vector<uint8_t>(256, 1)));
}

TEST(LinkCrypto, Dh64ArithmeticEdges) {
  const uint64_t p = DH64::p;
  EXPECT_EQ(DH64::PowModP(5, 1), 5u);
  EXPECT_EQ(DH64::PublicKey(2), 25u);
  // p - 1 is -1 modulo p, so its square is 1 and its double is p - 2. These products don't fit in
  // 64 bits, so a plain multiplication would give wrong results.
  EXPECT_EQ(DH64::MulModP(p - 1, p - 1), 1u);
  EXPECT_EQ(DH64::MulModP(p - 1, 2), p - 2);
  // A public key is the secret computed with the generator 5.
  EXPECT_EQ(DH64::PublicKey(0x1234), DH64::Secret(0x1234, 5));
  // A public key at or above p is taken modulo p.
  EXPECT_EQ(DH64::Secret(77, p + 5), DH64::Secret(77, 5));
  // p itself reduces to 0 and yields 0 without an error, unlike a public key given as 0, which is
  // refused.
  EXPECT_EQ(DH64::Secret(77, p), 0u);
  // Fermat: a^(p-1) = 1 for a prime p.
  EXPECT_EQ(DH64::SafePowModP(5, p - 1), 1u);
}

TEST(LinkCrypto, Dh64AgreesBothWays) {
  for (int i = 0; i < 8; ++i) {
    const uint64_t x = DH64::PrivateKey(), y = DH64::PrivateKey();
    ASSERT_NE(x, 0u);
    // Both sides reach 5^(xy) modulo p, whichever exponent is applied first.
    EXPECT_EQ(DH64::Secret(x, DH64::PublicKey(y)), DH64::Secret(y, DH64::PublicKey(x)));
  }
}

TEST(LinkCrypto, Dh64RefusesZero) {
  // The unary plus turns each lambda into a plain function pointer, so the list has one element
  // type. Zero is tried in every argument position.
  for (auto call :
       {+[] { return DH64::PublicKey(0); }, +[] { return DH64::Secret(9, 0); }, +[] { return DH64::Secret(0, 9); }}) {
    // Written out instead of using EXPECT_THROW because the message is compared too, letter for
    // letter.
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "must great than zero");
    }
  }
}

TEST(LinkCrypto, Base64RoundTripsAndRefusesBadText) {
  // Lengths 0 to 6 cover each amount of padding: none, one and two signs.
  for (std::string_view s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    const std::string text = wire::Base64Encode(Bytes(s));
    EXPECT_EQ(wire::Base64Decode(text), Bytes(s)) << text;
  }
  EXPECT_EQ(wire::Base64Encode(Bytes("foobar")), "Zm9vYmFy");
  EXPECT_EQ(wire::Base64Encode(Bytes("fo")), "Zm8=");
  // In order: a length that isn't a multiple of four, a foreign character, too much padding, and
  // padding in the middle or at the start.
  for (std::string_view bad : {"Zm8", "Zm8*", "Z===", "Zm=v", "=m8="})
    EXPECT_THROW(wire::Base64Decode(bad), Engine::FormatError) << bad;
}

TEST(LinkCrypto, DecimalParsingStopsAtTheLimits) {
  uint64_t u = 0;
  EXPECT_TRUE(wire::ParseUInt64("18446744073709551615", u));
  EXPECT_EQ(u, UINT64_MAX);
  // One above the largest value has to be refused, not wrapped round to 0.
  EXPECT_FALSE(wire::ParseUInt64("18446744073709551616", u));
  EXPECT_FALSE(wire::ParseUInt64("", u));
  EXPECT_FALSE(wire::ParseUInt64("+1", u));
  EXPECT_FALSE(wire::ParseUInt64(" 1", u));
  int64_t i = 0;
  // The lowest value has no positive counterpart in 64 bits: its digits alone are refused below,
  // but with the minus sign they are valid.
  EXPECT_TRUE(wire::ParseInt64("-9223372036854775808", i));
  EXPECT_EQ(i, INT64_MIN);
  EXPECT_FALSE(wire::ParseInt64("9223372036854775808", i));
  EXPECT_FALSE(wire::ParseInt64("-", i));
}

}  // namespace
