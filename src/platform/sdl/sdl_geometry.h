// Where the picture goes in the window: the 4:3 rectangle, its whole enlargement, first window
// size, and which of the mode's pixels each of the picture's rows and columns shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/window_settings.h"

namespace platform {

// The mode the program starts in, before any display mode is set.
constexpr int32_t kStartModeWidth = 320;
constexpr int32_t kStartModeHeight = 200;

struct PictureLayout {
  // The final rectangle in the window's pixels; empty when the window has no area.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Whole-number enlargement of the mode's pixels before the smooth scale to the rectangle.
  int32_t factorX = 1;
  int32_t factorY = 1;
};

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Height of the 4:3 picture of a mode width, rounded; at least 1.
constexpr int32_t pictureHeight(int32_t width) {
  return std::max<int32_t>(1, (6 * width + 4) / 8);
}

// Called by the SDL backend on every draw: the largest centred 4:3 rectangle in a window of
// windowWidth by windowHeight, and the whole factors (at least 1, none past the rectangle, none
// making the enlarged picture wider or taller than maxTexture when it is positive) for a mode.
constexpr PictureLayout layoutPicture(int32_t windowWidth, int32_t windowHeight, int32_t modeWidth,
                                      int32_t modeHeight, int32_t maxTexture = 0) {
  PictureLayout layout;
  if (windowWidth <= 0 || windowHeight <= 0 || modeWidth <= 0 || modeHeight <= 0) return layout;
  // Every mode was shown on a 4:3 screen, whatever its own pixel shape.
  if (int64_t(windowWidth) * 3 >= int64_t(windowHeight) * 4) {
    layout.height = windowHeight;
    layout.width = int32_t((int64_t(windowHeight) * 8 + 3) / 6);
  } else {
    layout.width = windowWidth;
    layout.height = int32_t((int64_t(windowWidth) * 6 + 4) / 8);
  }
  layout.width = std::clamp(layout.width, 1, windowWidth);
  layout.height = std::clamp(layout.height, 1, windowHeight);
  layout.x = (windowWidth - layout.width) / 2;
  layout.y = (windowHeight - layout.height) / 2;
  layout.factorX = std::max(1, layout.width / modeWidth);
  layout.factorY = std::max(1, layout.height / modeHeight);
  if (maxTexture > 0) {
    layout.factorX = std::max(1, std::min(layout.factorX, maxTexture / modeWidth));
    layout.factorY = std::max(1, std::min(layout.factorY, maxTexture / modeHeight));
  }
  return layout;
}

// Called by the SDL backend on every draw with sharp scaling: the mode enlarged by whole factors
// only, centred, the largest that fits whose shape is within a fifth of the 4:3 picture's (the
// nearest shape among equals); a window too small for the plain mode gets the smooth layout.
constexpr PictureLayout layoutSharpPicture(int32_t windowWidth, int32_t windowHeight,
                                           int32_t modeWidth, int32_t modeHeight) {
  PictureLayout layout;
  if (windowWidth < modeWidth || windowHeight < modeHeight || modeWidth <= 0 || modeHeight <= 0)
    return layoutPicture(windowWidth, windowHeight, modeWidth, modeHeight);
  // A factor pair's shape against the picture's: fy / fx against 3 modeWidth / 4 modeHeight.
  auto shapeError = [&](int64_t fx, int64_t fy) {
    const int64_t e = fy * 4 * modeHeight - fx * 3 * modeWidth;
    return e < 0 ? -e : e;
  };
  int64_t bestArea = -1;
  int64_t bestError = 0;
  int32_t bestX = 1;
  int32_t bestY = 1;
  for (int32_t fx = 1; fx <= windowWidth / modeWidth; ++fx) {
    for (int32_t fy = 1; fy <= windowHeight / modeHeight; ++fy) {
      const int64_t error = shapeError(fx, fy);
      // Compared at a common scale: error / (fx 3 modeWidth) against the best's.
      if (error * 5 > int64_t(fx) * 3 * modeWidth) continue;
      const int64_t area = int64_t(fx) * fy;
      const bool nearer = error * bestX < bestError * fx;
      if (area > bestArea || (area == bestArea && nearer)) {
        bestArea = area;
        bestError = error;
        bestX = fx;
        bestY = fy;
      }
    }
  }
  layout.factorX = bestX;
  layout.factorY = bestY;
  layout.width = modeWidth * bestX;
  layout.height = modeHeight * bestY;
  layout.x = (windowWidth - layout.width) / 2;
  layout.y = (windowHeight - layout.height) / 2;
  return layout;
}

// The layout for a scaling.
constexpr PictureLayout layoutPicture(int32_t windowWidth, int32_t windowHeight, int32_t modeWidth,
                                      int32_t modeHeight, Scaling scaling, int32_t maxTexture) {
  return scaling == Scaling::Sharp
             ? layoutSharpPicture(windowWidth, windowHeight, modeWidth, modeHeight)
             : layoutPicture(windowWidth, windowHeight, modeWidth, modeHeight, maxTexture);
}

// Which mode pixels one row or column of the picture shows: second's share in 256ths, the rest
// first's (the same pixel twice with no share where no blending is needed).
struct Tap {
  int32_t first = 0;
  int32_t second = 0;
  uint32_t share = 0;
};

// Called by the picture scaler: the taps of each of the picture's pixels along one side of
// pictureSize pixels, showing modeSize pixels enlarged by factor by repeating each. Smooth taps
// then sample the enlargement linearly at each picture pixel's centre, as a renderer's linear
// filter does; sharp ones take the nearest.
std::vector<Tap> pictureTaps(int32_t pictureSize, int32_t modeSize, int32_t factor, bool smooth);

// Called by the SDL backend when the window is made without a kept size: the mode's 4:3
// picture enlarged by the largest whole factor that fits 85 % of the desktop; shrunk to fit
// when even the plain picture does not, and the plain picture when the desktop is unknown.
constexpr WindowSize initialWindowSize(int32_t modeWidth, int32_t desktopWidth,
                                       int32_t desktopHeight) {
  const int32_t width = std::max<int32_t>(1, modeWidth);
  const int32_t height = pictureHeight(width);
  const int32_t roomX = int32_t(int64_t(desktopWidth) * 85 / 100);
  const int32_t roomY = int32_t(int64_t(desktopHeight) * 85 / 100);
  if (roomX <= 0 || roomY <= 0) return {width, height};
  const int32_t factor = std::min(roomX / width, roomY / height);
  if (factor >= 1) return {width * factor, height * factor};
  const PictureLayout fit = layoutPicture(roomX, roomY, width, height);
  return {fit.width, fit.height};
}

}  // namespace platform
