// Replays played back: the battle's start made again, then its frames stepped from the stored
// input, with the viewer's keys in the window.
#include "replay/replay_play.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "audio/music.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/fight_steps.h"
#include "battle/stage.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "graphics/font.h"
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
constexpr int32_t kFastSteps = 4;
constexpr int32_t kSlowFrames = 4;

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

void StepBattlePhase(BattleState& state, const FightSet& set, int32_t humans,
                     const FrameInput& input, FrameEvents& events) {
  const int32_t human1 = (humans == 1 || humans == 3) ? 1 : 0;
  const int32_t human2 = (humans == 2 || humans == 3) ? 1 : 0;
  const bool fight = state.phase == BattlePhase::Fight;
  const StepRules rules = {
      fight, state.phase != BattlePhase::Entrance, fight, fight ? 1 : 0, human1, human2};
  StepBattle(state, set, rules, input, events);
}

bool CountBattleFrame(BattleState& state) {
  state.phase_frames += 1;
  return AdvanceBattlePhase(state);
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

bool RunReplay(const Replay& replay, const ReplayView& view, FightKeep& keep, ReplayOutcome& out,
               std::string& error) {
  out = {};
  if (!DDSwitchMode(320, 200, ModeSwitchCaller::Battle)) {
    error = "the display mode could not be set";
    return false;
  }
  if (!keep.battleEffects) keep.battleEffects = std::make_unique<Effects>();
  Effects* effects = keep.battleEffects.get();
  Font font = {};
  if (!Get_Font(font, kBattleFontPath)) {
    Free_Font(font);
    error = "the battle font could not be read";
    return false;
  }
  const ReplayHeader& h = replay.header;
  const int32_t human1 = (h.humans == 1 || h.humans == 3) ? 1 : 0;
  const int32_t human2 = (h.humans == 2 || h.humans == 3) ? 1 : 0;
  const uint64_t loadingFrom = platform::openedFileCount();
  auto content = std::make_unique<FighterContent[]>(2);
  Stage stage = {};
  Face face = {};
  FightSet set = {&content[0], &content[1], &stage, &face, effects};
  BattleState state;
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  state.random = h.random;
  auto finish = [&](bool ok) {
    ReleaseFight(set);
    Free_Font(font);
    keep.inView = nullptr;
    return ok;
  };
  if (!LoadFight(set, state, h.character1, h.character2)) {
    error = "the fighters could not be loaded (see the error log)";
    return finish(false);
  }
  ResetFight(set, state);
  if (!face.Init(1)) {
    error = "the gauges could not be loaded";
    return finish(false);
  }
  effects->Reset(state.sparks);
  // The content must be what the replay was made from, or the battle would go another way.
  const std::vector<std::string> differences = ReplayContentDifferences(h, loadingFrom);
  if (!differences.empty()) {
    error = "made from other content: ";
    for (size_t i = 0; i < differences.size(); ++i) error += (i ? ", " : "") + differences[i];
    return finish(false);
  }
  if (view.present) {
    if (const char* music = FightMusic(content[0], content[1]); music != nullptr)
      DMStartMusic(music, kBattleMusicRepeats);
  }

  state.phase = BattlePhase::Entrance;
  state.phase_frames = 0;
  keep.inView = &state;
  const std::vector<FrameInput> inputs = replay.Inputs();
  size_t nextCheck = 0;
  bool running = true, paused = false, fast = false, slow = false;
  int32_t slowWait = 0;
  ViewerKeys keys;
  out.reproduced = true;

  // One step of the recorded battle; false when it is over.
  auto step = [&]() -> bool {
    if (out.frames >= inputs.size()) return false;
    FrameEvents events;
    StepBattlePhase(state, set, h.humans, inputs[out.frames], events);
    ++out.frames;
    if (view.present) PlayFrameEvents(events, state);
    while (nextCheck < replay.checks.size() && replay.checks[nextCheck].frame <= out.frames) {
      if (replay.checks[nextCheck].frame == out.frames &&
          replay.checks[nextCheck].crc != BattleChecksum(state) && out.firstBad == 0) {
        out.reproduced = false;
        out.firstBad = out.frames;
      }
      ++nextCheck;
    }
    return out.firstBad == 0 && CountBattleFrame(state);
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
      if (keys.pressed(kKeyPause) || keys.pressed(kKeySpace)) paused = !paused;
      if (keys.pressed(kKeyFast)) fast = !fast, slow = false;
      if (keys.pressed(kKeySlow)) slow = !slow, fast = false;
      const bool stepOnce = keys.pressed(kKeyStep);
      steps = paused ? (stepOnce ? 1 : 0) : fast ? kFastSteps : 1;
      if (!paused && slow) steps = (slowWait++ % kSlowFrames == 0) ? 1 : 0;
    }
    for (int32_t i = 0; i < steps && running; ++i) running = step();
    if (!view.present) continue;
    const bool fight = state.phase == BattlePhase::Fight;
    const StepRules shown = {
        fight, state.phase != BattlePhase::Entrance, fight, fight ? 1 : 0, human1, human2};
    if (!DrawBattle(state, set, shown)) {
      error = "a picture could not be drawn";
      return finish(false);
    }
    if (view.viewerKeys) {
      const char* mode = paused ? "PAUSED" : fast ? "REPLAY FAST" : slow ? "REPLAY SLOW" : "REPLAY";
      Put_Text(160, 186, mode, 'c', font);
    }
    if (!FlipOrLog()) {
      error = "the screen could not be flipped";
      return finish(false);
    }
    if (!FrameWait(out.exitCode)) {
      out.left = true;
      break;
    }
  }
  if (view.present) DMStopMusic();
  const Warrior& w1 = state.warriors[0];
  const Warrior& w2 = state.warriors[1];
  if (w1.status.life > w2.status.life) out.result = 1;
  if (w2.status.life > w1.status.life) out.result = 2;
  if (out.frames < inputs.size() && out.firstBad == 0 && !out.left) out.reproduced = true;
  return finish(true);
}
