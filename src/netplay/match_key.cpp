// The match word's keys, proofs and packet tags, from libsodium.
#include "netplay/match_key.h"

#include <sodium.h>

#include <cstring>

// Three passes, one more than libsodium's interactive setting, keep a guess above 50 ms on a fast
// core (vantorel_key_bench).
const KeyCost kMatchKeyCost = {3, crypto_pwhash_MEMLIMIT_INTERACTIVE};
const KeyCost kTestKeyCost = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};

static_assert(kNonceBytes * 2 <= 64);
// crypto_auth takes bare pointers with no lengths, so a size mismatch here would read or write
// past these arrays.
static_assert(sizeof(SubKey) == crypto_auth_KEYBYTES && kTagBytes == crypto_auth_BYTES);
static_assert(kProofBytes == crypto_auth_BYTES);

namespace {

// The KDF reads exactly 8 bytes; the extra one only holds the literal's terminator. Both sides
// need the same text to draw the same keys.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "vtlmatch";

}  // namespace

bool StartCrypto(std::string& error) {
  // A repeated call returns 1, not an error, so only negative values fail.
  if (sodium_init() < 0) {
    error = "the cryptography library (libsodium) could not start";
    return false;
  }
  return true;
}

Nonce RandomNonce() {
  Nonce n;
  randombytes_buf(n.data(), n.size());
  return n;
}

bool DeriveMatchKey(const std::string& word, const Nonce& hostNonce, const Nonce& joinNonce,
                    const KeyCost& cost, MatchKey& key, std::string& error) {
  // The salt: a hash of both nonces, so each match stretches the word anew.
  uint8_t both[kNonceBytes * 2];
  // Host first on both sides: swapped nonces would give another salt, and so other keys.
  std::memcpy(both, hostNonce.data(), kNonceBytes);
  std::memcpy(both + kNonceBytes, joinNonce.data(), kNonceBytes);
  uint8_t salt[crypto_pwhash_SALTBYTES];
  crypto_generichash(salt, sizeof salt, both, sizeof both, nullptr, 0);
  uint8_t master[crypto_kdf_KEYBYTES];
  if (crypto_pwhash(master, sizeof master, word.data(), word.size(), salt, cost.passes,
                    cost.memBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    error = "the match word could not be stretched (out of memory)";
    return false;
  }
  // Position sets the subkey id (joinerProof 1, hostPackets 4), so reordering this list breaks
  // agreement with the other side.
  SubKey* subkeys[] = {&key.joinerProof, &key.hostProof, &key.joinerPackets, &key.hostPackets};
  for (uint64_t i = 0; i < 4; ++i)
    crypto_kdf_derive_from_key(subkeys[i]->data(), subkeys[i]->size(), i + 1, kKdfContext,
                               master);
  // All four subkeys can be derived again from master, so it must not linger on the stack.
  sodium_memzero(master, sizeof master);
  return true;
}

Proof MakeProof(const SubKey& proofKey, const Nonce& hostNonce, const Nonce& joinNonce) {
  uint8_t both[kNonceBytes * 2];
  std::memcpy(both, hostNonce.data(), kNonceBytes);
  std::memcpy(both + kNonceBytes, joinNonce.data(), kNonceBytes);
  Proof p;
  // The message is the same for either side; only the key tells a host's proof from a joiner's.
  crypto_auth(p.data(), both, sizeof both, proofKey.data());
  return p;
}

bool CheckProof(const SubKey& proofKey, const Nonce& hostNonce, const Nonce& joinNonce,
                const Proof& proof) {
  uint8_t both[kNonceBytes * 2];
  std::memcpy(both, hostNonce.data(), kNonceBytes);
  std::memcpy(both + kNonceBytes, joinNonce.data(), kNonceBytes);
  return crypto_auth_verify(proof.data(), both, sizeof both, proofKey.data()) == 0;
}

void SealPacket(const SubKey& key, std::vector<uint8_t>& bytes) {
  const size_t size = bytes.size();
  bytes.resize(size + kTagBytes);
  // The pointers are taken after the resize, which may move the buffer. A 100-byte packet becomes
  // 132, its tag covering the first 100.
  crypto_auth(bytes.data() + size, bytes.data(), size, key.data());
}

bool OpenPacket(const SubKey& key, const uint8_t* data, size_t size, size_t& payload) {
  // Keeps the unsigned subtraction below from wrapping; exactly 32 bytes is an empty payload.
  if (size < kTagBytes) return false;
  // Set before the tag is checked, so payload means something only when the result is true.
  payload = size - kTagBytes;
  return crypto_auth_verify(data + payload, data, payload, key.data()) == 0;
}

void Wipe(MatchKey& key) {
  sodium_memzero(&key, sizeof key);
}
