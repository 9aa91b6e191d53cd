// The screens the game runs, installed into the mode loop by the game and the tools alike, and
// what the fights of a run keep between them.
#pragma once

#include "battle/battle.h"

// The mode loop's fights: their sparks' files and the fight on show.
extern FightKeep fights;

// The game's entry and the simulator, before WinMain: fills `screens` with every screen built.
void InstallGameScreens();
// Tools and tests that run several fights in one process, each as if the program had just
// started: forgets what the fights kept.
void ForgetFights();
