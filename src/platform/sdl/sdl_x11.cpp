// Asking an X server about its window manager, apart from the backend: the X headers define
// names (None, Status, Success) that clash with the game's.
#include "platform/sdl/sdl_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <unistd.h>

#include <string>

namespace platform {

namespace {

void (*whenLost)() = nullptr;

int connectionLost(Display* /*display*/) {
  static bool once = false;  // what lost() does may touch the display again
  if (!once && whenLost != nullptr) {
    once = true;
    whenLost();
  }
  // Nothing of SDL or Xlib is safe to call from here on: the exit skips their clean-up.
  ::_exit(0);
}

}  // namespace

void onXConnectionLost(void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string(driver) != "x11") return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  auto setHandler =
      reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
  if (setHandler != nullptr) {
    whenLost = lost;
    setHandler(connectionLost);
  }
  // The library stays loaded: SDL holds it, and the handler lives in it.
#else
  (void)lost;
#endif
}

// Looks up the Xlib functions it needs at run time and calls them on the display connection SDL
// already holds. It first asks who owns the screen's window manager selection and, if nobody does,
// whether the root window names a manager's window. A failed window query, library load or symbol
// lookup answers true, which leaves full screen to SDL; false makes setFullScreen cover the
// display by hand.
bool xWindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout of the struct, so it is set before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return true;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return true;
  auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(x11, "XInternAtom"));
  auto selectionOwner =
      reinterpret_cast<decltype(&XGetSelectionOwner)>(dlsym(x11, "XGetSelectionOwner"));
  auto defaultScreen = reinterpret_cast<decltype(&XDefaultScreen)>(dlsym(x11, "XDefaultScreen"));
  auto rootWindow =
      reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(x11, "XDefaultRootWindow"));
  auto getProperty =
      reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(x11, "XGetWindowProperty"));
  auto xFree = reinterpret_cast<decltype(&XFree)>(dlsym(x11, "XFree"));
  bool managed = true;
  if (internAtom != nullptr && selectionOwner != nullptr && defaultScreen != nullptr &&
      rootWindow != nullptr && getProperty != nullptr && xFree != nullptr) {
    Display* display = info.info.x11.display;
    // Screen 0 gives WM_S0.
    const std::string selection = "WM_S" + std::to_string(defaultScreen(display));
    managed = selectionOwner(display, internAtom(display, selection.c_str(), False)) != None;
    if (!managed) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
      if (getProperty(display, rootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                      &items, &after, &data) == Success) {
        // A property of another type still returns Success, but with no items, so both are
        // checked.
        managed = type == XA_WINDOW && items == 1;
      }
      if (data != nullptr) xFree(data);
    }
  }
  // The function pointers lead into this library, so it is closed only after the last call.
  dlclose(x11);
  return managed;
#else
  (void)window;
  return true;
#endif
}

}  // namespace platform
