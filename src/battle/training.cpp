// Training: its own fight objects, the endless fight loop with its top-ups and revival, and
// the training menu.
#include "battle/training.h"

#include <memory>

#include "audio/music.h"
#include "battle/battle.h"
#include "battle/content_message.h"
#include "battle/fight.h"
#include "battle/pause_menu.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/random.h"
#include "replay/replay_scrub.h"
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

}  // namespace

namespace {

// The menu's pad: button 1 and Start back to the fight, button 2 Escape; up, right, left and down
// Ki levels three to zero; buttons 3 to 6 Maximum Meteo, Maximum Life, Second Player AI, Restart.
PadKeys trainingPadKeys() {
  PadKeys pad = MenuPadKeys();
  pad.up = 0x04;
  pad.right = 0x03;
  pad.left = 0x02;
  pad.down = 0x0B;
  pad.buttons[0] = DIK_RETURN;
  pad.buttons[2] = 0x32;
  pad.buttons[3] = 0x26;
  pad.buttons[4] = 0x1E;
  pad.buttons[5] = 0x13;
  return pad;
}

}  // namespace

int32_t TrainingMenu() {
  const PadAsKeys pads(trainingPadKeys());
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
  WaitForKeysUp();
  return leave(codeFor(key));
}

namespace {

enum class LoopEnd { Left, Closed, Failed };

// The frame's input and rules in a take-over: player one's keys on the player's side, the
// other side's by the replay while it is not the computer; then the tools' dummy on the other
// side, as if it were the second.
FrameInput takeOverInput(const Fight& fight, const TakeOver& take, uint32_t since,
                         const BattleState& state, TrainingTools& tools, StepRules& rules,
                         int32_t other, bool inFight) {
  const int32_t me = take.side;
  FrameInput in = {IdleInput(), IdleInput()};
  int32_t* human[2] = {&rules.human1, &rules.human2};
  *human[me] = 1;
  *human[1 - me] = other;
  if (rules.enabled) {
    in.sides[me] = ReadSideInput(fight.controls[0].keys, fight.controls[0].joystick_id);
    if (other) in.sides[1 - me] = TakeOverOtherInput(take, since);
  }
  if (!inFight) return in;
  if (me == 0) {
    tools.Adjust(state, rules, in);
    return in;
  }
  // The tools play the second side against the first: the player's seen as the first.
  BattleState seen = state;
  std::swap(seen.warriors[0], seen.warriors[1]);
  std::swap(in.sides[0], in.sides[1]);
  std::swap(rules.human1, rules.human2);
  tools.Adjust(seen, rules, in);
  std::swap(in.sides[0], in.sides[1]);
  std::swap(rules.human1, rules.human2);
  return in;
}

// The endless fight loop of training, on a started fight, and of a take-over (take).
LoopEnd trainingLoop(Fight& fight, FightKeep& keep, TrainingTools& tools, const TakeOver* take,
                     int32_t& exitCode) {
  BattleState& state = fight.state;
  // What a reload says, over the fight, in the battle text font.
  TextFont messageFont = {};
  ContentMessage message;
  struct FontRelease {
    TextFont& font;
    ~FontRelease() { Free_TextFont(font); }
  } releaseFont{messageFont};
  // Player two steers the second fighter whatever humans says, until the menu's A; in a
  // take-over, the other side goes on as in the replay until then.
  int32_t human2 = take == nullptr || take->otherHuman ? 1 : 0;
  Targets targets;
  int32_t menuCode = kTrainingBackToFight;
  uint32_t since = 0;  // frames since the take-over's moment
  keep.inView = &state;

  // The fight never ends by itself: only the menu, a failure or a closed window leaves it. A
  // restart puts fresh fighters on the loaded content; the targets, the second side and the
  // update order carry over.
  for (;;) {
    BeginFrame();
    // No pause check and no tools while the fighters walk in.
    const bool inFight = fight.NextPhase() == BattlePhase::Fight;
    StepRules rules = fight.Rules();
    FrameInput in;
    if (take != nullptr) {
      in = takeOverInput(fight, *take, since++, state, tools, rules, human2, inFight);
    } else {
      rules.human2 = human2;
      in = fight.ReadInput(rules);
      // The tools only change who plays the second side; they read the fight around its step.
      if (inFight) tools.Adjust(state, rules, in);
    }
    if (inFight) tools.Before(state);
    FrameEvents events;
    fight.Step(in, events, rules);
    if (inFight) tools.After(state);
    if (keep.draw && !fight.Draw()) return LoopEnd::Failed;
    if (inFight && keep.draw) tools.Draw(state, {targets.ki, targets.life, targets.meteo, human2});
    if (take != nullptr && take->font != nullptr && keep.draw)
      Put_Text(kCentreX, 186, take->line.c_str(), 'c', *take->font);
    if (keep.draw) message.Draw(messageFont);
    PlayFrameEvents(events, state);
    if (inFight) {
      bool restart = false;
      if (!PauseCheck()) {
        menuCode = TrainingMenu();
        switch (menuCode) {
          case kTrainingLeave:
            return LoopEnd::Left;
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
            // A take-over keeps its moment: the other side changes hands where it stands.
            restart = take == nullptr;
            break;
          case kTrainingLife:
            targets.life = targets.life == 0 ? kTrainingMaxLife : 0;
            break;
          case kTrainingRestart:
            if (take != nullptr) {
              StopFighterSounds(state);
              state = take->start;
              since = 0;
              continue;
            }
            restart = true;
            break;
          default:
            break;
        }
      }
      // Training's own function keys, read with the pause check.
      if (restart || tools.HandleKeys(input.keyState, state)) {
        fight.Restart();
        continue;
      }
      // A take-over plays on from the replay's moment and keeps the replay's content.
      if (tools.ReloadAsked(input.keyState) && take == nullptr) {
        if (messageFont.max_height == 0)
          LoadTextFont(messageFont, kBattleTextFontPath, kBattleFontPath);
        StopFighterSounds(state);
        if (fight.Reload()) {
          message.Show(kReloaded, nullptr, kReloadedFrames, messageFont);
          continue;
        }
        message.Show(kReloadFailed, LastContentFailure(), kContentMessageFrames, messageFont);
      }
    }
    if (!FlipOrLog()) return LoopEnd::Failed;
    // The window is closing: nothing more is drawn.
    if (!FrameWait(exitCode)) return LoopEnd::Closed;
    if (inFight) {
      topUp(state.warriors[0].status, targets);
      topUp(state.warriors[1].status, targets);
      revive(state.warriors[0].status);
      revive(state.warriors[1].status);
    }
  }
}

}  // namespace

