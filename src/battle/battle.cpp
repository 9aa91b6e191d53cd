// The battle loop: the fight started, its frames in their order with the pause check, the end.
#include "battle/battle.h"

#include <memory>
#include <string>

#include "audio/music.h"
#include "battle/content_message.h"
#include "battle/fight.h"
#include "battle/pause_menu.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/random.h"

int32_t RunBattle(int32_t first, int32_t second, int32_t humans, FightKeep& keep) {
  FightSetup setup;
  setup.first = first;
  setup.second = second;
  setup.humans = humans;
  setup.random = gameRandom;
  setup.computer[0] = keep.battleChoices[0];
  setup.computer[1] = keep.battleChoices[1];
  setup.music = FightSetup::Music::Required;
  auto fight = std::make_unique<Fight>();
  // Every battle is recorded; the replay is written however the battle ends.
  ReplayRecorder recorder;
  auto end = [&](int32_t result) {
    std::string why;
    if (!recorder.Finish(why)) LogError(("Replay not saved: " + why).c_str());
    fight->Release();
    keep.inView = nullptr;
    gameRandom = fight->state.random;
    keep.battleChoices[0] = fight->Kept(0);
    keep.battleChoices[1] = fight->Kept(1);
    return result;
  };
  // The sparks' files are read once a run; their pictures are made for each battle.
  switch (fight->Start(setup, keep.battleEffects)) {
    case FightStart::Started:
      break;
    case FightStart::Mode:
      return 0;
    case FightStart::Font:
      LogError("Unable to get battle font.");
      fight->Release();
      return 0;
    case FightStart::Face:
      LogError("face init failed!");
      return end(0);
    default: {
      // A fighter's file or the music: the file and the reason on screen for a while.
      int32_t closedWith = 0;
      return end(ShowRefusedFight(closedWith) ? 0 : closedWith);
    }
  }
  if (replaySettings.target != ReplaySettings::Target::Off) {
    recorder.Begin(first, second, humans, setup.random, fight->loadingFrom());
    recorder.SetComputer(setup.computer[0], setup.computer[1]);
  }
  keep.inView = &fight->state;

  int32_t exitCode = 0;
  bool quit = false;
  for (;;) {
    BeginFrame();
    const StepRules rules = fight->Rules();
    const FrameInput input = fight->ReadInput(rules);
    FrameEvents events;
    const bool more = fight->Step(input, events);
    recorder.Frame(input, fight->state);
    if (keep.draw && !fight->Draw()) return end(0);
    PlayFrameEvents(events, fight->state);
    const BattlePhase phase = fight->state.phase;
    if ((phase == BattlePhase::Entrance || phase == BattlePhase::Fight) && !PauseCheck()) {
      if (BattleMenu() == kMenuQuitBattle) {
        quit = true;
        break;
      }
    }
    if (!FlipOrLog()) return end(0);
    // The window is closing: nothing more is drawn, and what was loaded goes with the program.
    if (!FrameWait(exitCode)) return end(exitCode);
    if (!more) break;
  }
  const int32_t result = quit ? 0 : fight->Winner();
  fight->state.phase = BattlePhase::End;
  if (!DMStopMusic()) return end(0);
  return end(result);
}
