// The head-up display: warrior 1's gauges on the left, warrior 2's mirrored on the right.
#include "battle/face.h"

#include "graphics/display.h"
#include "shell/error_log.h"

using platform::Rect;
using platform::Surface;

namespace {

// Draws a fight's names, frames and gauges into the back buffer. Init loads the font and pictures
// that both draw methods need. StepLifeMeteo and StepKi move the shown values in FaceGauges, and
// DrawLifeMeteo and DrawKi turn those values into bars through barLeft and barRight without
// changing them. DrawKi relies on the mirroring flag that DrawLifeMeteo leaves in fx, so
// DrawLifeMeteo has to run first after each Init.
constexpr int32_t kBarWidth = 131;  // life and ki bars: 1.31 pixels a point
constexpr int32_t kBarHeight = 3;
constexpr double kBarScale = 1.31;
constexpr int32_t kMeteoWidth = 111;  // 1.11 pixels a point
constexpr int32_t kMeteoHeight = 10;
constexpr double kMeteoScale = 1.11;

constexpr uint32_t kKeyedFast = platform::DDBLTFAST_SRCCOLORKEY | platform::DDBLTFAST_WAIT;
// BltFast can neither mirror nor stretch, so the right-hand side goes through Blt with an effects
// record instead.
constexpr uint32_t kMirrored = platform::DDBLT_KEYSRC | platform::DDBLT_DDFX | platform::DDBLT_WAIT;

// One bar of a three-bar gauge: where each side's copy starts and the points it covers.
struct BarPlace {
  int32_t lo;  // the bar shows points lo + 1 to lo + 100
  int32_t leftX, rightX, y;
};
// Each rightX mirrors its leftX on a 320-pixel screen: 320 - 16 - 131 = 173. At 250 points the
// first bar is half full and the other two are full.
constexpr BarPlace kLifeBars[3] = {{200, 16, 173, 16}, {100, 14, 175, 20}, {0, 12, 177, 24}};
constexpr BarPlace kKiBars[3] = {{200, 12, 177, 184}, {100, 14, 175, 188}, {0, 16, 173, 192}};

int32_t clamp(int32_t v, int32_t high) {
  return v < 0 ? 0 : v > high ? high : v;
}

// Life and Meteo walk one point a frame.
int32_t stepByOne(int32_t shown, int32_t actual, int32_t high) {
  if (shown < actual)
    ++shown;
  else if (shown > actual)
    --shown;
  // The clamp holds the gauge at 0 when the target is negative: with life at -20, a shown 0 steps
  // to -1 and comes back to 0 each time.
  return clamp(shown, high);
}

// Ki walks two points a frame, one for the last point; a negative ki clamps to an empty gauge.
int32_t kiStep(int32_t shown, int32_t actual) {
  // Steps of two alone would swing around a target an odd distance away, hence the single last
  // step: from 10 to 13 the gauge shows 12, then 13.
  int32_t diff = actual - shown;
  if (diff > 1)
    shown += 2;
  else if (diff == 1)
    ++shown;
  else if (diff < -1)
    shown -= 2;
  else if (diff == -1)
    --shown;
  return clamp(shown, kGaugeMax);
}

// The caller owns the returned surface and has to release it; nullptr means the failure is already
// logged.
Surface* loadPicture(const char* path, const char* failure) {
  Surface* surface = DDLoadBitmap(path);
  if (surface == nullptr) {
    LogError(failure);
    return nullptr;
  }
  DDKeyColor(surface, 0);
  return surface;
}

// Clearing the caller's pointer makes a second release harmless, which Init needs because it
// releases before it loads.
void releaseSurface(Surface*& surface) {
  if (surface != nullptr) surface->Release();
  surface = nullptr;
}

bool blitFailed(HResult r) {
  if (r == DD_OK) return false;
  LogError("no surf blt");
  return true;
}

}  // namespace

