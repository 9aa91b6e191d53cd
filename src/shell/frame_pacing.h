// The pace every animated screen keeps: one frame, then a wait until 14 ms have passed.
#pragma once

#include <cstdint>
#include <functional>

constexpr uint32_t kFrameMs = 14;

// The tick count when the current frame began.
extern uint32_t frameStart;

// Every screen, at the start of a frame: notes the time.
void BeginFrame();

// Called once a frame by FrameWait before it waits, on every screen: online play keeps its
// connection serviced there. Empty: nothing.
extern std::function<void()> frameHook;

// Every screen, after its flip: handles window messages until the frame's time is up.
// False when a quit message came; its exit code is then in exitCode.
bool FrameWait(int32_t& exitCode);
