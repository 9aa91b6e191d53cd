// The picture scaler and the taps it samples by.
#include "platform/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Scales a frame in two passes: pictureTaps finds the two frame pixels each picture column or row
// samples, across scales one frame row sideways, and drawRow mixes two such rows. setLayout builds
// both tap tables, so it comes before drawRow. Scaled rows are kept by frame row number, so
// changed pixels or colours show only after newFrame.
std::vector<Tap> pictureTaps(int32_t pictureSize, int32_t modeSize, int32_t factor, bool smooth) {
  std::vector<Tap> taps(size_t(std::max(pictureSize, 0)));
  if (pictureSize <= 0 || modeSize <= 0) return taps;
  factor = std::max(factor, 1);
  const int64_t enlarged = int64_t(modeSize) * factor;
  for (int32_t i = 0; i < pictureSize; ++i) {
    Tap& tap = taps[size_t(i)];
    if (!smooth || enlarged == pictureSize) {
      tap.first = tap.second = int32_t(int64_t(i) * enlarged / pictureSize / factor);
      continue;
    }
    // The pixel's centre in the enlargement, in 256ths: (i + 1/2) enlarged / size - 1/2.
    const int64_t at = std::max<int64_t>(
        0, ((2 * int64_t(i) + 1) * enlarged - pictureSize) * 256 / (2 * int64_t(pictureSize)));
    const int64_t left = std::min(at >> 8, enlarged - 1);
    const int64_t right = std::min(left + 1, enlarged - 1);
    tap.first = int32_t(left / factor);
    tap.second = int32_t(right / factor);
    // With picture 6, mode 2 and factor 2, i = 2 gives at = 298: enlarged pixels 1 and 2, frame
    // pixels 0 and 1, share 42. For i = 1 both taps are frame pixel 0, so there is nothing to mix.
    tap.share = tap.first == tap.second ? 0 : uint32_t(at & 0xFF);
  }
  return taps;
}

void PictureScaler::setLayout(const PictureLayout& layout, int32_t frameWidth, int32_t frameHeight,
                              Scaling scaling) {
  // The column count is compared too, so a layout equal to the stored one still gets its taps when
  // the table is not yet built.
  if (layout.x == layout_.x && layout.y == layout_.y && layout.width == layout_.width &&
      layout.height == layout_.height && layout.factorX == layout_.factorX &&
      layout.factorY == layout_.factorY && frameWidth == frameWidth_ &&
      frameHeight == frameHeight_ && scaling == scaling_ &&
      columns_.size() == size_t(std::max(layout.width, 0))) {
    return;
  }
  layout_ = layout;
  frameWidth_ = frameWidth;
  frameHeight_ = frameHeight;
  scaling_ = scaling;
  const bool smooth = scaling == Scaling::Smooth;
  rows_ = pictureTaps(layout.height, frameHeight, layout.factorY, smooth);
  columns_ = pictureTaps(layout.width, frameWidth, layout.factorX, smooth);
  newFrame();
}

const uint32_t* PictureScaler::across(int32_t frameRow, const uint16_t* frame,
                                      const uint32_t* colours, bool blend) {
  // Mixed and unmixed rows hold different pixels, so a switch drops both kept rows.
  if (blend != cachedBlend_) {
    cachedBlend_ = blend;
    newFrame();
  }
  for (int k = 0; k < 2; ++k) {
    if (cachedRows_[k] != frameRow) continue;
    next_ = k ^ 1;  // a row just used stays while the other is replaced
    return cached_[k].data();
  }
  std::vector<uint32_t>& line = cached_[next_];
  cachedRows_[next_] = frameRow;
  next_ ^= 1;
  line.resize(columns_.size());
  const uint16_t* from = frame + size_t(frameRow) * size_t(frameWidth_);
  for (size_t x = 0; x < columns_.size(); ++x) {
    const Tap& tap = columns_[x];
    if (tap.share == 0) {
      line[x] = colours[from[tap.first]];
    } else if (blend) {
      line[x] = mixPixels(colours[from[tap.first]], colours[from[tap.second]], tap.share);
    } else {
      line[x] = colours[from[tap.share < 128 ? tap.first : tap.second]];
    }
  }
  return line.data();
}

void PictureScaler::drawRow(int32_t y, const uint16_t* frame, const uint32_t* colours, bool blend,
                            uint32_t* out) {
  // A row outside the picture leaves out untouched.
  if (y < 0 || size_t(y) >= rows_.size()) return;
  const Tap& tap = rows_[size_t(y)];
  const size_t width = columns_.size();
  if (tap.share == 0 || !blend) {
    const int32_t row = tap.share < 128 ? tap.first : tap.second;
    std::memcpy(out, across(row, frame, colours, blend), width * 4);
    return;
  }
  // top stays valid through the next call, because across, whether it finds or scales a row,
  // leaves next_ on the other line.
  const uint32_t* top = across(tap.first, frame, colours, blend);
  const uint32_t* bottom = across(tap.second, frame, colours, blend);
  for (size_t x = 0; x < width; ++x) out[x] = mixPixels(top[x], bottom[x], tap.share);
}

}  // namespace platform
