// Speed of our surface copies beside SDL2's software blitter on the same RGB565 pictures.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/surface.h"

namespace {

using platform::BltFx;
using platform::Rect;
using platform::Surface;

constexpr uint16_t kKey = platform::rgbTo565(0xFF00FF);
constexpr int kSpriteW = 64;
constexpr int kSpriteH = 80;
constexpr int kRepetitions = 30;

uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
  uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// A fighter in a striking stance: head, torso, one arm punching forward, one guarding, legs
// apart. Outlines are roughened by a pixel or so, as hand-drawn frames are.
bool fighterCovers(int x, int y) {
  const float px = float(x) + 0.5f, py = float(y) + 0.5f;
  const float rough = float(hash(uint32_t(x), uint32_t(y), 7) % 3) - 1.0f;
  struct Limb {
    float ax, ay, bx, by, r;
  };
  const Limb limbs[] = {
      {30, 10, 30, 11, 9.0f},   // head
      {30, 18, 30, 22, 5.0f},   // neck
      {29, 27, 31, 43, 13.0f},  // torso
      {38, 24, 50, 27, 5.0f},   // upper arm, forward
      {50, 27, 60, 25, 4.5f},   // forearm, punching
      {59, 25, 60, 25, 5.5f},   // fist
      {20, 25, 14, 35, 5.0f},   // upper arm, guard
      {14, 35, 22, 41, 4.5f},   // forearm
      {24, 47, 17, 62, 7.5f},   // thigh, back leg
      {17, 62, 12, 76, 6.0f},   // shin
      {11, 77, 4, 77, 3.5f},    // foot
      {36, 47, 43, 61, 7.5f},   // thigh, front leg
      {43, 61, 45, 76, 6.0f},   // shin
      {45, 77, 55, 77, 3.5f},   // foot
      {23, 45, 37, 47, 11.0f},  // hips
  };
  for (const Limb& l : limbs) {
    if (segmentDistance(px, py, l.ax, l.ay, l.bx, l.by) < l.r + rough * 0.8f) return true;
  }
  return false;
}

// Shaded, never the key.
uint16_t fighterColour(int x, int y) {
  const uint32_t shade = 8 + uint32_t(x + y) / 8 + hash(uint32_t(x), uint32_t(y), 3) % 4;
  const uint16_t p = uint16_t(((shade & 31) << 11) | ((shade * 2 & 63) << 5) | (shade / 2 & 31));
  return p == kKey ? uint16_t(p ^ 1) : p;
}

uint16_t pictureColour(int x, int y) {
  const uint32_t n = hash(uint32_t(x), uint32_t(y), 11) % 5;
  const uint16_t p = uint16_t(((uint32_t(x) / 13 + n) & 31) << 11 |
                              ((uint32_t(y) / 5 + n) & 63) << 5 | ((uint32_t(x + y) / 29) & 31));
  return p == kKey ? uint16_t(p ^ 1) : p;
}

Surface* makeSurface(int w, int h, uint16_t (*colour)(int, int), bool sprite) {
  Surface* s = Surface::create(uint32_t(w), uint32_t(h), platform::DDSCAPS_OFFSCREENPLAIN);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s->row(y)[x] = sprite && !fighterCovers(x, y) ? kKey : colour(x, y);
  }
  return s;
}

SDL_Surface* sdlCopyOf(const Surface& s) {
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, s.width(), s.height(), 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < s.height(); ++y) {
    std::memcpy(static_cast<uint8_t*>(out->pixels) + size_t(y) * size_t(out->pitch), s.row(y),
                size_t(s.width()) * 2);
  }
  return out;
}

