// The replay file: little-endian fields, strings with a one-byte length, input in runs.
#include "replay/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <map>

#include "opponent/computer_opponent.h"
#include "shell/le_bytes.h"

namespace {

// Turns a Replay into bytes and back, reads such a file from disk, and holds two helpers for what
// the user is told. Replay::Add packs frames into runs as a battle goes and Replay::Inputs unpacks
// them for playback. EncodeReplay writes the fields in a fixed order that DecodeReplay must read
// back in the same order, both through the Put and Get pairs for inputs and choices. DecodeReplay
// treats counts and values in the bytes as claims: it tests them against limits and the bytes
// left, and hands back an empty Replay on failure. The byte sizes below serve those tests, so they
// must follow the layout.
constexpr size_t kRunBytes = 2 + 2 * 4;  // a count and both sides' input
constexpr size_t kCheckBytes = 8;
constexpr size_t kFileBytes = 1 + 1 + 8;  // the shortest file entry: shared, rest, hash

// The computer's choices, a byte each, and the largest value each may hold.
constexpr int kChoices = 8;
// In the order choiceFields lists the choices; an entry out of place would test a choice against
// another's limit.
constexpr int32_t kChoiceMaxima[kChoices] = {kAiMoveTravelBack, 3, kAiAttackWait, 1, 1, 1, 1, 1};

// Fixes the order the choices have in the file. GetComputerChoices and kChoiceMaxima rely on the
// same order, so the three change together, and a changed order needs a new format version.
void choiceFields(const ComputerChoices& c, int32_t (&v)[kChoices]) {
  const int32_t fields[kChoices] = {c.move,   c.guard,  c.attack,   c.special_ok,
                                    c.bka_ok, c.charge, c.meteo_ok, c.last_facing};
  std::copy(fields, fields + kChoices, v);
}

}  // namespace

void PutComputerChoices(ByteWriter& w, const ComputerChoices& c) {
  int32_t v[kChoices];
  choiceFields(c, v);
  // One byte a choice: only the low eight bits are kept, so a value outside 0 to 255 would read
  // back as another one.
  for (int32_t x : v) w.u8(uint8_t(x));
}

// False when cut short or a choice is out of its range.
bool GetComputerChoices(ByteReader& r, ComputerChoices& c) {
  uint8_t v[kChoices] = {};
  // The bytes are unsigned, so an upper limit is the whole range test. On failure c is left as it
  // was, since it is assigned only after the last choice passes.
  for (int i = 0; i < kChoices; ++i)
    if (!r.u8(v[i]) || v[i] > kChoiceMaxima[i]) return false;
  c = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
  return true;
}

void PutSideInput(ByteWriter& w, const SideInput& s) {
  w.u16(s.keys);
  w.u8(s.joy_direction);
  w.u8(s.joy_buttons);
}

// Stops at the first field that is cut short, so s may be partly filled when this returns false.
bool GetSideInput(ByteReader& r, SideInput& s) {
  return r.u16(s.keys) && r.u8(s.joy_direction) && r.u8(s.joy_buttons);
}

namespace {

bool sameInput(const FrameInput& a, const FrameInput& b) {
  for (int i = 0; i < 2; ++i) {
    const SideInput &x = a.sides[i], &y = b.sides[i];
    if (x.keys != y.keys || x.joy_direction != y.joy_direction || x.joy_buttons != y.joy_buttons)
      return false;
  }
  return true;
}

}  // namespace

void Replay::Add(const FrameInput& input) {
  ++frames;
  // A run ends at 65,535 frames because its count is stored in 16 bits. 70,000 equal frames become
  // two runs, of 65,535 and 4,465.
  if (!runs.empty() && runs.back().count < 0xFFFF && sameInput(runs.back().input, input)) {
    ++runs.back().count;
    return;
  }
  runs.push_back({1, input});
}

