// The game's icon for desktops: the first fighter before the title's setting sun, at the sizes
// icon themes use, as PNG files.
#include <array>
#include <string>

#include "fighter_anim.h"
#include "fighter_def.h"
#include "figure.h"
#include "kit.h"
#include "output.h"
#include "scenery.h"

namespace kit {

namespace {

constexpr int kTile = 64;  // the icon is drawn once at this size

Image drawTile() {
  Image tile(kTile, kTile, kMagenta);
  const uint32_t skyTop = rgb(18, 12, 48), skyLow = rgb(196, 84, 60);
  Image sky(kTile, kTile, kBlack);
  sky.gradient(0, kTile - 1, skyTop, skyLow);
  drawOrb(sky, kTile * 3 / 4, kTile * 2 / 3, kTile / 4, rgb(255, 210, 120), skyLow);
  // A rounded square: the corners stay clear.
  constexpr int r = 10;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const int dx = x < r ? r - x : (x >= kTile - r ? x - (kTile - r - 1) : 0);
      const int dy = y < r ? r - y : (y >= kTile - r ? y - (kTile - r - 1) : 0);
      if (dx * dx + dy * dy <= r * r) tile.set(x, y, sky.at(x, y));
    }
  const FighterDef def = fighterDefs()[0];
  const FighterContent content = buildFighter(def);
  const Sprite figure = drawFigure(def.forms[0], content.sprites[0].pose);
  // The fighter from the waist up, its head near the top, centred.
  const int left = (kTile - figure.image.width) / 2;
  for (int y = 0; y + 6 < kTile && y < figure.image.height; ++y)
    for (int x = 0; x < figure.image.width; ++x) {
      const uint32_t c = figure.image.at(x, y);
      if (c != kMagenta && tile.at(left + x, y + 6) != kMagenta) tile.set(left + x, y + 6, c);
    }
  return tile;
}

// Larger sizes repeat pixels (the picture is pixel art); smaller ones average the source pixels
// under each, clear ones counting as clear.
Image resized(const Image& src, int size) {
  Image out(size, size, kMagenta);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      if (size >= src.width) {
        out.set(x, y, src.at(x * src.width / size, y * src.height / size));
        continue;
      }
      const int x0 = x * src.width / size, x1 = (x + 1) * src.width / size;
      const int y0 = y * src.height / size, y1 = (y + 1) * src.height / size;
      int r = 0, g = 0, b = 0, n = 0, clear = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t c = src.at(sx, sy);
          if (c == kMagenta) {
            ++clear;
            continue;
          }
          r += int(c >> 16 & 0xFF);
          g += int(c >> 8 & 0xFF);
          b += int(c & 0xFF);
          ++n;
        }
      if (n > clear) out.set(x, y, rgb(r / n, g / n, b / n));
    }
  return out;
}

}  // namespace

bool makeIcons(const std::string& folder, std::string& error) {
  Output out(folder);
  const Image tile = drawTile();
  for (int size : std::array{16, 24, 32, 48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    out.bytes("hicolor/" + side + "x" + side + "/apps/vantorel.png",
              encodePng(resized(tile, size), kMagenta));
  }
  error = out.error();
  return out.ok();
}

}  // namespace kit