struct Pictures {
  Surface* sprite = makeSurface(kSpriteW, kSpriteH, fighterColour, true);
  Surface* back320 = Surface::create(320, 200, platform::DDSCAPS_BACKBUFFER);
  Surface* picture320 = makeSurface(320, 200, pictureColour, false);
  Surface* back800 = Surface::create(800, 600, platform::DDSCAPS_BACKBUFFER);
  Surface* picture800 = makeSurface(800, 600, pictureColour, false);
  Pictures() {
    const platform::ColorKey key{kKey, kKey};
    sprite->SetColorKey(platform::DDCKEY_SRCBLT, &key);
  }
  ~Pictures() {
    for (Surface* s : {sprite, back320, picture320, back800, picture800}) s->Release();
  }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

enum class SdlMode { Plain, Keyed, KeyedRle };

// An SDL copy of one of our pictures, keyed and run-length encoded as asked, already blitted
// once so that SDL's encoding and blitter selection are done before the timing.
SDL_Surface* sdlSource(const Surface& s, SdlMode mode, SDL_Surface* dst) {
  SDL_Surface* out = sdlCopyOf(s);
  if (mode != SdlMode::Plain) SDL_SetColorKey(out, SDL_TRUE, kKey);
  if (mode == SdlMode::KeyedRle) SDL_SetSurfaceRLE(out, 1);
  SDL_BlitSurface(out, nullptr, dst, nullptr);
  return out;
}

constexpr Rect kSpriteAt{128, 60, 128 + kSpriteW, 60 + kSpriteH};

void oursSpriteBlt(benchmark::State& state) {
  Pictures& p = pictures();
  const uint32_t flags = platform::DDBLT_KEYSRC | platform::DDBLT_WAIT;
  for (auto _ : state) {
    p.back320->Blt(&kSpriteAt, p.sprite, nullptr, flags, nullptr);
    benchmark::ClobberMemory();
  }
}

void oursSpriteBltFast(benchmark::State& state) {
  Pictures& p = pictures();
  const uint32_t flags = platform::DDBLTFAST_SRCCOLORKEY | platform::DDBLTFAST_WAIT;
  for (auto _ : state) {
    p.back320->BltFast(kSpriteAt.left, kSpriteAt.top, p.sprite, nullptr, flags);
    benchmark::ClobberMemory();
  }
}

void oursSpriteMirrored(benchmark::State& state) {
  Pictures& p = pictures();
  BltFx fx;
  fx.ddfx = platform::DDBLTFX_MIRRORLEFTRIGHT;
  const uint32_t flags = platform::DDBLT_KEYSRC | platform::DDBLT_DDFX | platform::DDBLT_WAIT;
  for (auto _ : state) {
    p.back320->Blt(&kSpriteAt, p.sprite, nullptr, flags, &fx);
    benchmark::ClobberMemory();
  }
}

void oursPicture(benchmark::State& state, Surface*(Pictures::*src), Surface*(Pictures::*dst)) {
  Pictures& p = pictures();
  for (auto _ : state) {
    (p.*dst)->BltFast(0, 0, p.*src, nullptr, platform::DDBLTFAST_WAIT);
    benchmark::ClobberMemory();
  }
}

void sdlBlit(benchmark::State& state, const Surface& src, int w, int h, SdlMode mode, SDL_Rect at) {
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* s = sdlSource(src, mode, dst);
  for (auto _ : state) {
    SDL_Rect to = at;  // SDL writes the clipped rectangle back
    SDL_BlitSurface(s, nullptr, dst, &to);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(s);
  SDL_FreeSurface(dst);
}

void sdlSprite(benchmark::State& state, SdlMode mode) {
  sdlBlit(state, *pictures().sprite, 320, 200, mode,
          SDL_Rect{kSpriteAt.left, kSpriteAt.top, kSpriteW, kSpriteH});
}
void sdlPicture320(benchmark::State& state, SdlMode mode) {
  sdlBlit(state, *pictures().picture320, 320, 200, mode, SDL_Rect{0, 0, 320, 200});
}
void sdlPicture800(benchmark::State& state, SdlMode mode) {
  sdlBlit(state, *pictures().picture800, 800, 600, mode, SDL_Rect{0, 0, 800, 600});
}

// The machine is shared: besides the median, the fastest repetition shows what a copy costs
// when nothing else runs.
void configure(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)->MinTime(0.05)->ReportAggregatesOnly(true);
  b->Unit(benchmark::kNanosecond);
  b->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// (a) the keyed sprite, (b) mirrored (SDL cannot mirror: its plain keyed copy stands beside it),
// (c) a 320 by 200 background, (d) an 800 by 600 picture.
void registerAll() {
  configure(benchmark::RegisterBenchmark("a_sprite_keyed/ours_Blt", oursSpriteBlt));
  configure(benchmark::RegisterBenchmark("a_sprite_keyed/ours_BltFast", oursSpriteBltFast));
  configure(benchmark::RegisterBenchmark("a_sprite_keyed/sdl", sdlSprite, SdlMode::Keyed));
  configure(benchmark::RegisterBenchmark("a_sprite_keyed/sdl_rle", sdlSprite, SdlMode::KeyedRle));
  configure(benchmark::RegisterBenchmark("b_sprite_mirrored/ours_Blt_ddfx", oursSpriteMirrored));
  configure(benchmark::RegisterBenchmark("c_background_320x200/ours_BltFast", oursPicture,
                                         &Pictures::picture320, &Pictures::back320));
  configure(
      benchmark::RegisterBenchmark("c_background_320x200/sdl", sdlPicture320, SdlMode::Plain));
  configure(benchmark::RegisterBenchmark("c_background_320x200/sdl_keyed_rle", sdlPicture320,
                                         SdlMode::KeyedRle));
  configure(benchmark::RegisterBenchmark("d_picture_800x600/ours_BltFast", oursPicture,
                                         &Pictures::picture800, &Pictures::back800));
  configure(benchmark::RegisterBenchmark("d_picture_800x600/sdl", sdlPicture800, SdlMode::Plain));
  configure(benchmark::RegisterBenchmark("d_picture_800x600/sdl_keyed_rle", sdlPicture800,
                                         SdlMode::KeyedRle));
}

}  // namespace

int main(int argc, char** argv) {
  int opaque = 0;
  for (int y = 0; y < kSpriteH; ++y) {
    for (int x = 0; x < kSpriteW; ++x) opaque += fighterCovers(x, y) ? 1 : 0;
  }
  benchmark::AddCustomContext("sprite_opaque_share",
                              std::to_string(100 * opaque / (kSpriteW * kSpriteH)) + "%");
  registerAll();
  // Repetitions of all cases run shuffled, so that a busy spell of the machine does not land on
  // one side of a comparison; a flag given on the command line still wins.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
