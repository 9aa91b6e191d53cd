// Training: its own fight objects, the endless fight loop with its top-ups and revival, and
// the training menu.
#include "battle/training.h"

#include <cstring>
#include <memory>

#include "audio/music.h"
#include "battle/battle.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/fight_steps.h"
#include "battle/pause_menu.h"
#include "battle/stage.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/random.h"
#include "training/training_tools.h"

namespace {

constexpr int32_t kCentreX = 160;
constexpr int32_t kScreenHeight = 200;
constexpr int32_t kKiStep = 100;

struct MenuKey {
  uint8_t code;
  int32_t result;
};
constexpr MenuKey kMenuKeys[] = {
    {DIK_ESCAPE, kTrainingLeave}, {0x0B, kTrainingKi0},         {0x02, kTrainingKi100},
    {0x03, kTrainingKi200},       {0x04, kTrainingKi300},       {0x32, kTrainingMeteo},
    {0x1E, kTrainingSecondSide},  {0x26, kTrainingLife},        {0x13, kTrainingRestart},
};

// The menu's left-aligned lines, one every other line height from 2H down.
constexpr const char* kMenuLines[] = {
    "Press Zero for Ki Level Zero",     "Press One for Ki Level One",
    "Press Two for Ki Level Two",       "Press Three for Ki Level Three",
    "Press M to toggle Maximum Meteo",  "Press A to toggle Second Player AI",
    "Press L to toggle Maximum Life",   "Press R to toggle Restart Battle",
};

void drawMenu(const Font& font) {
  const int32_t h = font.max_height;
  DDClearSurface(display.back);
  Put_Text(kCentreX, 0, "Training Menu", 'c', font);
  int32_t y = 2 * h;
  for (const char* line : kMenuLines) {
    Put_Text(0, y, line, 'l', font);
    y += 2 * h;
  }
  Put_Text(kCentreX, kScreenHeight - 3 * h, "Press Escape to Quit Battle", 'c', font);
  Put_Text(kCentreX, kScreenHeight - h, "Press Any Other Key to Return to Battle", 'c', font);
}

int32_t codeFor(uint8_t key) {
  for (const MenuKey& k : kMenuKeys)
    if (k.code == key) return k.result;
  return kTrainingBackToFight;
}

// What the menu keeps topped up; each only raises a value that is below it.
struct Targets {
  int32_t ki = 0;
  int32_t meteo = 0;
  int32_t life = 0;
};

// Only a fighter standing in its stance is topped up, one point a frame.
void topUp(WarriorStatus& s, const Targets& t) {
  if (s.anim != 1) return;
  if (s.life < t.life) ++s.life;
  if (s.meteo < t.meteo) ++s.meteo;
  if (s.ki < t.ki) ++s.ki;
}

void revive(WarriorStatus& s) {
  if (s.life > 0) return;
  s.life = kRevivedLife;
  s.alive = 1;
}

// How a phase of the fight ended.
enum class Step { Next, Restart, Leave, Failed, Message };

}  // namespace

int32_t TrainingMenu() {
  const FightHold hold = HoldFight();
  auto leave = [&](int32_t result) {
    ResumeFight(hold);
    return result;
  };
  Font font = {};
  if (!Get_Font(font, kBattleMenuFontPath)) {
    LogError("No font dogg.");
    return leave(kTrainingLeave);
  }
  uint8_t key = 0;
  const MenuWait got = WaitForMenuKey(drawMenu, font, key);
  Free_Font(font);
  // A closed window goes back to the fight, whose frame wait takes the quit message; a failed
  // keyboard or flip leaves training.
  if (got == MenuWait::Closed) return leave(kTrainingBackToFight);
  if (got == MenuWait::Failed) return leave(kTrainingLeave);
  WaitForNoKey();
  return leave(codeFor(key));
}

