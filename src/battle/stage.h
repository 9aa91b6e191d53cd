// The stage: the background picture behind a fight and the camera that scrolls it with the
// fighters.
#pragma once

#include <cstdint>
#include <type_traits>

#include "fighter/warrior.h"
#include "platform/result_codes.h"
#include "platform/surface.h"

constexpr int32_t kViewWidth = 320;
constexpr int32_t kViewHeight = 200;
constexpr int32_t kGroundAboveBottom = 20;  // the floor line's distance from the picture's bottom

// Where the camera looks: part of the battle's state.
struct StageCamera {
  int32_t camera_x;
  int32_t camera_y;
  platform::Rect view;
  int32_t ground_y;  // the screen y of the floor
};

// The stage picture, loaded for a fight.
struct Stage {
  platform::Surface* picture;
  int32_t height;
  int32_t width;
  int32_t failed;  // 1: the picture could not be loaded and the background is black

  // Battle and training start: loads the stage picture; always true, a missing stage is black.
  bool Load(const char* path);
  // Battle and training start, after the fighters' resets: the view centred on the floor.
  void ResetCamera(StageCamera& camera);
  // First thing of every battle step: follows the fighters (shifting them and their shots) and
  // sets the floor's height.
  void Update(StageCamera& camera, WarriorStatus& s1, WarriorStatus& s2);
  // First thing of every battle frame's drawing: the background under the camera, black without
  // a picture; false after logging when the copy failed.
  bool Draw(const StageCamera& camera);
  // Battle and training end: gives up the picture.
  void Release();
};

static_assert(std::is_trivially_copyable_v<Stage>);
static_assert(std::is_trivially_copyable_v<StageCamera>);
