// The installed backend.
#include "platform/backend.h"

#include <cassert>

namespace platform {
namespace {
// Never deleted here, so the backend object must outlive its last use.
Backend* installed = nullptr;
}

void installBackend(Backend* b) { installed = b; }

Backend& backend() {
  // NDEBUG removes this check, so ask hasBackend() first when unsure.
  assert(installed != nullptr && "no backend installed");
  return *installed;
}

bool hasBackend() { return installed != nullptr; }

}  // namespace platform
