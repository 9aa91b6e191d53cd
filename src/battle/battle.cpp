// The battle loop: start steps, the frame in its order, the phases, the end steps.
#include "battle/battle.h"

#include <cstring>
#include <memory>

#include "audio/music.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/fight_steps.h"
#include "battle/pause_menu.h"
#include "battle/stage.h"
#include "battle/training.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/paths.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/random.h"

namespace {

constexpr int32_t kCentreX = 160;
constexpr int32_t kTextY = 100;

void drawWinner(const BattleState& state, const Font& font) {
  const int32_t half = font.max_width / 2;
  for (const Warrior& w : state.warriors)
    if (w.status.alive != 0) Put_Text(kCentreX - half, kTextY, w.status.name, 'r', font);
  Put_Text(kCentreX + half, kTextY, "WINS", 'l', font);
}

enum class FrameEnd { Next, Quit, Failed, Message };

}  // namespace

bool AdvanceBattlePhase(BattleState& state) {
  const Warrior& w1 = state.warriors[0];
  const Warrior& w2 = state.warriors[1];
  const int32_t shown = state.phase_frames;
  bool ended = false;
  BattlePhase next = state.phase;
  switch (state.phase) {
    case BattlePhase::Entrance:
      ended = w1.status.anim == 1 && w2.status.anim == 1;
      next = BattlePhase::GetReady;
      break;
    case BattlePhase::GetReady:
      ended = shown >= kGetReadyFrames;
      next = BattlePhase::Fight;
      break;
    case BattlePhase::Fight:
      ended = w1.status.alive == 0 || w2.status.alive == 0;
      next = BattlePhase::Wins;
      break;
    case BattlePhase::Wins:
      return shown < kWinsFrames;
    default:
      return false;
  }
  if (ended) {
    state.phase = next;
    state.phase_frames = 0;
  }
  return true;
}

int32_t RunBattle(int32_t first, int32_t second, int32_t humans, FightKeep& keep) {
  if (!DDSwitchMode(320, 200, ModeSwitchCaller::Battle)) return 0;
  // The sparks' files are read once a run; their pictures are made for each battle.
  if (!keep.battleEffects) keep.battleEffects = std::make_unique<Effects>();
  Effects* effects = keep.battleEffects.get();

  Font font = {};
  if (!Get_Font(font, kBattleFontPath)) {
    LogError("Unable to get battle font.");
    Free_Font(font);
    return 0;
  }
  const int32_t human1 = (humans == 1 || humans == 3) ? 1 : 0;
  const int32_t human2 = (humans == 2 || humans == 3) ? 1 : 0;

  // Both fighters' files, read at the start and only read during the fight, the pictures the
  // fight is drawn with, and the fight.
  const uint64_t loadingFrom = platform::openedFileCount();
  auto content = std::make_unique<FighterContent[]>(2);
  Stage stage = {};
  Face face = {};
  FightSet set = {&content[0], &content[1], &stage, &face, effects};
  BattleState state;
  // Zero to the last byte, so equal fights have equal checksums.
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  state.random = gameRandom;
  // Every battle is recorded; the replay is written however the battle ends.
  ReplayRecorder recorder;
  // Releases what the battle loaded, whichever way it ends.
  auto end = [&](int32_t result) {
    std::string why;
    if (!recorder.Finish(why)) LogError(("Replay not saved: " + why).c_str());
    ReleaseFight(set);
    Free_Font(font);
    keep.inView = nullptr;
    gameRandom = state.random;
    return result;
  };
  auto fail = [&]() { return end(0); };
  if (!LoadFight(set, state, first, second)) return fail();
  ResetFight(set, state);
  if (!face.Init(1)) {
    LogError("face init failed!");
    return fail();
  }
  effects->Reset(state.sparks);
  if (const char* music = FightMusic(content[0], content[1]); music != nullptr) {
    if (!DMStartMusic(music, kBattleMusicRepeats)) return fail();
  }

  if (replaySettings.target != ReplaySettings::Target::Off)
    recorder.Begin(first, second, humans, state.random, loadingFrom);
  state.phase = BattlePhase::Entrance;
  keep.inView = &state;
  const Warrior& w1 = state.warriors[0];
  const Warrior& w2 = state.warriors[1];
  int32_t result = 0;
  bool quit = false;

  // One frame of the current phase; Next when it was flipped and waited out.
  int32_t exitCode = 0;
  auto frame = [&](BattlePhase phase, int32_t phaseFrame) -> FrameEnd {
    const bool fight = phase == BattlePhase::Fight;
    BeginFrame();
    const StepRules rules = {fight, phase != BattlePhase::Entrance, fight, fight ? 1 : 0, human1,
                             human2};
    const FrameInput input = ReadFightInput(state, rules);
    FrameEvents events;
    StepBattle(state, set, rules, input, events);
    recorder.Frame(input, state);
    if (!DrawBattle(state, set, rules)) return FrameEnd::Failed;
    PlayFrameEvents(events, state);
    if (phase == BattlePhase::GetReady) Put_Text(kCentreX, kTextY, "GET READY", 'c', font);
    if (fight && phaseFrame < kFightTextFrames) Put_Text(kCentreX, kTextY, "FIGHT", 'c', font);
    if (phase == BattlePhase::Wins) drawWinner(state, font);
    if ((phase == BattlePhase::Entrance || fight) && !PauseCheck()) {
      if (BattleMenu() == kMenuQuitBattle) return FrameEnd::Quit;
    }
    if (!FlipOrLog()) return FrameEnd::Failed;
    state.phase_frames = phaseFrame + 1;
    if (!FrameWait(exitCode)) return FrameEnd::Message;
    return FrameEnd::Next;
  };

  FrameEnd e = FrameEnd::Next;
  state.phase_frames = 0;
  do {
    e = frame(state.phase, state.phase_frames);
  } while (e == FrameEnd::Next && AdvanceBattlePhase(state));

  switch (e) {
    case FrameEnd::Failed:
      return fail();
    case FrameEnd::Message:
      // The window is closing: nothing more is drawn, and what was loaded goes with the program.
      return end(exitCode);
    case FrameEnd::Quit:
      quit = true;
      break;
    case FrameEnd::Next:
      break;
  }
  if (!quit) {
    if (w1.status.life > w2.status.life) result = 1;
    if (w2.status.life > w1.status.life) result = 2;
  }
  state.phase = BattlePhase::End;
  if (!DMStopMusic()) return fail();
  return end(result);
}
