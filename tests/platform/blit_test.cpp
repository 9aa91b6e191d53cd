// Copies between surfaces: rectangle checks, keys, mirroring, stretching, fills, self-copies.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "platform/gdi.h"
#include "platform/surface.h"

namespace platform {
namespace {

// Checks how Surface copies and fills pixels by comparing whole destinations with values worked
// out by hand or with a copy between separate surfaces. The helpers build a surface from a pixel
// list, give it a colour key and read it back with or without row padding. A typical test fills
// the destination with D, copies onto it and expects D wherever nothing may be drawn. Refused
// calls must leave the destination as it was, and keyed copies must follow later changes to the
// source's pixels or key.
struct Releaser {
  // Surfaces are given back through Release(), so the default delete of unique_ptr must not be
  // used.
  void operator()(Surface* s) const { s->Release(); }
};
using SurfacePtr = std::unique_ptr<Surface, Releaser>;

constexpr uint16_t K = 0xF81F;  // the key of the fixtures
constexpr uint16_t D = 0xAAAA;  // what a destination held before a copy

// px holds either one value, which fills the surface, or w * h values row by row. The pitch is in
// bytes and may exceed 2 * w to give padding, which is not written here; 0 leaves the choice to
// Surface::create. The result is null if creation fails.
SurfacePtr makeSurface(int32_t w, int32_t h, std::vector<uint16_t> px, int32_t pitch = 0) {
  SurfacePtr s(Surface::create(uint32_t(w), uint32_t(h), DDSCAPS_OFFSCREENPLAIN, pitch));
  if (!s) return s;
  if (px.size() == 1) px.assign(size_t(w) * size_t(h), px[0]);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) s->row(y)[x] = px[size_t(y) * size_t(w) + size_t(x)];
  }
  return s;
}

// Takes the surface over and hands it back, so it can wrap makeSurface(). The check is EXPECT
// because ASSERT cannot be used in a function that returns a value.
SurfacePtr keyed(SurfacePtr s, uint16_t key = K) {
  const ColorKey ck{key, key};
  EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
  return s;
}

// The const reference selects the read-only row(), which does not count as a change of the pixels.
// Padding is left out.
std::vector<uint16_t> pixelsOf(const Surface& s) {
  std::vector<uint16_t> out;
  for (int32_t y = 0; y < s.height(); ++y) out.insert(out.end(), s.row(y), s.row(y) + s.width());
  return out;
}

// Every byte of the surface, padding included, for checks that nothing else was touched.
std::vector<uint8_t> memoryOf(const Surface& s) {
  // Relies on the rows lying one after another in memory, one pitch apart, from row 0.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s.row(0));
  return std::vector<uint8_t>(b, b + size_t(s.pitch()) * size_t(s.height()));
}