bool Face::Init(int32_t) {
  // A set-up that failed part-way last battle left its pictures and font for this one to replace.
  Release();
  if (!Get_Font(font, "fonts\\battlefont.dat")) {
    LogError("Unable to get interface font.");
    return false;
  }
  struct Picture {
    Surface** slot;
    const char* path;
    const char* failure;
  };
  const Picture pictures[] = {
      {&frame_bar, "face\\l&mbar.bmp", "Failed to get lmbar surf."},
      {&life_fill, "face\\lfill.bmp", "Failed to get lfill surf."},
      {&ki_frame, "face\\kibar.bmp", "Failed to get kibar surf."},
      {&ki_fill1, "face\\kfill1.bmp", "Failed to get kfill1 surf."},
      {&ki_fill2, "face\\kfill2.bmp", "Failed to get kfill2 surf."},
      {&ki_fill3, "face\\kfill3.bmp", "Failed to get kfill3 surf."},
      {&meteo_fill, "face\\mfill.bmp", "Failed to get mfill surf."},
  };
  for (const Picture& p : pictures) {
    *p.slot = loadPicture(p.path, p.failure);
    // Pictures loaded before the failure stay in their members until Release or the next Init.
    if (*p.slot == nullptr) return false;
  }
  // DirectDraw expects the record to carry its own size. The mirroring flag is still clear here;
  // DrawLifeMeteo sets it.
  fx = {};
  fx.size = 100;
  return true;
}

// Warrior 1's bars are right-aligned: a partial bar loses its left end.
bool Face::barLeft(Surface* fill, int32_t baseX, int32_t y, int32_t lo, int32_t shown, Rect& work) {
  // A bar with no points to show is skipped and counts as success.
  if (shown <= lo) return true;
  if (shown >= lo + 100) {
    result = display.back->BltFast(baseX, y, fill, nullptr, kKeyedFast);
  } else {
    // The cut moves source and destination alike, so the right end stays at baseX + 131. With lo
    // 100 and shown 150, 50 * 1.31 = 65.5 gives a cut of 65, leaving 66 columns.
    int32_t cut = int32_t((lo + 100 - shown) * kBarScale);
    work = {cut, 0, kBarWidth, kBarHeight};
    result = display.back->BltFast(baseX + cut, y, fill, &work, kKeyedFast);
  }
  return !blitFailed(result);
}

// Warrior 2's bars are left-aligned and mirrored: the whole picture squeezed into what shows.
bool Face::barRight(Surface* fill, int32_t baseX, int32_t y, int32_t lo, int32_t shown,
                    Rect& work) {
  if (shown <= lo) return true;
  // The left end stays at baseX and only the right edge moves. With baseX 175, lo 100 and shown
  // 150 it is 65.5 + 175, cut to 240. A single point still leaves a bar one pixel wide.
  int32_t right = shown >= lo + 100 ? baseX + kBarWidth : int32_t((shown - lo) * kBarScale + baseX);
  work = {baseX, y, right, y + kBarHeight};
  result = display.back->Blt(&work, fill, nullptr, kMirrored, &fx);
  return !blitFailed(result);
}

void StepLifeMeteo(FaceGauges& g, const WarriorStatus& s1, const WarriorStatus& s2) {
  // A gauge starting at 0 needs 300 steps to show full life, and 100 to show full Meteo.
  g.life1_shown = stepByOne(g.life1_shown, s1.life, kGaugeMax);
  g.life2_shown = stepByOne(g.life2_shown, s2.life, kGaugeMax);
  g.meteo1_shown = stepByOne(g.meteo1_shown, s1.meteo, kMeteoGaugeMax);
  g.meteo2_shown = stepByOne(g.meteo2_shown, s2.meteo, kMeteoGaugeMax);
}

void StepKi(FaceGauges& g, const WarriorStatus& s1, const WarriorStatus& s2) {
  g.ki1_shown = kiStep(g.ki1_shown, s1.ki);
  g.ki2_shown = kiStep(g.ki2_shown, s2.ki);
}

