// The match word (--key): both sides stretch it with Argon2id, salted with both sides' nonces of
// this match, prove the result to each other, and authenticate every packet of the match with
// keys drawn from it. The word itself never crosses the network, and one guess at it from a
// captured handshake costs a whole Argon2id run. All of it is libsodium's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kNonceBytes = 16;
constexpr size_t kProofBytes = 32;
constexpr size_t kTagBytes = 32;  // what authentication adds to every packet of a keyed match
using Nonce = std::array<uint8_t, kNonceBytes>;
using Proof = std::array<uint8_t, kProofBytes>;
using SubKey = std::array<uint8_t, 32>;

// Argon2id's cost: passes over memBytes of memory.
struct KeyCost {
  uint64_t passes = 0;
  size_t memBytes = 0;
};
// The game's: 3 passes over 64 MiB.
extern const KeyCost kMatchKeyCost;
// The least libsodium allows (1 pass over 8 KiB), for tests only: the sanitizers make the real
// cost slow and tests need no protection from guessing.
extern const KeyCost kTestKeyCost;

// The keys of one keyed match, drawn from the stretched word.
struct MatchKey {
  SubKey joinerProof{};
  SubKey hostProof{};
  SubKey joinerPackets{};  // joiner -> host
  SubKey hostPackets{};    // host -> joiner
};

// Starts libsodium (once); false with the reason in error.
bool StartCrypto(std::string& error);

// A nonce from the system's random source (after StartCrypto).
Nonce RandomNonce();

// Stretches the word salted with both nonces; false with the reason in error (out of memory).
bool DeriveMatchKey(const std::string& word, const Nonce& hostNonce, const Nonce& joinNonce,
                    const KeyCost& cost, MatchKey& key, std::string& error);

// One side's proof that it knows the word: a MAC of both nonces under that side's proof key.
Proof MakeProof(const SubKey& proofKey, const Nonce& hostNonce, const Nonce& joinNonce);
bool CheckProof(const SubKey& proofKey, const Nonce& hostNonce, const Nonce& joinNonce,
                const Proof& proof);

// A packet's tag is appended to it; Open checks and removes it, false when the packet was
// changed (or is too short to carry one).
void SealPacket(const SubKey& key, std::vector<uint8_t>& bytes);
bool OpenPacket(const SubKey& key, const uint8_t* data, size_t size, size_t& payload);

// Overwrites the keys (when a match ends or a stranger is refused).
void Wipe(MatchKey& key);
