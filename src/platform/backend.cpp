// The installed backend.
#include "platform/backend.h"

#include <algorithm>
#include <cassert>

namespace platform {
namespace {
// Keeps one unowned pointer that installBackend replaces and backend() dereferences, so a backend
// must be installed first and outlive its use.
Backend* installed = nullptr;
}

void installBackend(Backend* b) { installed = b; }

Backend& backend() {
  assert(installed != nullptr && "no backend installed");
  return *installed;
}

void Backend::readKeyPresses(uint32_t (&presses)[256]) { std::fill(presses, presses + 256, 0u); }

bool hasBackend() { return installed != nullptr; }

}  // namespace platform
