// Replays played back: the battle's start made again, then its frames stepped from the stored
// input, with the viewer's keys in the window.
#include "replay/replay_play.h"

#include <fstream>
#include <memory>

#include "audio/music.h"
#include "audio/sound.h"
#include "battle/fight.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/keyboard.h"
#include "platform/paths.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

namespace {

constexpr uint8_t kKeyPause = 0x19;  // P
constexpr uint8_t kKeySpace = 0x39;  // Space pauses too
constexpr uint8_t kKeyStep = 0xCD;   // Right: one frame while paused
constexpr uint8_t kKeyFast = 0x21;   // F: four frames a frame
constexpr uint8_t kKeySlow = 0x1F;   // S: a frame every four
constexpr uint8_t kKeyClip = 0x2F;   // V: a clip of what was watched
constexpr int32_t kFastSteps = 4;
constexpr int32_t kSlowFrames = 4;
constexpr int32_t kClipLineFrames = 215;  // about three seconds

// The viewer's keys: each press counts once.
struct ViewerKeys {
  uint8_t held[256] = {};
  bool pressed(uint8_t code) {
    const bool down = (input.keyState[code] & 0x80) != 0;
    const bool fresh = down && !held[code];
    held[code] = down;
    return fresh;
  }
};

}  // namespace

ReplayClips replayClips;

const char* ReplayModeText(bool paused, bool fast, bool slow) {
  return kReplayModeTexts[paused ? 1 : fast ? 2 : slow ? 3 : 0];
}

bool LoadReplay(const std::string& path, Replay& replay, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || uint64_t(size) > kReplayMaxBytes) {
    error = "\"" + path + "\" is too large to be a replay";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  std::string why;
  if (!DecodeReplay(bytes, replay, why)) {
    error = "\"" + path + "\": " + why;
    return false;
  }
  if (replay.header.character1 >= roster.count || replay.header.character2 >= roster.count) {
    error = "\"" + path + "\": its fighters are not in this roster";
    return false;
  }
  return true;
}

bool StartRecordedFight(const ReplayHeader& h, FightKeep& keep, Fight& fight,
                        std::string& error) {
  FightSetup setup;
  setup.first = h.character1;
  setup.second = h.character2;
  setup.humans = h.humans;
  setup.random = h.random;
  setup.computer[0] = h.computer[0];
  setup.computer[1] = h.computer[1];
  setup.controls = false;
  switch (fight.Start(setup, keep.battleEffects)) {
    case FightStart::Started:
      return true;
    case FightStart::Mode:
      error = "the display mode could not be set";
      return false;
    case FightStart::Font:
      error = "the battle font could not be read";
      return false;
    case FightStart::Fighters:
      error = "the fighters could not be loaded (see the error log)";
      return false;
    default:
      error = "the gauges could not be loaded";
      return false;
  }
}

bool StepRecordedFrame(Fight& fight, const FrameInput& input, bool present) {
  FrameEvents events;
  const bool more = fight.Step(input, events);
  if (present) PlayFrameEvents(events, fight.state);
  return more;
}

bool StartReplayFight(const Replay& replay, FightKeep& keep, Fight& fight, std::string& error) {
  if (!StartRecordedFight(replay.header, keep, fight, error)) return false;
  // The content must be what the replay was made from, or the battle would go another way.
  const std::vector<std::string> differences =
      ReplayContentDifferences(replay.header, fight.loadingFrom());
  if (differences.empty()) return true;
  error = "made from other content: ";
  for (size_t i = 0; i < differences.size(); ++i) error += (i ? ", " : "") + differences[i];
  return false;
}

bool ReplayChecks::matches(const BattleState& state, uint32_t frames) {
  bool same = true;
  for (; next_ < replay_.checks.size() && replay_.checks[next_].frame <= frames; ++next_) {
    const StateCheck& check = replay_.checks[next_];
    if (check.frame != frames) continue;
    // A replay of format 1 sums the state as its builds laid it out; its first checksum gives
    // what its key bindings added to every one (see Format1Checksum).
    uint32_t crc = BattleChecksum(state);
    if (replay_.header.version < 2) {
      crc = Format1Checksum(state);
      if (!offsetKnown_) offset_ = crc ^ check.crc, offsetKnown_ = true;
      crc ^= offset_;
    }
    same = same && crc == check.crc;
  }
  return same;
}

