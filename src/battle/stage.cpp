// The stage picture, its camera, and how the camera shifts the fighters to follow them.
#include "battle/stage.h"

#include <memory>

#include "graphics/display.h"
#include "platform/gdi.h"
#include "shell/error_log.h"

namespace {

// The fighters' positions are screen positions, so a camera move takes everything on screen
// with it: the other fighter and every shot of both.
void shiftX(WarriorStatus& other, WarriorStatus& s1, WarriorStatus& s2, int32_t d) {
  other.x += d;
  for (Shot& shot : s1.shots) shot.x += d;
  for (Shot& shot : s2.shots) shot.x += d;
}

void shiftY(WarriorStatus& other, WarriorStatus& s1, WarriorStatus& s2, int32_t d) {
  other.y += d;
  for (Shot& shot : s1.shots) shot.y += d;
  for (Shot& shot : s2.shots) shot.y += d;
}

}  // namespace

bool Stage::Load(const char* path) {
  failed = 0;
  // A battle that failed part-way keeps its picture; the new one replaces it.
  Release();
  std::unique_ptr<platform::Bitmap> bitmap = platform::loadBitmapFile(path);
  if (bitmap) {
    width = bitmap->width;
    height = bitmap->height;
    picture = DDSurfaceFromBitmap(*bitmap);
  } else {
    LogError("Could not get bg hbm");
    failed = 1;
  }
  if (picture == nullptr) {
    LogError("could not get bg surf");
    failed = 1;
  }
  // With no picture ever read, a screen-sized stage keeps the floor at its usual height.
  if (width <= 0 || height <= 0) {
    width = kViewWidth;
    height = kViewHeight;
  }
  return true;
}

void Stage::ResetCamera(StageCamera& camera) {
  if (width <= 0 || height <= 0) {
    width = kViewWidth;
    height = kViewHeight;
  }
  camera.camera_x = width / 2 - kViewWidth / 2;
  camera.camera_y = height - kViewHeight;
  camera.ground_y = height - kGroundAboveBottom - camera.camera_y;
}

void Stage::Update(StageCamera& camera, WarriorStatus& s1, WarriorStatus& s2) {
  int32_t& camera_x = camera.camera_x;
  int32_t& camera_y = camera.camera_y;
  int32_t& ground_y = camera.ground_y;
  WarriorStatus* leaders[2] = {&s1, &s2};
  for (int i = 0; i < 2; ++i) {
    WarriorStatus& l = *leaders[i];
    WarriorStatus& o = *leaders[1 - i];
    if (l.x < 10 && o.x < l.x + 300 && camera_x > 0) {
      int32_t d = 10 - l.x;
      camera_x -= d;
      shiftX(o, s1, s2, d);
      l.x = 10;
    }
    if (l.x > 310 && o.x > l.x - 300 && camera_x < width - kViewWidth) {
      int32_t d = l.x - 310;
      camera_x += d;
      shiftX(o, s1, s2, -d);
      l.x = 310;
    }
  }
  if (camera_x > width - kViewWidth) camera_x = width - kViewWidth;
  if (camera_x < 0) camera_x = 0;

  for (int i = 0; i < 2; ++i) {
    WarriorStatus& l = *leaders[i];
    WarriorStatus& o = *leaders[1 - i];
    if (l.y < 75) {
      // A view that cannot rise by the whole amount stays where it is.
      if (camera_y > 75 - l.y) {
        int32_t d = 75 - l.y;
        camera_y -= d;
        shiftY(o, s1, s2, d);
        l.y = 75;
      }
    } else if (l.y > 85 && o.y > 85 && camera_y < height - kViewHeight - (l.y - 85)) {
      int32_t d = l.y - 85;
      camera_y += d;
      shiftY(o, s1, s2, -d);
      l.y = 85;
    }
  }
  // Both fighters standing: the view creeps back down towards the bottom of the picture.
  if (s1.state == 0 && s2.state == 0 && s1.y == ground_y && s2.y == ground_y) ++camera_y;
  if (camera_y > height - kViewHeight) camera_y = height - kViewHeight;
  if (camera_y < 0) camera_y = 0;

  ground_y = height - kGroundAboveBottom - camera_y;
  camera.view = {camera_x, camera_y, camera_x + kViewWidth, camera_y + kViewHeight};
}

bool Stage::Draw(const StageCamera& camera) {
  if (failed || picture == nullptr) {
    DDClearSurface(display.back);
    return true;
  }
  const HResult result =
      display.back->BltFast(0, 0, picture, &camera.view, platform::DDBLTFAST_WAIT);
  if (result != DD_OK) {
    LogError("No bg blit.");
    return false;
  }
  return true;
}

void Stage::Release() {
  if (picture != nullptr) picture->Release();
  picture = nullptr;
}
