// The battle loop: start steps, the frame in its order, the phases, the end steps.
#include "battle/battle.h"

#include <cstring>
#include <memory>
#include <new>

#include "audio/music.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/fight_steps.h"
#include "battle/pause_menu.h"
#include "battle/stage.h"
#include "battle/training.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

BattleView battleView = {};

namespace {

constexpr int32_t kCentreX = 160;
constexpr int32_t kTextY = 100;

Warrior warrior1;
Warrior warrior2;
Stage stage;
Face face;
// Built at the first battle, after its mode switch, and kept for the rest of the run.
alignas(Effects) unsigned char effectsStorage[sizeof(Effects)];
Effects* effects = nullptr;

FightSet fightSet(FighterContent* content) {
  return {&warrior1, &warrior2, &content[0], &content[1], &stage, &face, effects};
}

// Releases what a battle loaded. Also used when a battle fails after loading, so the next
// battle does not load over surfaces and sounds nobody holds any more.
void releaseAll(Font& font, FighterContent* content) {
  FightSet set = fightSet(content);
  ReleaseFight(set);
  Free_Font(font);
}

void drawWinner(const Font& font) {
  const int32_t half = font.max_width / 2;
  if (warrior1.status.alive != 0) Put_Text(kCentreX - half, kTextY, warrior1.status.name, 'r', font);
  if (warrior2.status.alive != 0) Put_Text(kCentreX - half, kTextY, warrior2.status.name, 'r', font);
  Put_Text(kCentreX + half, kTextY, "WINS", 'l', font);
}

enum class FrameEnd { Next, Quit, Failed, Message };

}  // namespace

Warrior& BattleWarrior1() { return warrior1; }
Warrior& BattleWarrior2() { return warrior2; }

void ForgetBattleEffects() {
  if (effects != nullptr) effects->ReleaseImages();
  effects = nullptr;
}

void ForgetBattles() {
  ForgetBattleEffects();
  // As at program start: the fighters are zero-filled static records.
  std::memset(static_cast<void*>(&warrior1), 0, sizeof warrior1);
  std::memset(static_cast<void*>(&warrior2), 0, sizeof warrior2);
  stage = Stage{};
  face = Face{};
  battleView = {};
  ForgetTraining();
}

int32_t RunBattle(int32_t first, int32_t second, int32_t humans) {
  if (!DDSwitchMode(320, 200, ModeSwitchCaller::Battle)) return 0;
  if (effects == nullptr) effects = new (effectsStorage) Effects();

  static Font font;
  font = Font{};
  if (!Get_Font(font, kBattleFontPath)) {
    LogError("Unable to get battle font.");
    Free_Font(font);
    return 0;
  }
  const int32_t human1 = (humans == 1 || humans == 3) ? 1 : 0;
  const int32_t human2 = (humans == 2 || humans == 3) ? 1 : 0;
  bool warrior1First = false;

  // Both fighters' files, read at the start and only read during the fight.
  auto content = std::make_unique<FighterContent[]>(2);
  auto fail = [&]() {
    releaseAll(font, content.get());
    battleView = {};
    return 0;
  };
  FightSet set = fightSet(content.get());
  if (!LoadFight(set, first, second)) return fail();
  warrior1.Reset(0, warrior2.status);
  warrior2.Reset(1, warrior1.status);
  stage.ResetCamera();
  if (!face.Init(1)) {
    LogError("face init failed!");
    return fail();
  }
  effects->Reset();
  if (const char* music = FightMusic(content[0], content[1]); music != nullptr) {
    if (!DMStartMusic(music, kBattleMusicRepeats)) return fail();
  }

  battleView = {BattlePhase::Entrance, 0, 0, &warrior1, &warrior2};
  int32_t result = 0;
  bool quit = false;

  // One frame of the current phase; Next when it was flipped and waited out.
  int32_t exitCode = 0;
  auto frame = [&](BattlePhase phase, int32_t phaseFrame) -> FrameEnd {
    const bool fight = phase == BattlePhase::Fight;
    const int32_t enabled = fight ? 1 : 0;
    BeginFrame();
    if (!stage.Update(warrior1.status, warrior2.status)) return FrameEnd::Failed;
    if (fight && !face.DrawLifeMeteo(warrior1.status, warrior2.status)) return FrameEnd::Failed;
    if (!UpdateFighters(warrior1, warrior2, enabled, human1, human2, warrior1First))
      return FrameEnd::Failed;
    battleView.warrior1_first = warrior1First ? 1 : 0;
    if (phase != BattlePhase::Entrance && !effects->Update(warrior1.status, warrior2.status))
      return FrameEnd::Failed;
    if (fight && !face.DrawKi(warrior1.status, warrior2.status)) return FrameEnd::Failed;
    if (phase == BattlePhase::GetReady) Put_Text(kCentreX, kTextY, "GET READY", 'c', font);
    if (fight && phaseFrame < kFightTextFrames) Put_Text(kCentreX, kTextY, "FIGHT", 'c', font);
    if (phase == BattlePhase::Wins) drawWinner(font);
    if ((phase == BattlePhase::Entrance || fight) && !PauseCheck()) {
      if (BattleMenu() == kMenuQuitBattle) return FrameEnd::Quit;
    }
    if (!FlipOrLog()) return FrameEnd::Failed;
    battleView.phase_frames = phaseFrame + 1;
    if (!FrameWait(exitCode)) return FrameEnd::Message;
    return FrameEnd::Next;
  };

  // Runs one phase until its end test holds after a frame; false when the battle is over.
  auto phase = [&](BattlePhase p, auto ended) -> FrameEnd {
    battleView.phase = p;
    battleView.phase_frames = 0;
    for (int32_t n = 0;; ++n) {
      FrameEnd e = frame(p, n);
      if (e != FrameEnd::Next) return e;
      if (ended(n + 1)) return FrameEnd::Next;
    }
  };

  FrameEnd e = phase(BattlePhase::Entrance, [&](int32_t) {
    return warrior1.status.anim == 1 && warrior2.status.anim == 1;
  });
  if (e == FrameEnd::Next)
    e = phase(BattlePhase::GetReady, [](int32_t shown) { return shown >= kGetReadyFrames; });
  if (e == FrameEnd::Next) {
    e = phase(BattlePhase::Fight, [&](int32_t) {
      return warrior1.status.alive == 0 || warrior2.status.alive == 0;
    });
  }
  if (e == FrameEnd::Next)
    e = phase(BattlePhase::Wins, [](int32_t shown) { return shown >= kWinsFrames; });

  switch (e) {
    case FrameEnd::Failed:
      return fail();
    case FrameEnd::Message:
      // The window is closing: nothing more is drawn, and what was loaded goes with the program.
      releaseAll(font, content.get());
      battleView = {};
      return exitCode;
    case FrameEnd::Quit:
      quit = true;
      break;
    case FrameEnd::Next:
      break;
  }
  if (!quit) {
    if (warrior1.status.life > warrior2.status.life) result = 1;
    if (warrior2.status.life > warrior1.status.life) result = 2;
  }
  battleView.phase = BattlePhase::End;
  if (!DMStopMusic()) return fail();
  releaseAll(font, content.get());
  battleView = {};
  return result;
}
