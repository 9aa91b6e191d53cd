// Tests of showing frames through the SDL backend, read back from the dummy driver's window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_geometry.h"
#include "platform/surface.h"
#include "sdl/sdl_test_support.h"

namespace platform {
namespace {

using testing::gameWindow;
using testing::windowSize;

// Frame pixels are RGB565: five bits of red at the top, six of green, five of blue at the bottom.
// kBlack is instead 0xRRGGBB, the form screen() returns, so it is compared without going through
// rgb().
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint32_t kBlack = 0x000000;

// The surface is given up through Release() rather than delete. unique_ptr skips its deleter when
// it holds null, so a failed create needs no check here.
struct SurfaceRelease {
  void operator()(Surface* surface) const { surface->Release(); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceRelease>;

class SdlPresentTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a window
  // and a 320 by 200 mode being there.
  void SetUp() override {
    backend_ = makeSdlBackend();
    ASSERT_TRUE(backend_->registerWindowClass("VTL")) << backend_->lastErrorText();
    ASSERT_EQ(backend_->createWindow("VTL", "Vantorel"), 1u) << backend_->lastErrorText();
    ASSERT_EQ(backend_->setDisplayMode(320, 200, 16), kOk);
  }

  // The window's pixels as 0xRRGGBB, from its renderer or, where the backend draws the window
  // surface itself, from that surface.
  static std::vector<uint32_t> screen(int* width, int* height) {
    SDL_Renderer* renderer = SDL_GetRenderer(gameWindow());
    if (renderer == nullptr) {
      SDL_Surface* surface = SDL_GetWindowSurface(gameWindow());
      if (surface == nullptr) {
        ADD_FAILURE() << "the window has neither a renderer nor a surface";
        return {};
      }
      *width = surface->w;
      *height = surface->h;
      std::vector<uint32_t> pixels(size_t(*width) * size_t(*height));
      SDL_ConvertPixels(*width, *height, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_RGB888, pixels.data(), *width * 4);
      // SDL's RGB888 takes four bytes a pixel with the top one unused. Clearing that byte lets the
      // values compare equal to plain 0xRRGGBB numbers.
      for (uint32_t& p : pixels) p &= 0xFFFFFF;
      return pixels;
    }
    // The output size is in pixels of the renderer, which can differ from the window size on
    // scaled displays, so the buffer is sized from this.
    SDL_GetRendererOutputSize(renderer, width, height);
    std::vector<uint32_t> pixels(size_t(*width) * size_t(*height));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                             *width * 4) != 0) {
      // This failure is not fatal: the caller still gets a vector of full size, so its pixel
      // lookups stay in range.
      ADD_FAILURE() << "cannot read the window: " << SDL_GetError();
    }
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

  // A COLORREF holds red in its low byte and blue in its third, so the two swap places: 0x0000FF
  // becomes 0xFF0000.
  static uint32_t rgb(uint16_t pixel) {
    const uint32_t colorref = rgb565ToColorref(pixel);
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  }

  // Back to the pixel's own bits: renderers round the widening to 8 bits differently.
  static uint16_t to565(uint32_t rgb) {
    // Each channel keeps its top 5, 6 or 5 bits, so rounding differences in the bits below drop
    // out. For 0xFF0000, red is 0xFF >> 3 = 0x1F, and shifted up by 11 that gives 0xF800.
    return uint16_t(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
  }

  std::unique_ptr<Backend> backend_;
};

// Left half red, right half blue, a green square in the top left corner; the row padding of a
// wide pitch is green too, and must never show.
SurfacePtr testPattern(int32_t width, int32_t height, int32_t pitch) {
  SurfacePtr surface(
      Surface::create(uint32_t(width), uint32_t(height), DDSCAPS_PRIMARYSURFACE, pitch));
  if (!surface) return surface;
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = surface->row(y);
    // The pitch is in bytes and a pixel takes two. It is read back from the surface because
    // callers may pass 0, which would otherwise give an empty loop.
    for (int32_t x = 0; x < surface->pitch() / 2; ++x) {
      // Padding and the corner square are tested first, so they win over the halves. At width 320,
      // columns 0 to 159 are red and 160 to 319 blue.
      row[x] = x >= width || (x < 10 && y < 10) ? kGreen : x < width / 2 ? kRed : kBlue;
    }
  }
  return surface;
}

TEST_F(SdlPresentTest, FrameFillsTheWindowSharplyAcross) {
  // A pitch of 1024 bytes is 512 pixels a row: 320 visible and 192 of green padding. Code that
  // took rows as tightly packed would show green or skewed rows.
  SurfacePtr front = testPattern(320, 200, 1024);
  ASSERT_TRUE(front);
  backend_->present(*front);
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = screen(&width, &height);
  ASSERT_EQ(width * 3, height * 4) << "the dummy window starts 4:3";
  const PictureLayout layout = layoutPicture(width, height, 320, 200);
  ASSERT_EQ(layout.width % 320, 0) << "whole horizontal enlargement expected";
  // In a 4:3 window the picture has no side borders, so frame column x starts at window column x *
  // scale. With a scale of 2 the colour edge lies between columns 319 and 320.
  const int32_t scale = layout.width / 320;
  auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; };