bool Face::DrawLifeMeteo(const FaceGauges& g, const WarriorStatus& s1, const WarriorStatus& s2) {
  result = display.back->BltFast(0, 0, frame_bar, nullptr, kKeyedFast);
  if (result != DD_OK) {
    LogError("Could not blit Life and Meteo bar.");
    LogDDResult(result);
    return false;
  }
  for (const BarPlace& b : kLifeBars)
    if (!barLeft(life_fill, b.leftX, b.y, b.lo, g.life1_shown, life1_rect)) return false;
  Put_Text(0, 0, s1.name, 'l', font);

  // Set once for every mirrored blit below and for those in DrawKi.
  fx.ddfx = platform::DDBLTFX_MIRRORLEFTRIGHT;
  frame_bar_rect = {160, 0, 320, 41};
  result = display.back->Blt(&frame_bar_rect, frame_bar, nullptr, kMirrored, &fx);
  if (blitFailed(result)) return false;
  for (const BarPlace& b : kLifeBars)
    if (!barRight(life_fill, b.rightX, b.y, b.lo, g.life2_shown, life2_rect)) return false;
  Put_Text(320, 0, s2.name, 'r', font);

  // An empty gauge has to be skipped: its cut would be the full 111 pixels, leaving an empty
  // source rectangle.
  if (g.meteo1_shown > 0) {
    if (g.meteo1_shown >= kMeteoGaugeMax) {
      result = display.back->BltFast(28, 30, meteo_fill, nullptr, kKeyedFast);
    } else {
      // At 50 points the cut is 55 (from 55.5), so 56 columns are drawn from x 83 and the bar
      // still ends at 28 + 111 = 139.
      int32_t cut = int32_t((kMeteoGaugeMax - g.meteo1_shown) * kMeteoScale);
      meteo1_rect = {cut, 0, kMeteoWidth, kMeteoHeight};
      result = display.back->BltFast(28 + cut, 30, meteo_fill, &meteo1_rect, kKeyedFast);
    }
    if (blitFailed(result)) return false;
  }

  if (g.meteo2_shown > 0) {
    // Unlike the other right-hand bars, the Meteo bar is cut like warrior 1's before mirroring.
    if (g.meteo2_shown >= kMeteoGaugeMax) {
      meteo_src = {0, 0, kMeteoWidth, kMeteoHeight};
      // 181 is the mirror of warrior 1's 28: 320 - 28 - 111.
      meteo2_rect = {181, 30, 181 + kMeteoWidth, 30 + kMeteoHeight};
    } else {
      int32_t cut = int32_t((kMeteoGaugeMax - g.meteo2_shown) * kMeteoScale);
      meteo_src = {cut, 0, kMeteoWidth, kMeteoHeight};
      // Mirroring puts the picture's right end at x 181, so the bar shrinks towards the left. At
      // 50 points, source columns 55 to 110 go into x 181 to 235, one pixel narrower than the
      // source.
      meteo2_rect = {181, 30, int32_t(g.meteo2_shown * kMeteoScale + 181), 30 + kMeteoHeight};
    }
    result = display.back->Blt(&meteo2_rect, meteo_fill, &meteo_src, kMirrored, &fx);
    if (blitFailed(result)) return false;
  }
  return true;
}

bool Face::DrawKi(const FaceGauges& g) {
  result = display.back->BltFast(0, 170, ki_frame, nullptr, kKeyedFast);
  if (blitFailed(result)) return false;
  ki_frame_rect = {164, 170, 320, 200};
  result = display.back->Blt(&ki_frame_rect, ki_frame, nullptr, kMirrored, &fx);
  if (blitFailed(result)) return false;
  // The order follows kKiBars, highest points first: ki_fill3 covers points 201 to 300 and
  // ki_fill1 points 1 to 100.
  Surface* fills[3] = {ki_fill3, ki_fill2, ki_fill1};
  for (int i = 0; i < 3; ++i) {
    const BarPlace& b = kKiBars[i];
    if (!barLeft(fills[i], b.leftX, b.y, b.lo, g.ki1_shown, ki1_rect)) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const BarPlace& b = kKiBars[i];
    if (!barRight(fills[i], b.rightX, b.y, b.lo, g.ki2_shown, ki2_rect)) return false;
  }
  return true;
}

void Face::Release() {
  Surface** surfaces[] = {&frame_bar, &life_fill, &ki_frame,  &ki_fill1,
                          &ki_fill2,  &ki_fill3,  &meteo_fill};
  for (Surface** s : surfaces) releaseSurface(*s);
  Free_Font(font);
}
