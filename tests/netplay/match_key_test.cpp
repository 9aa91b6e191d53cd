// The match word's keys: each side's proof holds only for the same word and both nonces of the
// same match, and a sealed packet changed anywhere does not open.
#include "netplay/match_key.h"

#include <gtest/gtest.h>

namespace {

// A failed derivation is recorded by EXPECT and the key still returned, since gtest's ASSERT
// cannot be used in a function that returns a value.
MatchKey derived(const std::string& word, const Nonce& host, const Nonce& join) {
  MatchKey key;
  std::string error;
  EXPECT_TRUE(DeriveMatchKey(word, host, join, kTestKeyCost, key, error)) << error;
  return key;
}

}  // namespace

TEST(MatchKey, ProofsHoldOnlyForTheSameWordNoncesAndSide) {
  std::string error;
  ASSERT_TRUE(StartCrypto(error)) << error;
  const Nonce h = RandomNonce(), j = RandomNonce(), other = RandomNonce();
  // Equal nonces would make the swapped case below identical to the genuine one, and its proof
  // would then rightly hold.
  ASSERT_NE(h, j);
  const MatchKey key = derived("kappa", h, j);
  const Proof joiner = MakeProof(key.joinerProof, h, j);
  // The key is derived afresh here, so this also shows that two separate derivations from the same
  // inputs agree.
  EXPECT_TRUE(CheckProof(derived("kappa", h, j).joinerProof, h, j, joiner));
  struct Case {
    const char* what;
    SubKey proofKey;
    Nonce host, join;
  } cases[] = {
      {"another word", derived("kappb", h, j).joinerProof, h, j},
      {"no word", derived("", h, j).joinerProof, h, j},
      {"another host nonce", derived("kappa", other, j).joinerProof, other, j},
      {"another joiner nonce", derived("kappa", h, other).joinerProof, h, other},
      {"the nonces swapped", derived("kappa", j, h).joinerProof, j, h},
      {"the host's key (a proof sent back)", key.hostProof, h, j},
  };
  for (const Case& c : cases) EXPECT_FALSE(CheckProof(c.proofKey, c.host, c.join, joiner)) << c.what;
  // The four keys are distinct.
  EXPECT_NE(key.joinerProof, key.hostProof);
  EXPECT_NE(key.joinerPackets, key.hostPackets);
  EXPECT_NE(key.joinerProof, key.joinerPackets);
}

TEST(MatchKey, AChangedPacketDoesNotOpen) {
  std::string error;
  ASSERT_TRUE(StartCrypto(error)) << error;
  const MatchKey key = derived("word", RandomNonce(), RandomNonce());
  std::vector<uint8_t> packet = {5, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<uint8_t> plain = packet;
  SealPacket(key.joinerPackets, packet);
  // Sealing grows the packet by the tag alone: 10 bytes become 10 + kTagBytes, and opening reports
  // a payload of 10 again.
  ASSERT_EQ(packet.size(), plain.size() + kTagBytes);
  size_t payload = 0;
  ASSERT_TRUE(OpenPacket(key.joinerPackets, packet.data(), packet.size(), payload));
  EXPECT_EQ(payload, plain.size());
  EXPECT_FALSE(OpenPacket(key.hostPackets, packet.data(), packet.size(), payload));
  // The loop runs over the sealed size, so the added tag bytes are covered too; each pass flips
  // one bit in a fresh copy.
  for (size_t i = 0; i < packet.size(); ++i) {
    std::vector<uint8_t> changed = packet;
    changed[i] ^= 0x01;
    EXPECT_FALSE(OpenPacket(key.joinerPackets, changed.data(), changed.size(), payload)) << i;
  }
  EXPECT_FALSE(OpenPacket(key.joinerPackets, packet.data(), packet.size() - 1, payload));
  // Shorter than a tag: subtracting kTagBytes from this unsigned size would wrap round to a huge
  // payload length, so it has to be refused.
  EXPECT_FALSE(OpenPacket(key.joinerPackets, packet.data(), kTagBytes - 1, payload));
}