// Undoes Add: a run of 3 frames followed by one of 2 gives 5 entries, so entry n is the input of
// the frame stepped after n others.
std::vector<FrameInput> Replay::Inputs() const {
  std::vector<FrameInput> all;
  all.reserve(frames);
  for (const InputRun& run : runs) all.insert(all.end(), run.count, run.input);
  return all;
}

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
  ByteWriter w;
  const ReplayHeader& h = replay.header;
  for (char c : kReplayMagic) w.u8(uint8_t(c));
  // The current version, not h.version: a replay read from an older file is written in the new
  // layout and must say so.
  w.u16(kReplayVersion);
  w.text(h.gameVersion);
  w.u8(uint8_t(h.character1));
  w.u8(uint8_t(h.character2));
  w.u8(uint8_t(h.humans));
  // Signed values go out as their bit patterns, and DecodeReplay casts them back: -1 is stored as
  // 0xFFFFFFFF and reads as -1.
  for (int32_t v : h.random.table) w.u32(uint32_t(v));
  w.u32(uint32_t(h.random.front));
  w.u32(uint32_t(h.random.rear));
  w.u64(uint64_t(h.date));
  PutComputerChoices(w, h.computer[0]);
  PutComputerChoices(w, h.computer[1]);
  // Capped at what DecodeReplay accepts; files past the cap are left out of the list.
  const size_t files = std::min(h.manifest.size(), kReplayMaxFiles);
  w.u16(uint16_t(files));
  // Paths in order share their beginnings: each keeps what it shares with the one before.
  std::string before;
  for (size_t i = 0; i < files; ++i) {
    const std::string& path = h.manifest[i].path;
    // After "chars/a.bmp", the path "chars/b.bmp" is stored as 6 shared bytes and the rest
    // "b.bmp". The count stops at 255 to fit its byte.
    size_t shared = 0;
    while (shared < before.size() && shared < path.size() && shared < 255 &&
           before[shared] == path[shared])
      ++shared;
    w.u8(uint8_t(shared));
    w.text(path.substr(shared));
    w.u64(h.manifest[i].hash);
    // The path as the reader will rebuild it, with the rest limited to the 255 bytes a one-byte
    // length can give. The next entry must share with that, not with a longer original.
    before = path.substr(0, shared) + path.substr(shared, 255);
  }
  w.u8(uint8_t(h.mode));
  w.u8(uint8_t(h.end));
  w.u32(uint32_t(h.life1));
  w.u32(uint32_t(h.life2));
  w.u32(replay.frames);
  w.u32(uint32_t(replay.runs.size()));
  for (const InputRun& run : replay.runs) {
    // Fits in 16 bits, as Add caps a run and DecodeReplay reads its counts from 16 bits.
    w.u16(uint16_t(run.count));
    PutSideInput(w, run.input.sides[0]);
    PutSideInput(w, run.input.sides[1]);
  }
  w.u32(uint32_t(replay.checks.size()));
  for (const StateCheck& c : replay.checks) {
    w.u32(c.frame);
    w.u32(c.crc);
  }
  // A member is not moved from implicitly on return, so without the move the whole buffer would be
  // copied.
  return std::move(w.out);
}

