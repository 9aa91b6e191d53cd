// The backend the game plays on: an SDL2 window with the picture scaled to fit.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace platform {

// A new SDL backend; SDL itself starts when the window is made.
std::unique_ptr<Backend> makeSdlBackend();

}  // namespace platform
