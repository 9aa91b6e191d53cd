// Stage backgrounds: one scene per theme, larger than the screen both ways, floor 20 pixels
// above the bottom edge.
#include <string>

#include "parts.h"
#include "scenery.h"

namespace kit {
namespace {

constexpr int kStageWidth = 720;
constexpr int kStageHeight = 440;
// Props are placed by measuring up from this row, 420.
constexpr int kFloorY = kStageHeight - 20;

enum class Prop { kNone, kPines, kTowers, kPillars, kLava, kWater, kSpires, kCacti, kClouds };

struct Theme {
  uint32_t skyTop, skyLow, far, mid, near, ground, groundLine;
  bool stars;
  uint32_t orb;  // 0: none
  Prop prop;
};

// makeStage picks the row with theme % 9, so a tenth row needs that 9 changed as well. Theme's
// fields are filled by position, so their order must match these rows.
const Theme kThemes[9] = {
    {rgb(70, 110, 190), rgb(250, 190, 140), rgb(150, 150, 190), rgb(100, 110, 150),
     rgb(70, 80, 110), rgb(110, 96, 80), rgb(170, 150, 120), false, rgb(255, 240, 200), Prop::kPines},
    {rgb(90, 160, 230), rgb(250, 230, 180), rgb(230, 190, 130), rgb(210, 160, 100),
     rgb(190, 130, 80), rgb(220, 180, 120), rgb(250, 220, 160), false, rgb(255, 255, 230), Prop::kCacti},
    {rgb(8, 16, 50), rgb(60, 90, 150), rgb(150, 180, 220), rgb(110, 140, 190), rgb(80, 100, 150),
     rgb(200, 220, 240), rgb(240, 250, 255), true, rgb(230, 240, 255), Prop::kSpires},
    {rgb(40, 8, 8), rgb(200, 70, 20), rgb(90, 30, 30), rgb(60, 20, 24), rgb(40, 14, 18),
     rgb(50, 30, 30), rgb(255, 120, 30), false, 0, Prop::kLava},
    {rgb(60, 120, 90), rgb(190, 230, 170), rgb(80, 130, 100), rgb(50, 100, 70), rgb(30, 70, 50),
     rgb(80, 70, 40), rgb(120, 160, 70), false, 0, Prop::kPines},
    {rgb(40, 110, 200), rgb(180, 220, 250), rgb(120, 150, 170), rgb(90, 120, 140),
     rgb(60, 80, 100), rgb(150, 140, 120), rgb(200, 190, 160), false, rgb(255, 255, 240), Prop::kWater},
    {rgb(10, 6, 30), rgb(70, 40, 110), rgb(40, 30, 70), rgb(30, 24, 56), rgb(20, 16, 40),
     rgb(56, 52, 70), rgb(120, 110, 150), true, rgb(250, 240, 200), Prop::kTowers},
    {rgb(150, 80, 50), rgb(250, 180, 90), rgb(190, 100, 60), rgb(160, 70, 40), rgb(120, 50, 30),
     rgb(150, 90, 60), rgb(210, 140, 90), false, rgb(255, 220, 150), Prop::kPillars},
    {rgb(0, 0, 10), rgb(50, 10, 70), rgb(70, 30, 100), rgb(50, 20, 80), rgb(30, 10, 50),
     rgb(60, 50, 80), rgb(200, 160, 255), true, rgb(200, 120, 255), Prop::kClouds},
};

// Runs after the ridges and before the floor in makeStage, because props stand in front of the one
// and have their feet covered by the other. Shapes may cross the side edges; nothing here trims
// them.
void drawProps(Image& img, Rng& rng, const Theme& t) {
  switch (t.prop) {
    case Prop::kPines:
      for (int x = rng.range(0, 30); x < img.width; x += rng.range(28, 60)) {
        int h = rng.range(40, 80), base = kFloorY - rng.range(4, 14);
        // Built row by row from the tip: the half-width y * 12 / h climbs in whole steps from 0 to
        // 11, so a short or a tall tree ends 23 pixels wide.
        for (int y = 0; y < h; ++y) img.fillRect(x - y * 12 / h, base - h + y, 1 + 2 * (y * 12 / h), 1, shade(t.near, 0.8));
        img.fillRect(x - 1, base, 3, kFloorY - base, rgb(60, 40, 30));
      }
      break;
    case Prop::kCacti:
      for (int x = rng.range(20, 80); x < img.width; x += rng.range(90, 160)) {
        int h = rng.range(24, 44);
        uint32_t c = rgb(70, 120, 60);
        img.fillRect(x, kFloorY - h, 6, h, c);
        img.fillRect(x - 6, kFloorY - h * 2 / 3, 6, 3, c);
        img.fillRect(x - 6, kFloorY - h * 2 / 3 - 10, 3, 10, c);
        img.fillRect(x + 6, kFloorY - h / 2, 6, 3, c);
        img.fillRect(x + 9, kFloorY - h / 2 - 8, 3, 8, c);
      }
      break;
    case Prop::kSpires:
      for (int x = rng.range(0, 40); x < img.width; x += rng.range(50, 110)) {
        int h = rng.range(50, 120);
        for (int y = 0; y < h; ++y) img.fillRect(x - y / 6, kFloorY - h + y, 1 + y / 3, 1, mix(rgb(220, 240, 255), t.mid, double(y) / h));
      }
      break;
    case Prop::kLava:
      // Takes no random draw. 7 and 97 share no factor, so every 97 pixels of a row hold exactly
      // two specks, 14 apart, and the pattern moves 12 pixels right with each row down.
      for (int y = kFloorY - 60; y < kFloorY; ++y)
        for (int x = 0; x < img.width; ++x)
          if ((x * 7 + y * 13) % 97 < 2) img.set(x, y, rgb(255, 140, 40));
      for (int x = rng.range(0, 50); x < img.width; x += rng.range(80, 140))
        img.fillRect(x, kFloorY - 120, 3, 120, rgb(255, 90 + (x % 60), 20));
      break;
    case Prop::kWater:
      for (int y = kFloorY - 90; y < kFloorY - 10; ++y)
        img.fillRect(0, y, img.width, 1, mix(rgb(60, 130, 200), rgb(20, 60, 120), double(y - kFloorY + 90) / 80));
      for (int i = 0; i < 160; ++i) img.fillRect(rng.range(0, img.width), rng.range(kFloorY - 88, kFloorY - 12), rng.range(4, 14), 1, rgb(200, 230, 255));
      break;
    case Prop::kTowers:
      for (int x = rng.range(-10, 10); x < img.width; x += rng.range(40, 70)) {
        int w = rng.range(30, 56), h = rng.range(80, 220);
        img.fillRect(x, kFloorY - h, w, h, shade(t.near, 0.9));
        // Windows keep clear of the walls: a tower 30 wide gets columns at 5, 14 and 23, each 4
        // wide. Each window takes one draw, so a new spacing also changes the towers after it.
        for (int wy = kFloorY - h + 8; wy < kFloorY - 10; wy += 10)
          for (int wx = x + 5; wx < x + w - 6; wx += 9)
            if (rng.range(0, 3) == 0) img.fillRect(wx, wy, 4, 5, rgb(250, 220, 120));
      }
      break;
    case Prop::kPillars:
      // Places and heights are fixed: x = 40, 180, 320, 460 and 600 give heights of 190, 180, 170,
      // 160 and 150.
      for (int x = 40; x < img.width; x += 140) {
        int h = 150 + (x % 50);
        img.fillRect(x, kFloorY - h, 26, h, rgb(200, 130, 80));
        img.fillRect(x + 18, kFloorY - h, 8, h, rgb(150, 90, 60));
        img.fillRect(x - 6, kFloorY - h - 10, 38, 10, rgb(220, 160, 110));
      }
      break;
    case Prop::kClouds:
      for (int i = 0; i < 14; ++i)
        img.fillEllipse(rng.range(0, img.width), rng.range(200, kFloorY - 40), rng.range(30, 70), rng.range(6, 14), rgb(90, 60, 130));
      // The gates come after the clouds to stand in front of them. The beam is 110 wide: 94 across
      // both posts and 8 over at each side.
      for (int x = 60; x < img.width; x += 200) {
        img.fillRect(x, kFloorY - 110, 14, 110, rgb(150, 120, 200));
        img.fillRect(x + 80, kFloorY - 110, 14, 110, rgb(150, 120, 200));
        img.fillRect(x - 8, kFloorY - 124, 110, 14, rgb(180, 150, 230));
      }
      break;
    case Prop::kNone:
      break;
  }
}

}  // namespace

// Paints back to front, as later layers cover earlier ones, and returns the result of writing the
// picture. theme must not be negative, since % keeps the sign and the result indexes kThemes.
bool makeStage(Output& out, const std::string& path, int theme) {
  const Theme& t = kThemes[theme % 9];
  // One generator serves stars, orb, ridges and props in turn, so a draw added early shifts those
  // that follow. Theme 9 shares row 0's colours but draws from seed 109, not 100.
  Rng rng(uint32_t(100 + theme));
  Image img(kStageWidth, kStageHeight, t.skyTop);
  img.gradient(0, kFloorY, t.skyTop, t.skyLow);
  if (t.stars) scatter(img, rng, 300, 0, kFloorY - 150, rgb(240, 240, 255));
  // The 120-pixel margin keeps the halo off the side edges: at radius 34 its outer ring reaches 34
  // + 4 * 34 / 3, about 79 pixels.
  if (t.orb != 0) drawOrb(img, rng.range(120, kStageWidth - 120), rng.range(60, 140), rng.range(18, 34), t.orb, mix(t.skyTop, t.skyLow, 0.4));
  // Each ridge fills down to the bottom edge, so the farthest must come first; the bases drop from
  // row 250 to 310 and 360.
  drawRidge(img, rng, kFloorY - 170, 60, t.far, 0.55);
  drawRidge(img, rng, kFloorY - 110, 45, t.mid, 0.6);
  drawRidge(img, rng, kFloorY - 60, 25, t.near, 0.5);
  drawProps(img, rng, t);
  // The floor: a bright edge at the floor line, then bands that darken toward the bottom.
  img.fillRect(0, kFloorY, kStageWidth, kStageHeight - kFloorY, t.ground);
  img.fillRect(0, kFloorY, kStageWidth, 2, t.groundLine);
  // Rows 424, 429, 434 and 439 start their dashes at 7, 22, 14 and 6, so the gaps do not line up.
  for (int y = kFloorY + 4; y < kStageHeight; y += 5)
    for (int x = (y * 3) % 23; x < kStageWidth; x += 23) img.fillRect(x, y, 9, 1, shade(t.ground, 0.8));
  // This strip, rows 412 to 419, must follow drawProps: it hides the uneven feet of the props.
  img.fillRect(0, kFloorY - 8, kStageWidth, 8, shade(t.ground, 0.9));
  img.fillRect(0, kFloorY - 8, kStageWidth, 1, shade(t.ground, 1.2));
  return out.bmp(path, img);
}

}  // namespace kit
