// Hit sparks: loading the effects, starting a spark on every connecting hit, playing and drawing.
//
// Choices for hits the sparks were not drawn up for:
// - A big ki attack (kind 3) or a Meteo combo (kind 4) that connects unblocked gets one of the
//   special sparks, like a special: they are the heaviest blows of the game. Any other kind
//   gets the plain strike spark.
// - A hit class other than 'A', 'M', 'L' or 'H' puts the spark at the middle of the defender's
//   picture, where most blows land.
// - A spark row the file does not define, or a frame number outside the table, ends the spark:
//   a damaged effects file shows nothing rather than made-up frames.
#include "battle/effects.h"

#include <algorithm>
#include <cstdlib>

#include "content/image_cache.h"
#include "fighter/fighter_math.h"
#include "graphics/display.h"
#include "shell/error_log.h"
#include "shell/random.h"

namespace {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;
constexpr int32_t kBlockingState = 5;

int32_t sparkRow(const WarriorStatus& attacker, const WarriorStatus& defender, Random& random) {
  if (defender.state == kBlockingState) return kBlockSpark;
  switch (attacker.attack_kind) {
    case 2:
    case 3:
    case 4:
      return random.next() % 3 + 1;
    default:
      return kStrikeSpark;
  }
}

int32_t sparkHeight(char hitClass, const WarriorStatus& defender) {
  switch (hitClass) {
    case 'L':
      return defender.dst_rect.bottom;
    case 'H':
      return defender.dst_rect.top;
    default:  // 'A', 'M' and every class without a height of its own
      return wrapSub(defender.y, defender.src_rect.bottom / 2);
  }
}

// Cuts the placed spark to the screen, the source on the side the mirroring shows; an edge
// wholly off screen stops the cutting, and the spark plays on unseen.
void clipToScreen(platform::Rect& src, platform::Rect& dst, bool mirrored) {
  if (dst.left > kScreenWidth) return;
  if (dst.left < 0) {
    if (mirrored)
      src.right = saturate(int64_t(src.right) + dst.left);
    else
      src.left = saturate(int64_t(src.left) - dst.left);
    dst.left = 0;
  }
  if (dst.right < 0) return;
  if (dst.right > kScreenWidth) {
    int64_t overhang = int64_t(dst.right) - kScreenWidth;
    if (mirrored)
      src.left = saturate(src.left + overhang);
    else
      src.right = saturate(src.right - overhang);
    dst.right = kScreenWidth;
  }
  if (dst.top > kScreenHeight) return;
  if (dst.top < 0) {
    src.top = saturate(int64_t(src.top) - dst.top);
    dst.top = 0;
  }
  if (dst.bottom < 0) return;
  if (dst.bottom > kScreenHeight) {
    src.bottom = saturate(src.bottom - (int64_t(dst.bottom) - kScreenHeight));
    dst.bottom = kScreenHeight;
  }
}

bool onScreen(const platform::Rect& dst) {
  return dst.left < kScreenWidth && dst.right > 0 && dst.bottom > 0 && dst.top < kScreenHeight;
}

}  // namespace

Effects::Effects() : surfaces{}, sheet{}, table{}, load_failed(0), fx{} {
  if (!Get_Dat(sheet, kEffectsSheetPath)) load_failed = 1;
  if (!Get_Ani(table.animations, table.frames, kEffectsAnimationPath)) load_failed = 1;
}

void Effects::MakeImages() {
  // A battle that failed half way never released its sparks' surfaces; they go now.
  ReleaseImages();
  int32_t last = std::min(sheet.last_image, kEffectSurfaces - 1);
  for (int32_t i = 0; i <= last; ++i) {
    surfaces[i] = LoadImageSurface(sheet.images[i].file);
    if (surfaces[i] == nullptr) {
      load_failed = 1;
      continue;
    }
    DDKeyColor(surfaces[i], SheetKeyColour(sheet.colour_key));
  }
}

void Effects::Reset(Sparks& sparks) {
  sparks.next_slot = 0;
  for (Effect& e : sparks.slots) e.active = 0;
  fx = platform::BltFx{};
  fx.size = 100;
  fx.ddfx = platform::DDBLTFX_MIRRORLEFTRIGHT;
}

void Effects::ReleaseImages() {
  for (platform::Surface*& s : surfaces) {
    if (s != nullptr) s->Release();
    s = nullptr;
  }
}

