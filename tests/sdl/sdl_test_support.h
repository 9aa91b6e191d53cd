// Helpers for the SDL backend tests: finding the game's window and changing the environment.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::testing {

// The backend's window, found by its title.
inline SDL_Window* gameWindow() {
  for (Uint32 id = 1; id < 256; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window != nullptr && std::string(SDL_GetWindowTitle(window)) == "Vantorel") return window;
  }
  return nullptr;
}

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

inline Size windowSize() {
  Size size;
  SDL_GetWindowSize(gameWindow(), &size.width, &size.height);
  return size;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace platform::testing
