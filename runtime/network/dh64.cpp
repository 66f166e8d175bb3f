/*
 * Computes keys by repeated squaring on top of a 64-bit modular product. PublicKey and Secret both
 * enter through SafePowModP, which sets up the preconditions of PowModP and MulModP. Both ends get
 * one secret because (g^x)^y equals (g^y)^x.
 */
#include "runtime/network/dh64.h"

#include <openssl/rand.h>

#include <cstring>

#include "engine/base/error.h"
#include "engine/reflect/class.h"

namespace Fenwrit::Crypto {

void DH64::Describe(Engine::Class<DH64>& type) {
  type.Method<&DH64::PrivateKey>("PrivateKey");
  type.Method<&DH64::PublicKey>("PublicKey");
  type.Method<&DH64::Secret>("Secret");
}

uint64_t DH64::PrivateKey() {
  uint64_t key = 0;
  // Zero is drawn again, since SafePowModP refuses it.
  while (key == 0) {
    uint8_t bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw Engine::IOError("no secure random bytes");
    std::memcpy(&key, bytes, sizeof key);
  }
  return key;
}

uint64_t DH64::MulModP(uint64_t a, uint64_t b) {
  uint64_t sum = 0;
  while (b != 0) {
    // sum + a could pass 2^64, so the room left below p is compared first; sum and a both stay
    // below p.
    if (b & 1) sum = sum < p - a ? sum + a : sum - (p - a);
    b >>= 1;
    a = a < p - a ? 2 * a : 2 * a + 59;  // 2a - p, wrapping
  }
  return sum;
}

uint64_t DH64::PowModP(uint64_t a, uint64_t b) {
  // The recursion ends only at 1, so b must not be 0. For b = 5, c is a^2, its square a^4, and the
  // odd bit multiplies in one more a.
  if (b == 1) return a;
  const uint64_t c = PowModP(a, b >> 1);
  uint64_t r = MulModP(c, c);
  if (b & 1) r = MulModP(r, a);
  return r;
}

uint64_t DH64::SafePowModP(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) throw Engine::ArgumentError("must great than zero");
  // One subtraction is enough, as every 64-bit value is below 2p.
  if (a >= p) a -= p;
  return PowModP(a, b);
}

uint64_t DH64::PublicKey(uint64_t privKey) { return SafePowModP(g, privKey); }

uint64_t DH64::Secret(uint64_t privKey, uint64_t pubKey) { return SafePowModP(pubKey, privKey); }

}  // namespace Fenwrit::Crypto