TEST(BltFast, RefusesRectanglesNotWhollyInsideAndDrawsNothing) {
  struct Case {
    const char* what;
    int32_t x, y;
    Rect src;
  };
  // Source 4 by 3, destination 5 by 4.
  const Case cases[] = {
      {"empty", 0, 0, {1, 1, 1, 2}},
      {"inverted", 0, 0, {2, 0, 1, 2}},
      {"source left of 0", 0, 0, {-1, 0, 2, 2}},
      {"source past right", 0, 0, {2, 0, 5, 2}},
      {"source past bottom", 0, 0, {0, 1, 2, 4}},
      {"destination x negative", -1, 0, {0, 0, 2, 2}},
      {"destination past right by one", 4, 0, {0, 0, 2, 2}},
      {"destination past bottom by one", 0, 3, {0, 0, 2, 2}},
      {"destination far away", 0x7FFFFFF0, 0, {0, 0, 2, 2}},
  };
  auto src = makeSurface(4, 3, {7});
  // A pitch of 16 leaves 6 bytes of padding after the 10 bytes of pixels, so a write just past a
  // row's end would show in memoryOf().
  auto dst = makeSurface(5, 4, {D}, 16);
  const auto before = memoryOf(*dst);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both forms must refuse, keyed or not. For x 4 and a width of 2 the right edge is 6, one past
    // the destination's 5.
    EXPECT_EQ(dst->BltFast(c.x, c.y, src.get(), &c.src, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->BltFast(c.x, c.y, src.get(), &c.src, DDBLTFAST_SRCCOLORKEY), DDERR_INVALIDRECT);
    EXPECT_EQ(memoryOf(*dst), before);
  }
  // A missing source is reported as a bad parameter, not as a bad rectangle.
  EXPECT_EQ(dst->BltFast(0, 0, nullptr, nullptr, 0), DDERR_INVALIDPARAMS);
  // The whole source, touching the far corner exactly, is fine.
  EXPECT_EQ(dst->BltFast(1, 1, src.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
}

TEST(BltFast, CopiesExactlyTheRectangleAndLeavesPaddingAlone) {
  auto src = makeSurface(4, 3,
                         {1, 2, 3, 4,  //
                          5, 6, 7, 8,  //
                          9, 10, 11, 12});
  auto dst = makeSurface(5, 3, {D}, 14);  // 10 bytes of pixels, 4 of padding per row
  // Columns 1 to 3 of rows 1 and 2, so 6, 7, 8 and 10, 11, 12 are copied.
  const Rect r{1, 1, 4, 3};
  ASSERT_EQ(dst->BltFast(2, 0, src.get(), &r, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(pixelsOf(*dst), (std::vector<uint16_t>{D, D, 6, 7, 8,     //
                                                   D, D, 10, 11, 12,  //
                                                   D, D, D, D, D}));
  const auto mem = memoryOf(*dst);
  for (int32_t y = 0; y < 3; ++y) {
    // The padding starts as 0 and makeSurface() never writes it, so any other value comes from the
    // copy.
    for (int32_t b = 10; b < 14; ++b) EXPECT_EQ(mem[size_t(y) * 14 + size_t(b)], 0) << y;
  }
}

TEST(KeyedCopy, SkipsExactlyTheKeyValue) {
  // The key's neighbours in both directions must be drawn.
  auto src = keyed(makeSurface(5, 1, {K - 1, K, K + 1, 0, K}));
  // D stays where the source holds K: those pixels are skipped, not written with some other
  // colour.
  const std::vector<uint16_t> want{K - 1, D, K + 1, 0, D};
  {
    auto dst = makeSurface(5, 1, {D});
    ASSERT_EQ(dst->BltFast(0, 0, src.get(), nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
              DD_OK);
    EXPECT_EQ(pixelsOf(*dst), want);
  }
  {
    auto dst = makeSurface(5, 1, {D});
    // Without rectangles Blt maps the whole source to the whole destination; the sizes are equal,
    // so nothing is stretched.
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(pixelsOf(*dst), want);
  }
  {
    // Without the key flag the key colour is copied like any other.
    auto dst = makeSurface(5, 1, {D});
    ASSERT_EQ(dst->BltFast(0, 0, src.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(pixelsOf(*dst), (std::vector<uint16_t>{K - 1, K, K + 1, 0, K}));
  }
  {
    // A keyed copy from a source without a key copies everything; clearing a key works.
    auto plain = keyed(makeSurface(2, 1, {K, 3}));
    // A null key removes the one set by keyed(), after which the key flag on a copy has no effect.
    ASSERT_EQ(plain->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
    EXPECT_FALSE(plain->hasColorKey());
    auto dst = makeSurface(2, 1, {D});
    ASSERT_EQ(dst->BltFast(0, 0, plain.get(), nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(pixelsOf(*dst), (std::vector<uint16_t>{K, 3}));
  }
}

TEST(KeyedCopy, SetColorKeyKeepsTheLow16BitsAndRefusesOtherFlags) {
  auto s = makeSurface(1, 1, {0});
  // Only the low value counts, cut to 16 bits: 0x1234F81F becomes 0xF81F, and the high value of 0
  // does not matter.
  const ColorKey ck{0x1234F81F, 0};
  EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
  EXPECT_TRUE(s->hasColorKey());
  EXPECT_EQ(s->colorKey(), 0xF81F);
  // An additional flag bit is enough to have the call refused.
  EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT | 1, &ck), DDERR_INVALIDPARAMS);
}

// The position of K shows that the key is tested on the source pixel and the hole moves with the
// mirroring: row 4, K, 6 becomes 6, D, 4 from left to right. The border of D around the 3 by 2
// area shows that nothing spills over.
TEST(KeyedCopy, MirrorsAgainstHandComputedFixture) {
  auto src = keyed(makeSurface(3, 2,
                               {1, 2, 3,  //
                                4, K, 6}));
  struct Case {
    uint32_t ddfx;
    std::vector<uint16_t> want;  // 3 by 2 at (1, 1) of a 5 by 3 destination
  };
  const Case cases[] = {
      {0, {1, 2, 3, 4, D, 6}},
      {DDBLTFX_MIRRORLEFTRIGHT, {3, 2, 1, 6, D, 4}},
      {DDBLTFX_MIRRORUPDOWN, {4, D, 6, 1, 2, 3}},
      {DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN, {6, D, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ddfx);
    auto dst = makeSurface(5, 3, {D}, 12);
    BltFx fx;
    fx.ddfx = c.ddfx;
    const Rect to{1, 1, 4, 3};
    ASSERT_EQ(dst->Blt(&to, src.get(), nullptr, DDBLT_KEYSRC | DDBLT_DDFX | DDBLT_WAIT, &fx),
              DD_OK);
    const auto& w = c.want;
    EXPECT_EQ(pixelsOf(*dst), (std::vector<uint16_t>{D, D, D, D, D,           //
                                                     D, w[0], w[1], w[2], D,  //
                                                     D, w[3], w[4], w[5], D}));
  }
}

// Destination column i takes source column i * sw / dw, rounded down: from 3 to 7 this gives 0, 0,
// 0, 1, 1, 2, 2. Mirroring counts the same steps back from the last column, so 3 to 2 gives 3, 2
// and not the reverse of the plain 1, 2. Rows follow the same rule.
TEST(KeyedCopy, StretchesByNearestNeighbourMirroredOrNot) {
  auto grow = keyed(makeSurface(2, 2,
                                {1, K,  //
                                 3, 4}));
  auto row = keyed(makeSurface(3, 1, {1, 2, 3}));
  struct Case {
    const char* what;
    // Borrowed from grow or row, which own the surfaces until the test ends.
    Surface* src;
    int32_t dw, dh;
    uint32_t ddfx;
    std::vector<uint16_t> want;
  };
  const Case cases[] = {
      {"2x2 to 4x3", grow.get(), 4, 3, 0, {1, 1, D, D, 1, 1, D, D, 3, 3, 4, 4}},
      {"2x2 to 4x3 mirrored both",
       grow.get(),
       4,
       3,
       DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN,
       {4, 4, 3, 3, 4, 4, 3, 3, D, D, 1, 1}},
      {"3 to 2", row.get(), 2, 1, 0, {1, 2}},
      {"3 to 2 mirrored", row.get(), 2, 1, DDBLTFX_MIRRORLEFTRIGHT, {3, 2}},
      {"3 to 7", row.get(), 7, 1, 0, {1, 1, 1, 2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The destination has exactly the stretched size, so null rectangles produce the scaling.
    auto dst = makeSurface(c.dw, c.dh, {D});
    BltFx fx;
    fx.ddfx = c.ddfx;
    ASSERT_EQ(dst->Blt(nullptr, c.src, nullptr, DDBLT_KEYSRC | DDBLT_DDFX, &fx), DD_OK);
    EXPECT_EQ(pixelsOf(*dst), c.want);
  }
}

TEST(Blt, ChecksParametersRectanglesAndFills) {
  auto src = makeSurface(2, 2, {5});
  auto dst = makeSurface(4, 3, {D});
  // Its right edge of 5 is beyond both surfaces, so it serves as a bad source and as a bad
  // destination.
  const Rect outside{2, 1, 5, 3};
  const Rect empty{1, 1, 1, 3};
  BltFx fx;
  // Only the low 16 bits, 0x1234, reach the pixels.
  fx.fillColor = 0xABCD1234;
  // No source and no fill flag leaves nothing to draw from; the next two calls set a flag that
  // needs the BltFx but pass none.
  EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dst->Blt(&outside, src.get(), nullptr, 0, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(dst->Blt(&empty, src.get(), nullptr, 0, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(dst->Blt(nullptr, src.get(), &outside, 0, nullptr), DDERR_INVALIDRECT);
  // The BltFx is valid here, so the refusal comes from the rectangle alone: a fill is not clipped
  // to the surface.
  EXPECT_EQ(dst->Blt(&outside, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
  // One look after all the refusals is enough, because no call since creation was allowed to draw.
  EXPECT_EQ(pixelsOf(*dst), std::vector<uint16_t>(12, D));

  const Rect part{1, 1, 3, 3};
  ASSERT_EQ(dst->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(pixelsOf(*dst), (std::vector<uint16_t>{D, D, D, D,            //
                                                   D, 0x1234, 0x1234, D,  //
                                                   D, 0x1234, 0x1234, D}));
  // A fill of 0 must be written like any other colour, here over the whole surface as the
  // rectangle is null.
  fx.fillColor = 0;
  ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  EXPECT_EQ(pixelsOf(*dst), std::vector<uint16_t>(12, 0));
}

// A plain forward loop can overwrite pixels it has yet to read. Moving columns 0 to 3 to the right
// by 2 writes column 2 first and then needs its old value for column 4. The cases shift in
// different directions, mirror and stretch, so no single loop direction suits them all.
TEST(SelfCopy, OverlappingRectanglesCopyAsThroughATemporary) {
  // 6 by 4 with distinct values and a few key pixels.
  std::vector<uint16_t> start(24);
  // Distinct values make each misplaced pixel visible. With 6 columns, the key pixels at 7, 14 and
  // 15 are (1, 1), (2, 2) and (3, 2).
  for (size_t i = 0; i < start.size(); ++i) start[i] = uint16_t(100 + i);
  start[7] = start[14] = start[15] = K;
  struct Case {
    const char* what;
    Rect from;
    Rect to;
    uint32_t flags;
    uint32_t ddfx;
  };
  const Case cases[] = {
      {"right and down", {0, 0, 4, 3}, {1, 1, 5, 4}, 0, 0},
      {"left and up", {1, 1, 5, 4}, {0, 0, 4, 3}, 0, 0},
      {"right on the same rows, keyed", {0, 0, 4, 4}, {2, 0, 6, 4}, DDBLT_KEYSRC, 0},
      {"left on the same rows, keyed", {2, 0, 6, 4}, {0, 0, 4, 4}, DDBLT_KEYSRC, 0},
      {"down, keyed", {0, 0, 6, 3}, {0, 1, 6, 4}, DDBLT_KEYSRC, 0},
      {"mirrored in place", {0, 0, 6, 4}, {0, 0, 6, 4}, DDBLT_DDFX, DDBLTFX_MIRRORLEFTRIGHT},
      {"mirrored both, keyed, shifted",
       {0, 0, 5, 4},
       {1, 0, 6, 4},
       DDBLT_DDFX | DDBLT_KEYSRC,
       DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN},
      {"stretched over itself", {0, 0, 3, 2}, {0, 0, 6, 4}, DDBLT_KEYSRC, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = keyed(makeSurface(6, 4, start));
    // Needs no key, because a keyed copy uses the key of its source, which here is aside.
    auto expected = makeSurface(6, 4, start);
    BltFx fx;
    fx.ddfx = c.ddfx;
    // The same copy from a separate surface holding the same pixels is what it must match.
    auto aside = keyed(makeSurface(6, 4, start));
    ASSERT_EQ(expected->Blt(&c.to, aside.get(), &c.from, c.flags, &fx), DD_OK);
    ASSERT_EQ(s->Blt(&c.to, s.get(), &c.from, c.flags, &fx), DD_OK);
    EXPECT_EQ(pixelsOf(*s), pixelsOf(*expected));
  }
  // The fast copy too: down and left, then up and right, by one pixel.
  struct Shift {
    int32_t x, y;
    Rect from;
  };
  // Rows and columns shift in opposite directions here, a combination the cases above do not have.
  // No key is set, so the K pixels move like the rest.
  for (const Shift& c : {Shift{0, 1, {1, 0, 6, 3}}, Shift{1, 0, {0, 1, 5, 4}}}) {
    auto s = makeSurface(6, 4, start);
    auto expected = makeSurface(6, 4, start);
    auto aside = makeSurface(6, 4, start);
    ASSERT_EQ(expected->BltFast(c.x, c.y, aside.get(), &c.from, 0), DD_OK);
    ASSERT_EQ(s->BltFast(c.x, c.y, s.get(), &c.from, 0), DD_OK);
    EXPECT_EQ(pixelsOf(*s), pixelsOf(*expected)) << c.x;
  }
}

// A surface may remember where its key pixels lie, so each case first makes keyed copies, then
// changes the source and copies again. Results that still follow the old pixels or the old key
// fail.
TEST(KeyedCopy, SeesPixelsChangedAfterAnEarlierKeyedCopy) {
  using Change = void (*)(Surface&);
  struct Case {
    const char* what;
    Change change;
    std::vector<uint16_t> want;  // of the second copy onto a fresh destination
  };
  // The source 3 by 1: {1, K, 3}; each change makes pixel 1 opaque (9) or pixel 0 the key.
  const Case cases[] = {
      {"through a lock",
       [](Surface& s) {
         LockedPixels lp;
         ASSERT_EQ(s.Lock(&lp), DD_OK);
         // The locked memory is addressed in bytes, hence the cast to 16-bit pixels. The source
         // becomes K, 9, 3, so the hole moves from pixel 1 to pixel 0.
         reinterpret_cast<uint16_t*>(lp.bits)[1] = 9;
         reinterpret_cast<uint16_t*>(lp.bits)[0] = K;
         ASSERT_EQ(s.Unlock(), DD_OK);
       },
       {D, 9, 3}},
      {"through a drawing context",
       [](Surface& s) {
         DeviceContext* dc = nullptr;
         ASSERT_EQ(s.GetDC(&dc), DD_OK);
         // White given as 24-bit colour is stored as the 16-bit 0xFFFF.
         dc->SetPixel(1, 0, 0xFFFFFF);
         ASSERT_EQ(s.ReleaseDC(dc), DD_OK);
       },
       {1, 0xFFFF, 3}},
      {"as the destination of a copy",
       [](Surface& s) {
         auto nine = makeSurface(1, 1, {9});
         // The surface under test is the destination here; being drawn on must count as a change
         // just like a lock.
         ASSERT_EQ(s.BltFast(1, 0, nine.get(), nullptr, 0), DD_OK);
       },
       {1, 9, 3}},
      {"by a fill",
       [](Surface& s) {
         BltFx fx;
         // Filling pixel 0 with the key colour makes it a hole as well: K, K, 3 is drawn as D, D,
         // 3.
         fx.fillColor = K;
         const Rect first{0, 0, 1, 1};
         ASSERT_EQ(s.Blt(&first, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
       },
       {D, D, 3}},
      {"by a new key",
       [](Surface& s) {
         // No pixel changes, only the key: K is now drawn as an ordinary colour and 3 is skipped.
         const ColorKey ck{3, 3};
         ASSERT_EQ(s.SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
       },
       {1, K, D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto src = keyed(makeSurface(3, 1, {1, K, 3}));
    // Copies once plain and once mirrored, so that anything remembered for either direction exists
    // before the change.
    for (uint32_t ddfx : {0u, uint32_t(DDBLTFX_MIRRORLEFTRIGHT)}) {
      BltFx fx;
      fx.ddfx = ddfx;
      auto first = makeSurface(3, 1, {D});
      ASSERT_EQ(first->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC | DDBLT_DDFX, &fx), DD_OK);
    }
    c.change(*src);
    auto dst = makeSurface(3, 1, {D});
    ASSERT_EQ(dst->BltFast(0, 0, src.get(), nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(pixelsOf(*dst), c.want);
    BltFx lr;
    lr.ddfx = DDBLTFX_MIRRORLEFTRIGHT;
    auto mirrored = makeSurface(3, 1, {D});
    ASSERT_EQ(mirrored->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC | DDBLT_DDFX, &lr), DD_OK);
    // At equal size mirroring just reverses the row, so the expected pixels are those of the plain
    // copy read backwards.
    EXPECT_EQ(pixelsOf(*mirrored), (std::vector<uint16_t>{c.want[2], c.want[1], c.want[0]}));
  }
}

}  // namespace
}  // namespace platform
