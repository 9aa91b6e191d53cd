// The screens the game runs, installed into the mode loop by the game and the tools alike.
#pragma once

// The game's entry and the simulator, before WinMain: fills `screens` with every screen built.
void InstallGameScreens();
