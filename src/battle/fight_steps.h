// Steps the battle and training loops share: loading and releasing a fight's objects, the
// fighters' updates in their order, the flip and the wait for every key to be let go.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/stage.h"
#include "fighter/warrior.h"
#include "graphics/font.h"

// One loop's own set of fight objects (the battle and training each keep their own).
struct FightSet {
  FighterContent* content1;
  FighterContent* content2;
  Stage* stage;
  Face* face;
  Effects* effects;
};

// The battle and training at their start: both fighters' content, images and sounds (the
// state's fighters bound to them), the second fighter's stage and the effects' images; false
// after logging which fighter failed.
bool LoadFight(FightSet& set, BattleState& state, int32_t first, int32_t second);
// The part of LoadFight that reads files: both fighters' content, images and sounds and the
// stage, into the set's objects, binding no fighter; false after logging which fighter failed.
bool LoadFightContent(FightSet& set, int32_t first, int32_t second);

// What one frame of a fight plays and shows besides the fighters, and who steers them.
struct StepRules {
  bool lifeMeteo;   // the life and Meteo gauges, drawn before the fighters
  bool sparks;      // the sparks, drawn after them and their shots
  bool ki;          // the ki gauges, drawn last
  int32_t enabled;  // the fighters' controls
  int32_t human1;
  int32_t human2;
};

// The battle and training, once a frame: the camera, the life and Meteo gauges, both fighters
// (the players' steered by input) and their shots in their order, the sparks and the ki gauges;
// the frame counted, and what is to be heard and seen in events. Reads no device and draws
// nothing.
void StepBattle(BattleState& state, const FightSet& set, const StepRules& rules,
                const FrameInput& input, FrameEvents& events);

// The battle and training, once a frame after the step: the frame the step made, into the back
// buffer (the background, the life and Meteo gauges, both fighters and their after-images in
// update order, their shots, the sparks, the ki gauges); the state is only read. False after
// logging when a blit failed.
bool DrawBattle(const BattleState& state, const FightSet& set, const StepRules& rules);

// The battle and training at their end (and after a failure, so the next fight does not load
// over surfaces and sounds nobody holds any more): releases what LoadFight and Face::Init made.
void ReleaseFight(FightSet& set);
// What LoadFightContent made: the fighters' surfaces and sounds and the stage's picture.
void ReleaseFightContent(FightSet& set);

// The battle and training: the music file of a fight (the second fighter's, else the first
// fighter's), or none.
const char* FightMusic(const FighterContent& fighter1, const FighterContent& fighter2);

// StepBattle: picks the update order (a fighter being hit goes first, warrior 2 when both are,
// otherwise the order of the last frame holds), then updates both fighters and their ki shots
// in it, drawing from random.
void UpdateFighters(Warrior& warrior1, Warrior& warrior2, int32_t enabled, int32_t human1,
                    int32_t human2, int32_t& warrior1First, const FrameInput& input,
                    Random& random);

// Every battle screen: flips the back buffer to the screen; false after logging
// "FrontBuff Flip Failed!".
bool FlipOrLog();

// How a menu over a fight stopped waiting.
enum class MenuWait { Pressed, Closed, Failed };
// The battle and training menus: lets go of the key that opened the menu (so leaving takes a
// second press), then draws the menu and flips until a key is pressed, giving it in key.
// Closed when the window was closed; Failed when the keyboard failed (no key can come) or a
// flip failed (logged).
MenuWait WaitForMenuKey(void (*draw)(const Font&), const Font& font, uint8_t& key);
