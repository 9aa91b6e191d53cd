// Makes the SDL tests run on SDL's dummy video and audio drivers unless told otherwise.
#include <cstdlib>

namespace {

// Runs before main, so before any test starts SDL; a driver set by the caller wins.
const bool kDummyDrivers = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace
