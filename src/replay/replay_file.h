// Replays: a battle's start (content fingerprint, fighters, sides, generator) and every frame's
// input, with checksums of the state along the way, in a small binary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fighter/computer_choices.h"
#include "input/frame_input.h"
#include "shell/random.h"

constexpr char kReplayMagic[8] = {'V', 'T', 'L', 'R', 'P', 'L', 'Y', 0};
constexpr uint16_t kReplayVersion = 1;
constexpr int32_t kReplayCheckEvery = 60;          // frames between stored checksums
constexpr uint32_t kReplayMaxFrames = 10'000'000;  // about 39 hours of fighting
constexpr size_t kReplayMaxBytes = 64u << 20;
constexpr size_t kReplayMaxGroups = 64;

// The content a battle read, by group ("chars/korrin", "stages/riven.bmp", "effects"...): a
// hash of every file of the group the battle opened, names and bytes.
struct ContentGroup {
  std::string name;
  uint64_t hash = 0;
};

struct ReplayHeader {
  uint16_t version = kReplayVersion;  // the file's format
  std::string gameVersion;
  std::vector<ContentGroup> content;
  int32_t character1 = 0;
  int32_t character2 = 0;
  int32_t humans = 0;
  Random random = {};  // the fight's generator as the fight began
  int64_t date = 0;    // seconds since 1970, UTC
  ComputerChoices computer[2] = {};  // each side's computer opponent's choices as it began
};

// Frames of equal input, in order.
struct InputRun {
  uint32_t count = 0;
  FrameInput input = {};
};

struct StateCheck {
  uint32_t frame = 0;  // frames stepped when the checksum was taken
  uint32_t crc = 0;
};

struct Replay {
  ReplayHeader header;
  uint32_t frames = 0;
  std::vector<InputRun> runs;
  std::vector<StateCheck> checks;

  // Appends one frame's input.
  void Add(const FrameInput& input);
  // Every frame's input, one entry a frame.
  std::vector<FrameInput> Inputs() const;
};

std::vector<uint8_t> EncodeReplay(const Replay& replay);

// Reads a replay file's bytes; false with a reason for the user in error when they are cut,
// damaged or not a replay. Never allocates more than the bytes can hold.
bool DecodeReplay(const std::vector<uint8_t>& bytes, Replay& replay, std::string& error);

// The groups that differ between what a replay was made from and what is here now, named with
// what happened to them ("chars/korrin changed", "stages/riven.bmp missing").
std::vector<std::string> ContentDifferences(const std::vector<ContentGroup>& recorded,
                                            const std::vector<ContentGroup>& now);