int32_t Effects::startSpark(Sparks& sparks, const WarriorStatus& attacker,
                            const WarriorStatus& defender, Random& random) const {
  int32_t& next_slot = sparks.next_slot;
  if (next_slot < 0 || next_slot >= kEffectSlots) next_slot = 0;
  Effect& e = sparks.slots[next_slot];
  e.active = 1;
  e.anim = sparkRow(attacker, defender, random);
  e.x = defender.x;
  e.y = sparkHeight(attacker.current_frame.hit_class, defender);
  e.pos = -1;
  e.facing_left = defender.facing_left;
  const int32_t started = next_slot;
  next_slot = (next_slot + 1) % kEffectSlots;
  return started;
}

const FrameRecord* Effects::currentFrame(const Effect& e) const {
  if (e.anim < 0 || e.anim >= kSparkRows || e.pos < 0 || e.pos >= kRowValues) return nullptr;
  int32_t frame = table.animations[e.anim].steps[e.pos];
  if (frame < 0 || frame >= kMaxFrames) return nullptr;
  return &table.frames[frame];
}

// The surface of a frame's sprite; none when the frame shows nothing or its picture did not load.
platform::Surface* Effects::spriteSurface(const FrameRecord& f) const {
  if (f.sprite < 0 || f.sprite >= kMaxSprites) return nullptr;
  int32_t i = sheet.sprites[f.sprite].image;
  if (i < 0 || i >= kEffectSurfaces || i > sheet.last_image) return nullptr;
  return surfaces[i];
}

void Effects::place(Effect& e, const FrameRecord& f) const {
  e.mirror = e.facing_left ? 'h' : 'n';
  if (f.sprite < 0 || f.sprite >= kMaxSprites) return;
  int32_t i = sheet.sprites[f.sprite].image;
  if (i < 0 || i >= kMaxImages) return;
  const ImageEntry& img = sheet.images[i];
  // Centred on the spark; worked out wide because positions come from the fighters and files.
  int64_t left = int64_t(e.x) - img.width / 2;
  int64_t top = int64_t(e.y) - img.height / 2;
  platform::Rect dst{saturate(left), saturate(top), saturate(left + img.width),
                     saturate(top + img.height)};
  platform::Rect src{0, 0, img.width, img.height};
  clipToScreen(src, dst, e.mirror == 'h');
  e.src_rect = src;
  e.dst_rect = dst;
}

SparkStarts Effects::Update(Sparks& sparks, const WarriorStatus& s1, const WarriorStatus& s2,
                            Random& random) const {
  SparkStarts started = {{-1, -1}};
  if (s1.hit_landed) started.slot[0] = startSpark(sparks, s1, s2, random);
  if (s2.hit_landed) started.slot[1] = startSpark(sparks, s2, s1, random);
  Effect(&slots)[kEffectSlots] = sparks.slots;

  const FrameRecord* shown[kEffectSlots] = {};
  for (int32_t i = 0; i < kEffectSlots; ++i) {
    Effect& e = slots[i];
    if (!e.active) continue;
    ++e.pos;
    bool defined = e.anim >= 0 && e.anim < kSparkRows && table.animations[e.anim].defined;
    shown[i] = defined && e.pos <= table.animations[e.anim].last ? currentFrame(e) : nullptr;
    if (shown[i] == nullptr) e.active = 0;
  }

  for (int32_t i = 0; i < kEffectSlots; ++i) {
    Effect& e = slots[i];
    if (!e.active) continue;
    e.x = e.facing_left ? wrapSub(e.x, shown[i]->dx) : wrapAdd(e.x, shown[i]->dx);
    e.y = wrapAdd(e.y, shown[i]->dy);
  }

  for (int32_t i = 0; i < kEffectSlots; ++i)
    if (slots[i].active) place(slots[i], *shown[i]);
  return started;
}

bool Effects::Draw(const Sparks& sparks) const {
  if (display.back == nullptr) return true;
  for (const Effect& e : sparks.slots) {
    // A spark still playing after the step shows the frame it reached.
    const FrameRecord* shown = e.active ? currentFrame(e) : nullptr;
    if (shown == nullptr) continue;
    platform::Surface* source = spriteSurface(*shown);
    if (source == nullptr || !onScreen(e.dst_rect)) continue;
    uint32_t flags = platform::DDBLT_KEYSRC | platform::DDBLT_WAIT;
    if (e.facing_left) flags |= platform::DDBLT_DDFX;
    const HResult result =
        display.back->Blt(&e.dst_rect, source, &e.src_rect, flags, e.facing_left ? &fx : nullptr);
    if (result != kOk) {
      LogError("projectile update failed!");
      LogDDResult(result);
      return false;
    }
  }
  return true;
}
