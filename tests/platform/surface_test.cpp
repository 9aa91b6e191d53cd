// Surfaces: creation limits, references, flipping chains, locks, drawing contexts.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/gdi.h"
#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

// Exercises surfaces from creation to the last release, checking returned codes together with the
// pixels left behind. Surfaces are reference counted, so the tests hold them either in a
// SurfacePtr, which gives up one reference at scope end, or as raw pointers where the counts
// themselves are under test. Locks and drawing contexts make a surface busy until they are given
// back, and flips and copies are refused meanwhile. Drawing goes through a context obtained from
// GetDC, and the stored RGB565 values are then read back with row.
struct Releaser {
  void operator()(Surface* s) const { s->Release(); }
};
using SurfacePtr = std::unique_ptr<Surface, Releaser>;

TEST(SurfaceCreate, RefusesUnreasonableSizesAndPicksTheNaturalPitch) {
  struct Case {
    uint32_t w, h;
    int32_t pitch;
    int32_t wantPitch;  // 0: refused
  };
  // A pitch of 0 asks for the natural one, the row's bytes rounded up to a multiple of 8: 3 pixels
  // take 6 bytes and get 8, 5 take 10 and get 16. An explicit pitch is kept as given, so 6 stays
  // 6, but 5 is too short for 3 pixels, 7 is odd and -8 is negative. 16384 by 4097 is refused for
  // its area, as neither side reaches the refused 16385.
  const Case cases[] = {
      {0, 5, 0, 0},
      {5, 0, 0, 0},
      {16385, 1, 0, 0},
      {1, 16385, 0, 0},
      {16384, 4097, 0, 0},
      {3, 2, 5, 0},
      {3, 2, 7, 0},
      {3, 2, -8, 0},
      {1, 16384, 0x7FFFFFFE, 0},  // an explicit pitch so wide the memory would be absurd
      {3, 2, 0, 8},
      {4, 1, 0, 8},
      {5, 1, 0, 16},
      {3, 2, 6, 6},
      {3, 2, 20, 20},
      {320, 200, 0, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pitch " << c.pitch);
    SurfacePtr s(Surface::create(c.w, c.h, DDSCAPS_OFFSCREENPLAIN, c.pitch));
    if (c.wantPitch == 0) {
      EXPECT_FALSE(s);
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pitch(), c.wantPitch);
    EXPECT_EQ(s->width(), int32_t(c.w));
    EXPECT_EQ(s->height(), int32_t(c.h));
    EXPECT_EQ(s->caps(), DDSCAPS_OFFSCREENPLAIN);
    const Surface& view = *s;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(view.row(0));
    // Takes pitch times height bytes, so the padding after each row must be zero as well as the
    // pixels.
    const std::vector<uint8_t> memory(bytes, bytes + size_t(s->pitch()) * c.h);
    EXPECT_EQ(memory, std::vector<uint8_t>(memory.size(), 0));
  }
}

TEST(SurfaceReferences, CountAndFree) {
  Surface* s = Surface::create(2, 2, 0);
  ASSERT_NE(s, nullptr);
  // The creator already holds one reference, so the first AddRef gives 2.
  EXPECT_EQ(s->AddRef(), 2u);
  EXPECT_EQ(s->AddRef(), 3u);
  EXPECT_EQ(s->Release(), 2u);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(s->Release(), 0u);  // freed: the leak checker would say otherwise
}

// Counts what is shown; everything else is the headless backend's.
class CountingBackend : public HeadlessBackend {
 public:
  void present(const Surface& front) override {
    ++presents;
    shown = &front;
    // Copied during the call, because later flips change what the front holds. The pointer above
    // is kept only to compare addresses.
    firstPixel = front.row(0)[0];
  }

  int presents = 0;
  const Surface* shown = nullptr;
  uint16_t firstPixel = 0;
};

TEST(FlippingChain, BackBufferIsAttachedAndFlipSwapsAndShows) {
  CountingBackend counting;
  installBackend(&counting);
  Surface* front = Surface::createFlippingChain(4, 3);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->caps(), DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  Surface* back = nullptr;
  EXPECT_EQ(front->GetAttachedSurface(DDSCAPS_OFFSCREENPLAIN, &back), DDERR_NOTFOUND);
  // The pointer handed out carries its own reference beside the one the front holds, which is why
  // releasing it at the end of this test leaves 1.
  ASSERT_EQ(front->GetAttachedSurface(DDSCAPS_BACKBUFFER, &back), DD_OK);
  ASSERT_NE(back, nullptr);
  EXPECT_NE((back->caps() & DDSCAPS_BACKBUFFER), 0u);
  EXPECT_EQ(back->width(), 4);
  EXPECT_EQ(back->height(), 3);
  Surface* none = nullptr;
  EXPECT_EQ(back->GetAttachedSurface(DDSCAPS_BACKBUFFER, &none), DDERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);

  // The two marks sit in opposite corners of the 4 by 3 surfaces, so the checks after the flip can
  // tell a real exchange from a copy in one direction.
  back->row(2)[3] = 0x1111;
  front->row(0)[0] = 0x2222;
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(counting.presents, 1);
  // The pixels change places but the surface objects do not: front is still the one shown, and
  // both pointers stay valid across flips.
  EXPECT_EQ(counting.shown, front);
  EXPECT_EQ(front->row(2)[3], 0x1111);
  EXPECT_EQ(front->row(0)[0], 0);
  EXPECT_EQ(back->row(0)[0], 0x2222);
  EXPECT_EQ(back->row(2)[3], 0);

  // Either side busy stops the flip.
  LockedPixels lp;
  ASSERT_EQ(back->Lock(&lp), DD_OK);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(back->Unlock(), DD_OK);
  EXPECT_EQ(front->Flip(back, DDFLIP_WAIT), DD_OK);
  // The count is 2, not 3, so the refused flip showed nothing. The second swap brings 0x2222 back
  // to the front, where it started.
  EXPECT_EQ(counting.presents, 2);
  EXPECT_EQ(counting.firstPixel, 0x2222);

  // The game releases its back buffer reference first, then the front, which frees both.
  EXPECT_EQ(back->Release(), 1u);
  EXPECT_EQ(front->Release(), 0u);
  // The backend is a local of this test, so it is uninstalled before it goes out of scope.
  installBackend(nullptr);
}

TEST(FlippingChain, BackBufferOutlivesAFrontReleasedFirst) {
  Surface* front = Surface::createFlippingChain(2, 2);
  ASSERT_NE(front, nullptr);
  Surface* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(DDSCAPS_BACKBUFFER, &back), DD_OK);
  // The front reaches 0 although the back is still referenced; it gives up only its own hold on
  // the back, leaving the one obtained above.
  EXPECT_EQ(front->Release(), 0u);
  back->row(1)[1] = 7;  // still ours
  EXPECT_EQ(back->Release(), 0u);

  // Without a backend a flip still swaps; a plain surface cannot flip.
  Surface* chain = Surface::createFlippingChain(1, 1);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->Flip(nullptr, 0), DD_OK);
  SurfacePtr plain(Surface::create(1, 1, 0));
  EXPECT_EQ(plain->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
  // A surface that cannot flip says so even when given a target; a chain given a target that is
  // not its back buffer reports bad parameters instead.
  EXPECT_EQ(plain->Flip(chain, 0), DDERR_NOTFLIPPABLE);
  EXPECT_EQ(chain->Flip(plain.get(), 0), DDERR_INVALIDPARAMS);
  chain->Release();
}

