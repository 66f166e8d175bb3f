#pragma once
// Diffie-Hellman key agreement in the field of the prime p = 2^64 - 59 with
// generator 5, all in unsigned 64-bit integers. The size is fixed by the game
// server: it lets both ends derive one key, and no more than that.

#include <cstdint>

#include "engine/reflect/object.h"

namespace Fenwrit::Crypto {

class DH64 {
 public:
  static void Describe(Engine::Class<DH64>& type);

  static constexpr uint64_t p = 0xFFFFFFFFFFFFFFC5ull;
  static constexpr uint64_t g = 5;

  // A random non-zero key from the system's secure random source.
  static uint64_t PrivateKey();
  // g^privKey mod p. Throws ArgumentError "must great than zero" for 0.
  static uint64_t PublicKey(uint64_t privKey);
  // pubKey^privKey mod p. Throws ArgumentError "must great than zero" when either is 0.
  static uint64_t Secret(uint64_t privKey, uint64_t pubKey);

  // a * b mod p for a < p, by doubling and adding, without 128-bit arithmetic.
  static uint64_t MulModP(uint64_t a, uint64_t b);
  // a^b mod p for a < p and b >= 1.
  static uint64_t PowModP(uint64_t a, uint64_t b);
  // PowModP after refusing a zero base or exponent and reducing the base.
  static uint64_t SafePowModP(uint64_t a, uint64_t b);
};

}  // namespace Fenwrit::Crypto