bool DecodeReplay(const std::vector<uint8_t>& bytes, Replay& replay, std::string& error) {
  replay = {};
  // Empties replay as well, so a caller never sees one half filled.
  auto fail = [&](const char* why) {
    error = why;
    replay = {};
    return false;
  };
  if (bytes.size() > kReplayMaxBytes) return fail("the file is too large to be a replay");
  if (bytes.size() < sizeof kReplayMagic ||
      std::memcmp(bytes.data(), kReplayMagic, sizeof kReplayMagic) != 0)
    return fail("not a Vantorel replay");
  ByteReader r(bytes.data(), bytes.size());
  uint8_t skip = 0;
  // Steps over the magic compared above; the size test there means these reads cannot run out.
  for (size_t i = 0; i < sizeof kReplayMagic; ++i) r.u8(skip);
  uint16_t version = 0;
  if (!r.u16(version)) return fail("the file is cut short in its header");
  if (version < 1 || version > kReplayVersion) {
    error = "replay format version " + std::to_string(version) +
            " (this game reads versions 1 to " + std::to_string(kReplayVersion) + ")";
    replay = {};
    return false;
  }
  ReplayHeader& h = replay.header;
  h.version = version;
  uint8_t c1 = 0, c2 = 0, humans = 0;
  uint32_t v = 0;
  if (!r.text(h.gameVersion) || !r.u8(c1) || !r.u8(c2) || !r.u8(humans))
    return fail("the file is cut short in its header");
  for (int32_t& t : h.random.table) {
    if (!r.u32(v)) return fail("the file is cut short in its header");
    t = int32_t(v);
  }
  uint64_t date = 0;
  uint32_t front = 0, rear = 0;
  if (!r.u32(front) || !r.u32(rear) || !r.u64(date))
    return fail("the file is cut short in its header");
  // Tested while still unsigned: 0xFFFFFFFF is refused here as too large, where after the cast to
  // int32_t it would be -1 and pass an upper limit.
  if (c1 > 8 || c2 > 8 || humans > 3 || front > 30 || rear > 30)
    return fail("the header holds values no battle has (fighters, sides or generator)");
  h.character1 = c1;
  h.character2 = c2;
  h.humans = humans;
  h.random.front = int32_t(front);
  h.random.rear = int32_t(rear);
  h.date = int64_t(date);
  // The versions part here: version 1 has its groups at this place, later ones both sides' choices
  // and then the file list.
  if (version == 1) {
    uint8_t groups = 0;
    if (!r.u8(groups)) return fail("the file is cut short in its header");
    if (groups > kReplayMaxGroups) return fail("the header lists too many content groups");
    for (uint8_t i = 0; i < groups; ++i) {
      ContentGroup g;
      if (!r.text(g.name) || !r.u64(g.hash))
        return fail("the file is cut short in its content list");
      h.groups.push_back(std::move(g));
    }
  } else {
    for (ComputerChoices& c : h.computer)
      if (!GetComputerChoices(r, c))
        return fail("the computer's choices are cut short or hold values it never chooses");
    uint16_t files = 0;
    if (!r.u16(files)) return fail("the file is cut short in its header");
    if (files > kReplayMaxFiles) return fail("the header lists too many content files");
    // Tested before the reserve, so a false count cannot claim memory: with 100 bytes left, at
    // most 10 entries of 10 bytes can follow.
    if (files > r.left() / kFileBytes) return fail("the file is cut short in its content list");
    h.manifest.reserve(files);
    for (uint16_t i = 0; i < files; ++i) {
      ManifestFile f;
      uint8_t shared = 0;
      std::string rest;
      if (!r.u8(shared) || !r.text(rest) || !r.u64(f.hash))
        return fail("the file is cut short in its content list");
      // The two arms make this a copy whose life the reference extends, so it stays valid when the
      // push_back below moves the list.
      const std::string& before = i > 0 ? h.manifest.back().path : std::string();
      // Each path shares all it can with the one before (up to 255 bytes), as written.
      if (shared > before.size() ||
          (shared < 255 && shared < before.size() && !rest.empty() && rest[0] == before[shared]))
        return fail("the content list is damaged");
      f.path = before.substr(0, shared) + rest;
      // Strictly rising paths also rule out duplicates.
      if (f.path.empty() || (i > 0 && f.path <= before))
        return fail("the content list is out of order");
      h.manifest.push_back(std::move(f));
    }
  }
  // Older files have nothing here, and the header keeps its defaults: Unknown for mode and end, 0
  // for both lives.
  if (version >= 3) {
    uint8_t mode = 0, end = 0;
    uint32_t life1 = 0, life2 = 0;
    if (!r.u8(mode) || !r.u8(end) || !r.u32(life1) || !r.u32(life2))
      return fail("the file is cut short in its header");
    if (mode > kLastReplayMode || end > kLastReplayEnd)
      return fail("the header holds a mode or an end no battle has");
    h.mode = ReplayMode(mode);
    h.end = ReplayEnd(end);
    h.life1 = int32_t(life1);
    h.life2 = int32_t(life2);
  }
  uint32_t runCount = 0;
  if (!r.u32(replay.frames) || !r.u32(runCount))
    return fail("the file is cut short before its input");
  if (replay.frames > kReplayMaxFrames)
    return fail("the replay claims more frames than a battle has");
  if (runCount > r.left() / kRunBytes) return fail("the file is cut short in its input");
  replay.runs.reserve(runCount);
  // 64 bits wide, as millions of runs of up to 65,535 frames could wrap a 32-bit sum round to the
  // claimed count.
  uint64_t counted = 0;
  for (uint32_t i = 0; i < runCount; ++i) {
    uint16_t count = 0;
    InputRun run;
    if (!r.u16(count) || !GetSideInput(r, run.input.sides[0]) || !GetSideInput(r, run.input.sides[1]))
      return fail("the file is cut short in its input");
    if (count == 0) return fail("the input holds an empty run");
    run.count = count;
    counted += count;
    replay.runs.push_back(run);
  }
  if (counted != replay.frames) return fail("the input does not add up to the replay's frames");
  uint32_t checkCount = 0;
  // Once the count is known to fit in the bytes left, the reads in the loop below cannot fail, so
  // their results are not looked at.
  if (!r.u32(checkCount) || checkCount > r.left() / kCheckBytes)
    return fail("the file is cut short in its checksums");
  uint32_t last = 0;
  for (uint32_t i = 0; i < checkCount; ++i) {
    StateCheck c;
    r.u32(c.frame);
    r.u32(c.crc);
    // Frames must rise strictly within 1 to replay.frames. ReplayChecks walks the list once in
    // step with the battle and relies on that order.
    if (c.frame == 0 || c.frame > replay.frames || c.frame <= last)
      return fail("the checksums are out of order or past the last frame");
    last = c.frame;
    replay.checks.push_back(c);
  }
  if (r.left() != 0) return fail("the file has bytes after its end");
  // Without a checksum nothing could show that a playback went as the battle did.
  if (replay.checks.empty() && replay.frames > 0)
    return fail("the replay holds no checksums, so its playback cannot be checked");
  return true;
}

