// What the SDL backend asks an X server directly.
#pragma once

#include <SDL.h>

namespace platform {

// Called by the SDL backend before full screen: whether the window's X screen has a window
// manager (one owns the screen's WM_Sn selection, or one names its window on the root window),
// asked through the X library SDL loaded itself. True for any other video driver.
bool xWindowManagerRuns(SDL_Window* window);

// A lost X connection runs lost() and ends the program with status 0, as Xlib would end it
// anyway; nothing for any other video driver.
void onXConnectionLost(void (*lost)());

}  // namespace platform