TEST(SurfaceAccess, LockAndDrawingContextExcludeEachOtherAndCopies) {
  // A pitch of 10 differs from both the 6 bytes of pixels and the natural 8, so the lock below
  // must report the surface's real pitch.
  SurfacePtr s(Surface::create(3, 2, 0, 10));
  SurfacePtr other(Surface::create(3, 2, 0));
  ASSERT_TRUE(s && other);
  BltFx fill;
  fill.fillColor = 5;
  // Every copy in or out of s, which must be refused while s is busy.
  auto copiesRefused = [&] {
    EXPECT_EQ(s->BltFast(0, 0, other.get(), nullptr, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(other->BltFast(0, 0, s.get(), nullptr, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Blt(nullptr, other.get(), nullptr, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(other->Blt(nullptr, s.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill), DDERR_SURFACEBUSY);
    const Surface& view = *s;
    // The last pixel is still 0, so the refused fill with 5 wrote nothing there.
    EXPECT_EQ(view.row(1)[2], 0);
  };

  EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
  LockedPixels lp;
  ASSERT_EQ(s->Lock(&lp), DD_OK);
  EXPECT_TRUE(s->locked());
  EXPECT_EQ(lp.pitch, 10);
  EXPECT_EQ(lp.width, 3);
  EXPECT_EQ(lp.height, 2);
  EXPECT_EQ(lp.rgbBitCount, 16u);
  EXPECT_EQ(lp.bits, s->bits());
  LockedPixels again;
  // Locks do not nest: even the holder is refused a second one, and a single Unlock ends the
  // first.
  EXPECT_EQ(s->Lock(&again), DDERR_SURFACEBUSY);
  DeviceContext* dc = nullptr;
  EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
  copiesRefused();
  ASSERT_EQ(s->Unlock(), DD_OK);
  EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);

  // With no context out, the missing context is reported before the null argument is considered.
  EXPECT_EQ(s->ReleaseDC(nullptr), DDERR_NODC);
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  ASSERT_NE(dc, nullptr);
  DeviceContext* second = nullptr;
  EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(s->Lock(&lp), DDERR_SURFACEBUSY);
  copiesRefused();
  // Any address other than the context handed out will do here. The refusal leaves the real
  // context out, so the next release succeeds.
  EXPECT_EQ(s->ReleaseDC(reinterpret_cast<DeviceContext*>(&lp)), DDERR_INVALIDPARAMS);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);

  // Free again: everything works.
  EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill), DD_OK);
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  // GetPixel answers in 24-bit colour, so the stored 5 is widened for the comparison: blue 5
  // becomes 0x29, giving 0x290000.
  EXPECT_EQ(dc->GetPixel(2, 1), rgb565ToColorref(5));
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
}

TEST(DeviceContext, ConvertsColoursAsASixteenBitScreenDoes) {
  SurfacePtr s(Surface::create(2, 2, 0));
  DeviceContext* dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  // Magenta and a colour a little off it in the 24-bit picture store the same 16-bit value.
  EXPECT_EQ(dc->SetPixel(0, 0, 0xFF00FF), 0xFF00FFu);
  EXPECT_EQ(dc->SetPixel(1, 0, 0xFC03FA), 0xFF00FFu);  // R 250, G 3, B 252
  // SetPixel returns the colour as stored, not as asked. Red and blue 0x0F keep 5 bits, 1, which
  // widens to 8; green keeps 6 bits, 3, which widens to 0x0C.
  EXPECT_EQ(dc->SetPixel(0, 1, 0x0F0F0F), 0x080C08u);  // truncated, widened by repeating bits
  EXPECT_EQ(dc->GetPixel(0, 0), 0xFF00FFu);
  EXPECT_EQ(dc->GetPixel(0, 1), 0x080C08u);
  EXPECT_EQ(dc->GetPixel(2, 0), CLR_INVALID);
  EXPECT_EQ(dc->GetPixel(0, -1), CLR_INVALID);
  EXPECT_EQ(dc->SetPixel(-1, 0, 0xFFFFFF), CLR_INVALID);
  EXPECT_EQ(dc->SetPixel(0, 2, 0xFFFFFF), CLR_INVALID);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  const Surface& view = *s;
  EXPECT_EQ(view.row(0)[0], 0xF81F);
  EXPECT_EQ(view.row(0)[1], 0xF81F);
  EXPECT_EQ(view.row(1)[0], rgbTo565(0x0F0F0F));
  // The only pixel no valid call touched; the writes outside the surface did not land here.
  EXPECT_EQ(view.row(1)[1], 0);
}

TEST(DeviceContext, BitBltConvertsAndClipsToBitmapAndSurface) {
  Bitmap bmp;
  bmp.width = 3;
  bmp.height = 2;
  // Colours are 0x00BBGGRR, top row first, so the first row reads red, green, blue.
  bmp.pixels = {0x0000FF, 0x00FF00, 0xFF0000,  //
                0xFFFFFF, 0x000000, 0x808080};
  struct Case {
    const char* what;
    int32_t dx, dy, w, h, sx, sy;
    std::vector<uint16_t> want;  // the 3 by 3 surface afterwards
  };
  const uint16_t R = 0xF800, G = 0x07E0, B = 0x001F, W = 0xFFFF, M = rgbTo565(0x808080);
  // Clipping keeps source and target in step. "past the surface" starts at (1,2), leaving room for
  // two pixels of one row, R and G. "before both" begins one column left of each, so that column
  // is dropped and R still lands at x 0. A copy clipped away entirely still returns true.
  const Case cases[] = {
      {"whole", 0, 0, 3, 2, 0, 0, {R, G, B, W, 0, M, 0, 0, 0}},
      {"past the surface", 1, 2, 3, 2, 0, 0, {0, 0, 0, 0, 0, 0, 0, R, G}},
      {"past the bitmap", 0, 0, 3, 3, 1, 1, {0, M, 0, 0, 0, 0, 0, 0, 0}},
      {"before both", -1, 0, 3, 2, -1, 0, {R, G, 0, W, 0, 0, 0, 0, 0}},
      {"nothing", 3, 0, 2, 2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfacePtr s(Surface::create(3, 3, 0));
    DeviceContext* dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_TRUE(dc->BitBlt(c.dx, c.dy, c.w, c.h, bmp, c.sx, c.sy));
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    const Surface& view = *s;
    std::vector<uint16_t> got;
    // Copies three pixels from each row, since the natural pitch of 8 bytes leaves a fourth,
    // unused pixel between rows.
    for (int32_t y = 0; y < 3; ++y) got.insert(got.end(), view.row(y), view.row(y) + 3);
    EXPECT_EQ(got, c.want);
  }
  SurfacePtr s(Surface::create(3, 3, 0));
  DeviceContext* dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  // A negative width is an error, unlike a rectangle that merely clips to nothing.
  EXPECT_FALSE(dc->BitBlt(0, 0, -1, 2, bmp, 0, 0));
  Bitmap broken = bmp;
  broken.pixels.resize(2);  // fewer pixels than its size says
  EXPECT_FALSE(dc->BitBlt(0, 0, 3, 2, broken, 0, 0));
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
}

}  // namespace
}  // namespace platform