bool ReadReplayFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  const std::string shown = "\"" + Printable(path) + "\"";
  struct stat st;
  // Looked at before opening, since opening a named pipe or a device can wait or have effects of
  // its own.
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read " + shown + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = shown + " is a folder, not a replay";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = shown + (S_ISFIFO(st.st_mode)                          ? " is a named pipe"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? " is a device"
                                                                    : " is not a regular file") +
            ", not a replay";
    return false;
  }
  if (uint64_t(st.st_size) > kReplayMaxBytes) {
    error = shown + " is too large to be a replay";
    return false;
  }
  // Opened without waiting, and looked at again: what took the name since is refused too.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + shown + ": " + std::strerror(errno);
    return false;
  }
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  uint8_t chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // Counted again while reading, because the file may have grown since its size was taken.
    if (bytes.size() + size_t(n) > kReplayMaxBytes) {
      ::close(fd);
      bytes.clear();
      error = shown + " is too large to be a replay";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  // Reached when the second look or a read failed. No system reason is given: close has run since,
  // and a file that is merely not regular sets none.
  if (!ok) {
    bytes.clear();
    error = "cannot read " + shown;
    return false;
  }
  return true;
}

std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and print them with
    // extra digits.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      // Room for the four characters of an escape and its end: byte 0x1B becomes \x1B.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(b));
      out += escaped;
    }
  }
  return out;
}

std::vector<std::string> ContentDifferences(const std::vector<ContentGroup>& recorded,
                                            const std::vector<ContentGroup>& now) {
  std::map<std::string, uint64_t> here;
  for (const ContentGroup& g : now) here[g.name] = g.hash;
  std::vector<std::string> out;
  for (const ContentGroup& g : recorded) {
    const auto it = here.find(g.name);
    if (it == here.end())
      out.push_back(g.name + " missing");
    else if (it->second != g.hash)
      out.push_back(g.name + " changed");
    // Groups found are taken out, so what remains in the map at the end was not in the recording
    // and is reported as added, in name order.
    if (it != here.end()) here.erase(it);
  }
  for (const auto& [name, hash] : here) out.push_back(name + " added");
  return out;
}
