// Random copies checked against a plain pixel-by-pixel model of every surface's memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/surface.h"

namespace platform {
namespace {

struct Releaser {
  void operator()(Surface* s) const { s->Release(); }
};

// What a surface's memory must hold, padding included, updated by the simplest rules.
struct Model {
  std::unique_ptr<Surface, Releaser> surface;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // in pixels
  std::vector<uint16_t> memory;
  bool hasKey = false;
  uint16_t key = 0;

  uint16_t& at(int32_t x, int32_t y) { return memory[size_t(y) * size_t(stride) + size_t(x)]; }
};

bool inside(const Rect& r, const Model& m) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= m.width &&
         r.bottom <= m.height;
}

// The rules as written: destination pixel (i, j) takes source column s.left + i * sw / dw
// (mirrored: s.right - 1 - i * sw / dw), rows likewise, read from the source as it was before.
void referenceCopy(Model& dst, const Model& src, const Rect& d, const Rect& s, bool keyed, bool lr,
                   bool ud) {
  const std::vector<uint16_t> before = src.memory;
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
  const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
  for (int64_t j = 0; j < dh; ++j) {
    const int64_t sy = ud ? s.bottom - 1 - j * sh / dh : s.top + j * sh / dh;
    for (int64_t i = 0; i < dw; ++i) {
      const int64_t sx = lr ? s.right - 1 - i * sw / dw : s.left + i * sw / dw;
      const uint16_t p = before[size_t(sy) * size_t(src.stride) + size_t(sx)];
      if (keyed && src.hasKey && p == src.key) continue;
      dst.at(int32_t(d.left + i), int32_t(d.top + j)) = p;
    }
  }
}

Rect randomRect(std::mt19937& rng, const Model& m) {
  // Mostly inside, sometimes one edge off by one or inverted, to exercise the refusals.
  auto pick = [&rng](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  Rect r;
  r.left = pick(0, m.width - 1);
  r.top = pick(0, m.height - 1);
  r.right = pick(r.left + 1, m.width);
  r.bottom = pick(r.top + 1, m.height);
  if (pick(0, 2) == 0) {  // whole rows, as when a sprite is drawn from its own picture
    r.left = 0;
    r.right = m.width;
  }
  switch (pick(0, 19)) {
    case 0:
      r.right += 1;
      break;
    case 1:
      r.left -= 1;
      break;
    case 2:
      r.bottom = r.top;
      break;
    case 3:
      std::swap(r.top, r.bottom);
      break;
    default:
      break;
  }
  return r;
}

TEST(BlitCrossCheck, RandomCopiesMatchThePixelByPixelRules) {
  std::mt19937 rng(20240611);
  auto pick = [&rng](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  // Few distinct colours, so that keys and runs of every length turn up.
  const uint16_t palette[] = {0x0000, 0xF81F, 0xF81E, 0xF820, 0x07E0, 0x1234, 0xFFFF};
  auto colour = [&] { return palette[pick(0, 6)]; };

  std::vector<Model> models(4);
  for (Model& m : models) {
    m.width = pick(1, 90);
    m.height = pick(1, 23);
    const int32_t pitch = pick(0, 1) ? 0 : m.width * 2 + 2 * pick(0, 5);
    m.surface.reset(Surface::create(uint32_t(m.width), uint32_t(m.height), 0, pitch));
    ASSERT_TRUE(m.surface);
    m.stride = m.surface->pitch() / 2;
    m.memory.assign(size_t(m.stride) * size_t(m.height), 0);
    // Stretches of one colour, so that opaque runs of every length up to whole rows turn up.
    uint16_t c = colour();
    for (int32_t y = 0; y < m.height; ++y) {
      for (int32_t x = 0; x < m.width; ++x) {
        if (pick(0, 7) == 0) c = colour();
        m.surface->row(y)[x] = m.at(x, y) = c;
      }
    }
  }

  int drawn = 0;
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE(step);
    Model& dst = models[size_t(pick(0, 3))];
    // One copy in five reads from the surface it draws on.
    Model& src = pick(0, 4) == 0 ? dst : models[size_t(pick(0, 3))];
    switch (pick(0, 9)) {
      case 0: {  // new pixels through a lock, after keyed copies may have cached the old ones
        LockedPixels lp;
        ASSERT_EQ(src.surface->Lock(&lp), DD_OK);
        for (int n = pick(1, 4); n > 0; --n) {
          const int32_t x = pick(0, src.width - 1), y = pick(0, src.height - 1);
          reinterpret_cast<uint16_t*>(lp.bits + size_t(y) * size_t(lp.pitch))[x] = src.at(x, y) =
              colour();
        }
        ASSERT_EQ(src.surface->Unlock(), DD_OK);
        continue;
      }
      case 1: {  // another key, or none
        src.hasKey = pick(0, 5) != 0;
        src.key = colour();
        const ColorKey ck{src.key, src.key};
        ASSERT_EQ(src.surface->SetColorKey(DDCKEY_SRCBLT, src.hasKey ? &ck : nullptr), DD_OK);
        continue;
      }
      default:
        break;
    }
    const Rect s = randomRect(rng, src);
    HResult got;
    HResult want;
    Rect d;
    bool keyed, lr = false, ud = false;
    if (pick(0, 2) == 0) {
      keyed = pick(0, 1) != 0;
      const int32_t x = pick(-1, dst.width), y = pick(-1, dst.height);
      d = Rect{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
      want = inside(s, src) && inside(d, dst) ? DD_OK : DDERR_INVALIDRECT;
      got = dst.surface->BltFast(x, y, src.surface.get(), &s,
                                 keyed ? DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT : DDBLTFAST_WAIT);
    } else {
      keyed = pick(0, 3) != 0;
      const uint32_t ddfx = uint32_t(pick(0, 3)) * 2;
      lr = (ddfx & DDBLTFX_MIRRORLEFTRIGHT) != 0;
      ud = (ddfx & DDBLTFX_MIRRORUPDOWN) != 0;
      if (pick(0, 1) == 0 && s.right - s.left <= dst.width && s.bottom - s.top <= dst.height &&
          inside(s, src)) {
        // Same size, the common case of the game's sprite copies.
        const int32_t x = pick(0, dst.width - (s.right - s.left));
        const int32_t y = pick(0, dst.height - (s.bottom - s.top));
        d = Rect{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
      } else {
        d = randomRect(rng, dst);
      }
      BltFx fx;
      fx.ddfx = ddfx;
      want = inside(s, src) && inside(d, dst) ? DD_OK : DDERR_INVALIDRECT;
      got =
          dst.surface->Blt(&d, src.surface.get(), &s,
                           (keyed ? DDBLT_KEYSRC : 0) | (ddfx ? DDBLT_DDFX : 0) | DDBLT_WAIT, &fx);
    }
    ASSERT_EQ(got, want);
    if (want == DD_OK) {
      referenceCopy(dst, src, d, s, keyed, lr, ud);
      ++drawn;
    }
    // Read through the const view: the writable one would count as a change of the pixels.
    const Surface& result = *dst.surface;
    ASSERT_EQ(std::memcmp(result.row(0), dst.memory.data(), dst.memory.size() * 2), 0)
        << "copy of " << s.left << "," << s.top << "-" << s.right << "," << s.bottom << " to "
        << d.left << "," << d.top << "-" << d.right << "," << d.bottom << " keyed " << keyed
        << " lr " << lr << " ud " << ud << " self " << (&src == &dst);
  }
  EXPECT_GT(drawn, 2500);  // the refusals must not crowd out the copies
}

}  // namespace
}  // namespace platform