bool ShowRecordedFrame(const Fight& fight, const FightKeep& keep, const char* line,
                       const TextFont& font, std::string& error, const char* above, bool stepped) {
  if (!stepped) {
    DDClearSurface(display.back);
  } else if (keep.draw && !fight.Draw()) {
    error = "a picture could not be drawn";
    return false;
  }
  if (line != nullptr && line[0] != '\0') Put_Text(160, 186, line, 'c', font);
  if (above != nullptr && above[0] != '\0') Put_Text(160, 174, above, 'c', font);
  if (!FlipOrLog()) {
    error = "the screen could not be flipped";
    return false;
  }
  return true;
}

bool RunReplay(const Replay& replay, const ReplayView& view, FightKeep& keep, ReplayOutcome& out,
               std::string& error) {
  out = {};
  auto fight = std::make_unique<Fight>();
  // The viewer's font is read before the fight begins loading, so it is none of the files the
  // fight stands on. Without it the viewer shows no line.
  static TextFont viewerFont;
  if (view.present && view.viewerKeys)
    LoadTextFont(viewerFont, kBattleTextFontPath, kBattleFontPath);
  bool soundsHeld = false;  // by the viewer's pause
  // A clip runs from here to the frame shown (the first frame watched).
  const uint32_t clipFrom = 0;
  std::string clipLine;
  int32_t clipLineLeft = 0;  // frames the line stays (-1: until the clip is done)
  auto finish = [&](bool ok) {
    if (replayClips.poll) replayClips.poll(true);
    if (soundsHeld) DSPauseSounds(false);
    Free_TextFont(viewerFont);
    fight->Release();
    keep.inView = nullptr;
    return ok;
  };
  if (!StartReplayFight(replay, keep, *fight, error)) return finish(false);
  if (view.present) fight->StartMusic();

  keep.inView = &fight->state;
  const std::vector<FrameInput> inputs = replay.Inputs();
  ReplayChecks checks(replay);
  bool running = true, paused = false, fast = false, slow = false;
  int32_t slowWait = 0;
  ViewerKeys keys;
  out.reproduced = true;

  // One step of the recorded battle; false when it is over.
  auto step = [&]() -> bool {
    if (out.frames >= inputs.size()) return false;
    const bool more = StepRecordedFrame(*fight, inputs[out.frames], view.present);
    ++out.frames;
    if (!checks.matches(fight->state, out.frames) && out.firstBad == 0) {
      out.reproduced = false;
      out.firstBad = out.frames;
    }
    return out.firstBad == 0 && more;
  };

  while (running) {
    BeginFrame();
    int32_t steps = 1;
    if (view.viewerKeys) {
      DIReadKeys();
      if ((input.keyState[DIK_ESCAPE] & 0x80) != 0) {
        out.left = true;
        break;
      }
      if (keys.pressed(kKeyPause) || keys.pressed(kKeySpace)) {
        paused = !paused;
        // The fight's sounds hold while it does, as they do in the battle's own pause.
        if (view.present) DSPauseSounds(soundsHeld = paused);
      }
      if (keys.pressed(kKeyFast)) fast = !fast, slow = false;
      if (keys.pressed(kKeySlow)) slow = !slow, fast = false;
      const bool stepOnce = keys.pressed(kKeyStep);
      if (keys.pressed(kKeyClip) && replayClips.start && out.frames > clipFrom) {
        // A clip being made keeps its line until it is done.
        clipLineLeft = replayClips.start(replay, clipFrom, out.frames, clipLine) ? -1 : kClipLineFrames;
      }
      if (replayClips.poll) {
        const std::string done = replayClips.poll(false);
        if (!done.empty()) clipLine = done, clipLineLeft = kClipLineFrames;
      }
      steps = paused ? (stepOnce ? 1 : 0) : fast ? kFastSteps : 1;
      if (!paused && slow) steps = (slowWait++ % kSlowFrames == 0) ? 1 : 0;
    }
    for (int32_t i = 0; i < steps && running; ++i) running = step();
    if (!view.present) continue;
    if (clipLineLeft > 0 && --clipLineLeft == 0) clipLine.clear();
    if (!ShowRecordedFrame(*fight, keep, view.viewerKeys ? ReplayModeText(paused, fast, slow) : "",
                           viewerFont, error, clipLine.c_str()))
      return finish(false);
    if (!FrameWait(out.exitCode)) {
      out.left = true;
      break;
    }
  }
  if (view.present) DMStopMusic();
  out.result = fight->Winner();
  out.life1 = fight->state.warriors[0].status.life;
  out.life2 = fight->state.warriors[1].status.life;
  if (out.frames < inputs.size() && out.firstBad == 0 && !out.left) out.reproduced = true;
  return finish(true);
}
