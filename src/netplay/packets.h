// What two machines playing online say to each other. Every packet is outside input: Decode
// checks its size and every field's range before anything is used, and drops what is not a
// whole, well-formed message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/content_manifest.h"
#include "fighter/computer_choices.h"
#include "input/frame_input.h"
#include "netplay/match_key.h"
#include "shell/random.h"

constexpr uint16_t kProtocolVersion = 7;
constexpr uint16_t kDefaultPort = 7733;
constexpr size_t kMaxPacketBytes = 512;
constexpr int32_t kMaxInputsInPacket = 24;  // the unacknowledged inputs a packet repeats
constexpr int32_t kMaxFrameAdvantage = 64;  // an Inputs packet's frame advantage, either way
constexpr size_t kMaxManifestFiles = 4096;  // the files a handshake compares
constexpr size_t kMaxFilesInPacket = 40;
constexpr size_t kMaxPathInPacket = 200;      // longer paths are not sent
constexpr uint16_t kMaxNamedDifferences = 8;  // the differing files a refusal names
constexpr uint8_t kDelayToChoose = 255;       // Hello: the joiner leaves the delay to the host
constexpr size_t kMaxWatchFrames = 48;        // the frames a WatchInputs packet carries
constexpr uint32_t kMaxWatchedFrame = 10'000'000;  // a battle's most, as a replay's

enum class MessageKind : uint8_t {
  Hello = 1,    // joiner -> host: protocol, content fingerprint, nonce, whether it has a word
  Welcome = 2,  // host -> joiner: accepted or why not, nonce, seed
  Proof = 3,    // both, when a match word is set: proof of the key stretched from it
  Pick = 4,     // both: the side's fighter picked in character select (255: still picking)
  Inputs = 5,  // both: a run of the sender's inputs from a frame, and the last frame it has of ours
  Check = 6,   // both: the checksum of the state after a confirmed frame
  Bye = 7,     // both: leaving, and why
  Manifest = 8,    // host -> joiner, when the fingerprints differ: a run of its content's files
  Difference = 9,  // joiner -> host, once it has them all: one file that differs
  Ping = 10,       // host -> joiner, once it accepts it: the round trip is measured
  Pong = 11,       // joiner -> host: the answer to a ping, with its number
  // Spectators. A watcher connects to the host and says Watch (its protocol and content); the
  // host streams it each battle of the match: WatchStart (what the battle's replay header
  // holds), the confirmed inputs of both sides in order (WatchInputs), and WatchEnd with the
  // frames the players' replays keep. Through a lobby the same messages come inside its Stream.
  Watch = 12,        // spectator -> host
  WatchStart = 13,   // host -> spectator
  WatchInputs = 14,  // host -> spectator: frames from firstFrame on
  WatchEnd = 15,     // host -> spectator: the battle's frames (frame)
};

enum class RefuseReason : uint8_t {
  None = 0,
  Version = 1,  // another protocol version
  Content = 2,  // other characters, roster, stages or effects
  Key = 3,            // the match words differ
  Busy = 4,           // the host already has its opponent
  KeyMissing = 5,     // the host has a match word, the joiner gave none
  KeyUnexpected = 6,  // the joiner gave a match word, the host none
};

enum class ByeReason : uint8_t {
  Left = 0,    // the player left (Escape)
  Desync = 1,  // the checksums differed
  Closed = 2,  // the program was closed
};

// Which side lacks a file the other has, or that both have it with other bytes.
enum class DifferenceKind : uint8_t { Differs = 0, HostLacks = 1, JoinerLacks = 2 };

struct Message {
  MessageKind kind = MessageKind::Hello;
  // Hello, Welcome
  uint16_t version = kProtocolVersion;
  uint64_t fingerprint = 0;  // Hello: the content's
  Nonce nonce{};
  bool keyed = false;  // Hello: the joiner has a match word
  RefuseReason refused = RefuseReason::None;  // Welcome
  bool keyRequired = false;                   // Welcome
  uint32_t seed = 0;                          // Welcome
  uint64_t date = 0;  // Welcome: the host's clock (seconds since 1970), for both sides' replays
  // Hello: the joiner's input delay (--delay), or kDelayToChoose; Welcome: the match's, in frames
  uint8_t delay = kDelayToChoose;
  // Proof
  Proof proof{};
  // Pick
  uint8_t character = 255;
  uint8_t round = 0;  // which rematch the pick is for
  uint8_t other = 255;  // the host choosing both fighters (headless matches): the joiner's
  // Inputs
  uint32_t firstFrame = 0;
  std::vector<SideInput> inputs;
  uint32_t ack = 0;  // frames of the receiver's input the sender has
  // the sender's frames run less the receiver's inputs it has, when it sent this (time sync)
  int32_t advantage = 0;
  // Check, Bye (a desync's frame); Ping, Pong: the ping's number
  uint32_t frame = 0;
  uint32_t crc = 0;
  // Bye
  ByeReason bye = ByeReason::Left;
  // Manifest: files [first, first + files.size()) of the `total` the host's content has (one
  // empty run when it has none)
  uint16_t total = 0;
  uint16_t first = 0;
  ContentManifest files;
  // Difference: the index-th of the `named` differences sent, of `differing` in all (none sent
  // when none can be named: named 0 and an empty path)
  DifferenceKind difference = DifferenceKind::Differs;
  uint16_t index = 0;
  uint16_t named = 0;
  uint32_t differing = 0;
  std::string path;
  // WatchStart: the fighters (character and other), the round (round), version, fingerprint,
  // date, and what the battle's replay header holds besides
  uint8_t humans = 3;
  Random random = {};
  ComputerChoices computer[2] = {};
  // WatchInputs: both sides' inputs of the frames from firstFrame on
  std::vector<FrameInput> frames;
};

std::vector<uint8_t> EncodeMessage(const Message& m);

// A content list as Manifest messages, each within kMaxPacketBytes: the first kMaxManifestFiles
// files whose paths fit (at most kMaxPathInPacket printable bytes); one empty run for none.
std::vector<Message> ManifestMessages(const ContentManifest& manifest);

// False when the bytes are not exactly one well-formed message (the caller drops and counts it).
bool DecodeMessage(const uint8_t* data, size_t size, Message& m);

// Every version's Hello begins with its kind and the version: a Hello of another version is read
// as far as that, so that the host can refuse it saying why. False for anything else.
bool DecodeOtherVersionHello(const uint8_t* data, size_t size, Message& m);