int32_t RunTraining(int32_t first, int32_t second, int32_t humans, FightKeep& keep) {
  if (!DDSwitchMode(320, 200, ModeSwitchCaller::Battle)) return 0;
  // Training reads its own sparks' files, apart from the battle's, once a run.
  if (!keep.trainingEffects) keep.trainingEffects = std::make_unique<Effects>();
  Effects* effects = keep.trainingEffects.get();
  if (!keep.trainingTools) keep.trainingTools = std::make_unique<TrainingTools>();
  TrainingTools& tools = *keep.trainingTools;
  tools.Begin(TrainingSettingsPath());

  const int32_t human1 = (humans == 1 || humans == 3) ? 1 : 0;
  // Player two steers the second fighter whatever humans says, until the menu's A.
  int32_t human2 = 1;
  Targets targets;
  int32_t menuCode = kTrainingBackToFight;

  // Both fighters' files, read at the start and only read during the fight, and the fight.
  auto content = std::make_unique<FighterContent[]>(2);
  Stage stage = {};
  Face face = {};
  BattleState state;
  // Zero to the last byte, so equal fights have equal checksums.
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  state.random = gameRandom;
  Warrior& warrior1 = state.warriors[0];
  Warrior& warrior2 = state.warriors[1];
  FightSet set = {&content[0], &content[1], &stage, &face, effects};
  auto end = [&](int32_t result) {
    ReleaseFight(set);
    keep.inView = nullptr;
    gameRandom = state.random;
    return result;
  };
  auto fail = [&]() { return end(0); };
  if (!LoadFight(set, state, first, second)) return fail();
  // Unlike the battle, the display is set up before the fighters' reset: a restart resets
  // only the fighters and the camera.
  if (!face.Init(1)) {
    LogError("face init failed!");
    return fail();
  }
  effects->Reset(state.sparks);
  if (const char* music = FightMusic(content[0], content[1]); music != nullptr) {
    if (!DMStartMusic(music, kBattleMusicRepeats)) return fail();
  }

  int32_t exitCode = 0;
  // Draws one frame up to the flip; false when a drawing failed.
  auto draw = [&](bool fight) {
    BeginFrame();
    StepRules rules = {true, fight, true, fight ? 1 : 0, human1, human2};
    FrameInput input = ReadFightInput(state, rules);
    // The tools only change who plays the second side; they read the fight around its step.
    if (fight) tools.Adjust(state, rules, input);
    FrameEvents events;
    if (fight) tools.Before(state);
    StepBattle(state, set, rules, input, events);
    if (fight) tools.After(state);
    if (!DrawBattle(state, set, rules)) return false;
    if (fight) tools.Draw(state, {targets.ki, targets.life, targets.meteo, human2});
    PlayFrameEvents(events, state);
    return true;
  };
  auto show = [&](int32_t& shown) {
    if (!FlipOrLog()) return Step::Failed;
    state.phase_frames = ++shown;
    return FrameWait(exitCode) ? Step::Next : Step::Message;
  };

  // No pause check while the fighters walk in.
  auto entrance = [&]() {
    state.phase = BattlePhase::Entrance;
    state.phase_frames = 0;
    for (int32_t shown = 0;;) {
      if (!draw(false)) return Step::Failed;
      if (Step s = show(shown); s != Step::Next) return s;
      if (warrior1.status.anim == 1 && warrior2.status.anim == 1) return Step::Next;
    }
  };

  // The fight never ends by itself: only the menu or a failure leaves it.
  auto fight = [&]() {
    state.phase = BattlePhase::Fight;
    state.phase_frames = 0;
    for (int32_t shown = 0;;) {
      if (!draw(true)) return Step::Failed;
      if (!PauseCheck()) {
        menuCode = TrainingMenu();
        switch (menuCode) {
          case kTrainingLeave:
            return Step::Leave;
          case kTrainingKi0:
          case kTrainingKi100:
          case kTrainingKi200:
          case kTrainingKi300:
            targets.ki = (menuCode - kTrainingKi0) * kKiStep;
            break;
          case kTrainingMeteo:
            targets.meteo = targets.meteo == 0 ? kTrainingMaxMeteo : 0;
            break;
          case kTrainingSecondSide:
            human2 = human2 == 0 ? 1 : 0;
            return Step::Restart;
          case kTrainingLife:
            targets.life = targets.life == 0 ? kTrainingMaxLife : 0;
            break;
          case kTrainingRestart:
            return Step::Restart;
          default:
            break;
        }
      }
      // Training's own function keys, read with the pause check.
      if (tools.HandleKeys(input.keyState, state)) return Step::Restart;
      if (Step s = show(shown); s != Step::Next) return s;
      topUp(warrior1.status, targets);
      topUp(warrior2.status, targets);
      revive(warrior1.status);
      revive(warrior2.status);
    }
  };

  Step step = Step::Restart;
  while (step == Step::Restart) {
    // The restart point: fresh fighters on the loaded content; the targets, the second side
    // and the update order carry over.
    ResetFight(set, state);
    state.phase = BattlePhase::Entrance;
    state.phase_frames = 0;
    keep.inView = &state;
    step = entrance();
    if (step == Step::Next) step = fight();
  }

  switch (step) {
    case Step::Failed:
      return fail();
    case Step::Message:
      // The window is closing: nothing more is drawn.
      return end(exitCode);
    default:
      break;
  }
  state.phase = BattlePhase::End;
  if (!DMStopMusic()) return fail();
  return end(menuCode);
}