int32_t RunTraining(int32_t first, int32_t second, int32_t humans, FightKeep& keep) {
  if (!DDSwitchMode(320, 200, ModeSwitchCaller::Battle)) return 0;
  if (!keep.trainingTools) keep.trainingTools = std::make_unique<TrainingTools>();
  TrainingTools& tools = *keep.trainingTools;
  // Training reads its own sparks' files, apart from the battle's, once a run; they are read
  // before the tools' settings.
  if (!keep.trainingEffects) keep.trainingEffects = std::make_unique<Effects>();
  tools.Begin(TrainingSettingsPath());

  const int32_t human1 = HumanSide(humans, 0);
  FightSetup setup;
  setup.kind = FightKind::Training;
  setup.first = first;
  setup.second = second;
  setup.humans = human1 ? 3 : 2;
  setup.random = gameRandom;
  setup.computer[0] = keep.trainingChoices[0];
  setup.computer[1] = keep.trainingChoices[1];
  setup.music = FightSetup::Music::Required;
  setup.modeSwitch = false;
  auto fight = std::make_unique<Fight>();
  BattleState& state = fight->state;
  auto end = [&](int32_t result) {
    fight->Release();
    keep.inView = nullptr;
    gameRandom = state.random;
    keep.trainingChoices[0] = fight->Kept(0);
    keep.trainingChoices[1] = fight->Kept(1);
    return result;
  };
  switch (fight->Start(setup, keep.trainingEffects)) {
    case FightStart::Started:
      break;
    case FightStart::Face:
      LogError("face init failed!");
      return end(0);
    default: {
      int32_t closedWith = 0;
      return end(ShowRefusedFight(closedWith) ? 0 : closedWith);
    }
  }
  int32_t exitCode = 0;
  switch (trainingLoop(*fight, keep, tools, nullptr, exitCode)) {
    case LoopEnd::Left:
      state.phase = BattlePhase::End;
      if (!DMStopMusic()) return end(0);
      return end(kTrainingLeave);
    case LoopEnd::Closed:
      return end(exitCode);
    default:
      return end(0);
  }
}

SideInput TakeOverOtherInput(const TakeOver& take, uint32_t framesSince) {
  const uint64_t at = uint64_t(take.from) + framesSince;
  if (take.inputs == nullptr || at >= take.inputs->size()) return IdleInput();
  return (*take.inputs)[size_t(at)].sides[1 - take.side];
}

TakeOverEnd RunTakeOver(Fight& fight, const TakeOver& take, FightKeep& keep, int32_t& exitCode) {
  if (!keep.trainingTools) keep.trainingTools = std::make_unique<TrainingTools>();
  TrainingTools& tools = *keep.trainingTools;
  tools.Begin(TrainingSettingsPath());
  const FightSetup was = fight.setup();
  fight.Retake(FightKind::Training, 3, true);
  const LoopEnd ended = trainingLoop(fight, keep, tools, &take, exitCode);
  fight.Retake(was.kind, was.humans, was.controls);
  return ended == LoopEnd::Left ? TakeOverEnd::Left
         : ended == LoopEnd::Closed ? TakeOverEnd::Closed
                                    : TakeOverEnd::Failed;
}
