// Replays: a battle's start (the content it read, fighters, sides, generator, the computer's kept
// choices) and every frame's input, with checksums of the state along the way, in a small binary
// file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/content_manifest.h"
#include "fighter/computer_choices.h"
#include "input/frame_input.h"
#include "shell/random.h"

constexpr char kReplayMagic[8] = {'V', 'T', 'L', 'R', 'P', 'L', 'Y', 0};
// Version 1 kept the content by group; version 2 keeps it by file, and the computer's choices;
// version 3 adds what the battle was (its mode) and how it ended.
constexpr uint16_t kReplayVersion = 3;
constexpr int32_t kReplayCheckEvery = 60;          // frames between stored checksums
constexpr uint32_t kReplayMaxFrames = 10'000'000;  // about 39 hours of fighting
constexpr size_t kReplayMaxBytes = 64u << 20;
constexpr size_t kReplayMaxGroups = 64;
constexpr size_t kReplayMaxFiles = 4096;

// Version 1: the content a battle read, by group ("chars/korrin", "stages/riven.bmp",
// "effects"...): a hash of every file of the group the battle opened, names and bytes.
struct ContentGroup {
  std::string name;
  uint64_t hash = 0;
};

// The game's mode a battle was fought in. Replays of versions 1 and 2 do not say: they read as
// Unknown, and ReplayModeOf guesses from their humans.
// A spectator's replay is the players' battle, and names it Online as theirs do.
enum class ReplayMode : uint8_t { Unknown, Tournament, Exhibition, Demonstration, Online };
constexpr uint8_t kLastReplayMode = uint8_t(ReplayMode::Online);

// How a battle ended: a side won, neither (a draw), or it was left before its end. Unknown for
// replays of versions 1 and 2.
enum class ReplayEnd : uint8_t { Unknown, LeftWon, RightWon, Draw, Unfinished };
constexpr uint8_t kLastReplayEnd = uint8_t(ReplayEnd::Unfinished);

struct ReplayHeader {
  uint16_t version = kReplayVersion;  // the format the file was read from
  std::string gameVersion;
  ContentManifest manifest;          // version 2: the files the battle read
  std::vector<ContentGroup> groups;  // version 1: the same by group
  int32_t character1 = 0;
  int32_t character2 = 0;
  int32_t humans = 0;
  Random random = {};  // the fight's generator as the fight began
  int64_t date = 0;    // seconds since 1970, UTC
  ComputerChoices computer[2] = {};  // each side's computer opponent's choices as it began
  // Version 3: the mode, and (written when the battle is over) its end and both fighters' life.
  ReplayMode mode = ReplayMode::Unknown;
  ReplayEnd end = ReplayEnd::Unknown;
  int32_t life1 = 0;
  int32_t life2 = 0;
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

// A side's input and the computer's choices as replays (and the spectators' stream) hold them:
// four bytes, and a byte a choice; Get fails when cut short or out of range.
class ByteWriter;
class ByteReader;
void PutSideInput(ByteWriter& w, const SideInput& s);
bool GetSideInput(ByteReader& r, SideInput& s);
void PutComputerChoices(ByteWriter& w, const ComputerChoices& c);
bool GetComputerChoices(ByteReader& r, ComputerChoices& c);

// Always in the current version (a version 1 replay's groups are not written).
std::vector<uint8_t> EncodeReplay(const Replay& replay);

// Reads a replay file's bytes, of versions 1 to 3; false with a reason for the user in error when
// they are cut, damaged or not a replay. Never allocates more than the bytes can hold.
bool DecodeReplay(const std::vector<uint8_t>& bytes, Replay& replay, std::string& error);

// A replay file's bytes: only a regular file is opened (a folder, a named pipe or a device is
// refused by what it is, before any read), and only up to kReplayMaxBytes. False with a reason
// for the user in error, the path in it quoted as Printable gives it.
bool ReadReplayFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Text from a file or a command line as it may be shown on a terminal: every byte that is not
// printable ASCII (control characters, escapes, bytes above 126) written as \xNN.
std::string Printable(const std::string& text);

// Version 1: the groups that differ between what a replay was made from and what is here now,
// named with what happened to them ("chars/korrin changed", "stages/riven.bmp missing").
std::vector<std::string> ContentDifferences(const std::vector<ContentGroup>& recorded,
                                            const std::vector<ContentGroup>& now);
