// Frame pacing over the backend's clock and message queue.
#include "shell/frame_pacing.h"

#include "platform/backend.h"

uint32_t frameStart = 0;

void BeginFrame() { frameStart = platform::backend().tickCount(); }

std::function<void()> frameHook;

bool FrameWait(int32_t& exitCode) {
  if (frameHook) frameHook();
  platform::Backend& b = platform::backend();
  const uint32_t deadline = frameStart + kFrameMs;
  while (b.tickCount() - frameStart < kFrameMs) {
    if (b.peekMessage()) {
      platform::Message m = b.getMessage();
      if (m.kind == platform::MessageKind::Quit) {
        exitCode = m.param;
        return false;
      }
      continue;  // every other message is left to default processing
    }
    // Sleep until the deadline or the next message instead of asking again at once.
    b.waitMessage(deadline);
  }
  return true;
}