  EXPECT_EQ(at(5, 5), rgb(kGreen));
  EXPECT_EQ(at(width / 4, height / 2), rgb(kRed));
  EXPECT_EQ(at(width * 3 / 4, height / 2), rgb(kBlue));
  // Whole enlargement across: the red/blue edge falls between two window columns, unblurred.
  EXPECT_EQ(at(160 * scale - 1, height / 2), rgb(kRed));
  EXPECT_EQ(at(160 * scale, height / 2), rgb(kBlue));
  // No padding column shows at the right edge.
  EXPECT_EQ(at(width - 1, height / 2), rgb(kBlue));
}

TEST_F(SdlPresentTest, ResizeRedrawsTheLastFrameBetweenBorders) {
  SurfacePtr front = testPattern(320, 200, 0);
  ASSERT_TRUE(front);
  backend_->present(*front);
  // No present() follows the resize, so whatever is on screen afterwards must come from the frame
  // the backend kept.
  SDL_SetWindowSize(gameWindow(), 800, 300);
  EXPECT_FALSE(backend_->peekMessage());  // handles the resize: the kept frame is drawn again

  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = screen(&width, &height);
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 300);
  auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; };
  // The 4:3 picture is 400 by 300 in the middle: borders of 200 on each side.
  EXPECT_EQ(at(100, 150), kBlack);
  EXPECT_EQ(at(199, 150), kBlack);
  // Row 150 is the middle of the window, well below the green square, so the picture's outermost
  // columns are plain red and blue here.
  EXPECT_EQ(at(200, 150), rgb(kRed));
  EXPECT_EQ(at(599, 150), rgb(kBlue));
  EXPECT_EQ(at(600, 150), kBlack);
  EXPECT_EQ(at(799, 299), kBlack);
}

TEST_F(SdlPresentTest, EachPixelOfAnUnscaledModeShowsExactly) {
  ASSERT_EQ(backend_->setDisplayMode(800, 600, 16), kOk);
  // Window and mode must have the same size for one frame pixel to land on one window pixel. The
  // size is checked below, before any pixel is compared.
  SDL_SetWindowSize(gameWindow(), 800, 600);
  EXPECT_FALSE(backend_->peekMessage());
  ASSERT_EQ(windowSize(), (testing::Size{800, 600}));
  SurfacePtr front(Surface::create(800, 600, DDSCAPS_PRIMARYSURFACE));
  ASSERT_TRUE(front);
  for (int32_t y = 0; y < 600; ++y) {
    // Neighbours differ by 37 across and 101 down, so a picture shifted by one pixel would not
    // match. The sum reaches 90062 in the last corner and wraps to 16 bits, which does no harm as
    // the same stored value is compared later.
    for (int32_t x = 0; x < 800; ++x) front->row(y)[x] = uint16_t(x * 37 + y * 101);
  }
  backend_->present(*front);
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = screen(&width, &height);
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 600);
  int wrong = 0;
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 800; ++x) {
      // Mismatches are counted so that a broken picture gives one failure instead of up to 480000.
      wrong += to565(pixels[size_t(y) * 800 + size_t(x)]) != front->row(y)[x];
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlPresentTest, AChangedFrameShowsWhollyAndAnUnchangedOneStays) {
  SurfacePtr front = testPattern(320, 200, 0);
  ASSERT_TRUE(front);
  backend_->present(*front);
  // A band of rows turns green; the next frame has only that band changed.
  for (int32_t y = 100; y < 110; ++y)
    for (int32_t x = 0; x < 320; ++x) front->row(y)[x] = kGreen;
  backend_->present(*front);
  // The second call passes identical pixels. The checks below need the band, and the parts that
  // did not change, to be still on screen after it.
  backend_->present(*front);
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = screen(&width, &height);
  const PictureLayout layout = layoutPicture(width, height, 320, 200);
  auto at = [&](int x, int frameY) {
    // Multiplying before dividing keeps the whole-number result exact: at a picture height of 480,
    // frame row 105 maps to 105 * 480 / 200 = 252.
    const int y = layout.y + frameY * layout.height / 200;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  };
  EXPECT_EQ(at(width / 4, 105), rgb(kGreen));
  EXPECT_EQ(at(width * 3 / 4, 105), rgb(kGreen));
  // Rows 95 and 115 lie at least five frame rows outside the band of 100 to 109, so smoothing at
  // its edges cannot reach them.
  EXPECT_EQ(at(width / 4, 95), rgb(kRed));
  EXPECT_EQ(at(width * 3 / 4, 115), rgb(kBlue));
  EXPECT_EQ(at(5, 5), rgb(kGreen));
}

TEST_F(SdlPresentTest, ModeChangeShowsBlackAndAClosedDisplayIgnoresFrames) {
  SurfacePtr front = testPattern(320, 200, 0);
  ASSERT_TRUE(front);
  backend_->present(*front);
  // Setting the mode already in use must blank the picture too. The pixel read below was red
  // before this call, so black there shows the old frame is gone.
  ASSERT_EQ(backend_->setDisplayMode(320, 200, 16), kOk);
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = screen(&width, &height);
  EXPECT_EQ(pixels[size_t(height / 2) * size_t(width) + size_t(width / 4)], kBlack);

  backend_->closeDisplay();
  // The same red frame is presented once more. If a closed display still drew it, the pixel would
  // turn red again.
  backend_->present(*front);
  pixels = screen(&width, &height);
  EXPECT_EQ(pixels[size_t(height / 2) * size_t(width) + size_t(width / 4)], kBlack);
}

}  // namespace
}  // namespace platform
