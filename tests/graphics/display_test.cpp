// The display: start-up, surfaces, bitmaps, colour keys, clearing and mode switches.
#include "graphics/display.h"

#include <cstring>

#include "support/test_env.h"

using platform::Surface;
using testenv::logLines;

// Drives the real display calls against a headless backend and checks the shared display state,
// the surfaces' raw 16-bit pixels, the backend's journal and the error log. Tests of a working
// display call openDisplay first; those of a failed start make a window and call DDInit
// themselves. Failures are injected through backend.faults, set just before the call that should
// hit them. The log is compared as a whole, so silence is tested as strictly as a message.
class DisplayTest : public GameTest {};

TEST_F(DisplayTest, InitOpensTheFirstModeAndCreateSurfacesMakesTheFlippingPair) {
  openDisplay();
  EXPECT_EQ(display.coopFlags, 0x11u);
  EXPECT_EQ(backend.modeWidth(), 320);
  EXPECT_EQ(backend.modeHeight(), 200);
  EXPECT_EQ(backend.modeBits(), 16);
  ASSERT_NE(display.primary, nullptr);
  ASSERT_NE(display.back, nullptr);
  EXPECT_EQ(display.back->width(), 320);
  EXPECT_EQ(display.back->height(), 200);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(DisplayTest, InitFailuresLogTheFailingCallsNameAndReleaseTheDevice) {
  // The pointer to member picks the one fault a row sets, so a single loop body covers three
  // different calls.
  struct Case {
    HResult platform::HeadlessBackend::Faults::*fault;
    HResult code;
    const char* logged;
  } cases[] = {
      {&platform::HeadlessBackend::Faults::openDisplay, DDERR_NODIRECTDRAWHW, "DDERR_NODIRECTDRAWHW"},
      {&platform::HeadlessBackend::Faults::cooperativeLevel, DDERR_NOEXCLUSIVEMODE,
       "DDERR_NOEXCLUSIVEMODE"},
      {&platform::HeadlessBackend::Faults::displayMode, DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
  };
  for (const Case& c : cases) {
    std::remove("VTLerrorlog.txt");
    // Clear the faults on each pass: one left from the row before could fail an earlier call and
    // log the wrong name.
    backend.faults = {};
    backend.faults.*(c.fault) = c.code;
    platform::WindowHandle w = backend.createWindow("VTL", "Vantorel");
    EXPECT_FALSE(DDInit(w));
    EXPECT_EQ(display.device, nullptr);
    EXPECT_FALSE(backend.displayOpen());
    EXPECT_EQ(logLines(), std::vector<std::string>{c.logged});
    // Without a device this must return false, not go through a null pointer.
    EXPECT_FALSE(DDCreateSurfaces());
  }
}

TEST_F(DisplayTest, CreateSurfacesFailureLogsNothing) {
  backend.createWindow("VTL", "Vantorel");
  ASSERT_TRUE(DDInit(1));
  // Set only after DDInit has succeeded, so the failure can come from surface creation alone.
  backend.faults.primarySurface = DDERR_OUTOFMEMORY;
  EXPECT_FALSE(DDCreateSurfaces());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(DisplayTest, NewSurfacesOfScreenSizeGoToSystemMemory) {
  openDisplay();
  // System memory needs both sides to reach the 320x200 screen: 320x199 misses by height and
  // 319x480 by width, and both stay out of it.
  struct Case {
    uint32_t w, h;
    bool systemMemory;
  } cases[] = {{320, 200, true}, {800, 600, true}, {320, 199, false}, {319, 480, false},
               {64, 80, false}};
  for (const Case& c : cases) {
    Surface* s = DDNewSurface(display.device, c.w, c.h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((s->caps() & platform::DDSCAPS_SYSTEMMEMORY) != 0, c.systemMemory) << c.w << "x" << c.h;
    EXPECT_NE(s->caps() & platform::DDSCAPS_OFFSCREENPLAIN, 0u);
    EXPECT_FALSE(s->hasColorKey());
    s->Release();
  }
  backend.faults.offscreenSurface = DDERR_OUTOFMEMORY;
  EXPECT_EQ(DDNewSurface(display.device, 10, 10), nullptr);
  EXPECT_EQ(DDNewSurface(display.device, 0, 10), nullptr);
  // One line for each failed call: the refused allocation and the surface of width 0.
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Failed To Create Surface!", "Failed To Create Surface!"}));
}

TEST_F(DisplayTest, LoadBitmapConvertsByTruncationAndAMissingFileLogsNothing) {
  openDisplay();
  EXPECT_EQ(DDLoadBitmap("pictures\\missing.bmp"), nullptr);
  EXPECT_TRUE(logLines().empty());
  // Written as Pictures/Two.bmp but loaded with a backslash and in lower case, so the load also
  // has to resolve the path without regard to case.
  testenv::writeBinary("Pictures/Two.bmp",
                       testenv::makeBmp24(2, 2, {0xFFFFFF, 0xFF00FF, 0x123456, 0x000000}));
  Surface* s = DDLoadBitmap("pictures\\two.bmp");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width(), 2);
  EXPECT_EQ(s->height(), 2);
  EXPECT_EQ(s->row(0)[0], 0xFFFF);
  EXPECT_EQ(s->row(0)[1], 0xF81F);
  // Truncated to 5, 6 and 5 bits: 0x12 gives 2, 0x34 gives 13 and 0x56 gives 10, which pack to
  // 0x11AA. The third colour listed lands here because rows are given from the top.
  EXPECT_EQ(s->row(1)[0], (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3));
  EXPECT_EQ(s->row(1)[1], 0);
  s->Release();
  testenv::writeFile("broken.bmp", "BM not really a bitmap");
  EXPECT_EQ(DDLoadBitmap("broken.bmp"), nullptr);
  EXPECT_TRUE(logLines().empty());
}

// 255,0,255 keys out the neighbouring 24-bit colours that share its 16-bit value.
TEST_F(DisplayTest, KeyColourMakesEveryPixelOfTheSameNativeValueTransparent) {
  openDisplay();
  // 0xFA03FB truncates to 31, 0, 31, the same 0xF81F as 0xFF00FF, so it is keyed out too. 0xF700FF
  // has red 30 and becomes 0xF01F, so it stays visible.
  testenv::writeBinary("key.bmp", testenv::makeBmp24(4, 1, {0xFF00FF, 0xFA03FB, 0xF700FF, 0x00FF00}));
  Surface* s = DDLoadBitmap("key.bmp");
  ASSERT_NE(s, nullptr);
  // The colour argument carries red in its low byte and blue in its third, the reverse of the
  // 0xRRGGBB values given to makeBmp24.
  EXPECT_EQ(DDKeyColor(s, 255 + 0 * 256 + 255 * 65536), DD_OK);
  EXPECT_EQ(s->colorKey(), 0xF81F);
  EXPECT_EQ(s->row(0)[0], 0xF81F);  // the top-left pixel, written back after the probe
  DDClearSurface(display.back);
  ASSERT_EQ(display.back->BltFast(0, 0, s, nullptr,
                                  platform::DDBLTFAST_SRCCOLORKEY | platform::DDBLTFAST_WAIT),
            DD_OK);
  const uint16_t* row = display.back->row(0);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 0);
  // 0xF700FF from the bitmap, with red and blue exchanged because rgbTo565 takes red in the low
  // byte.
  EXPECT_EQ(row[2], platform::rgbTo565(0xFF00F7));
  EXPECT_EQ(row[3], platform::rgbTo565(0x00FF00));
  s->Release();
}

TEST_F(DisplayTest, NativeColourProbesThroughTheTopLeftPixelAndRestoresIt) {
  openDisplay();
  Surface* s = DDNewSurface(display.device, 3, 3);
  ASSERT_NE(s, nullptr);
  s->row(0)[0] = 0x1234;
  // kNoColour as the argument means no probe colour is written, so the result is the pixel already
  // there.
  EXPECT_EQ(DDNativeColor(s, kNoColour), 0x1234u);
  EXPECT_EQ(DDNativeColor(s, 0x00FF00), 0x07E0u);
  EXPECT_EQ(DDNativeColor(s, 0x0000FF), 0xF800u);
  EXPECT_EQ(s->row(0)[0], 0x1234);
  platform::LockedPixels locked;
  ASSERT_EQ(s->Lock(&locked), DD_OK);
  // A surface that is already locked cannot be probed. Here kNoColour is the failure result, and
  // the pixel keeps its value.
  EXPECT_EQ(DDNativeColor(s, 0x00FF00), kNoColour);
  s->Unlock();
  EXPECT_EQ(s->row(0)[0], 0x1234);
  s->Release();
}

TEST_F(DisplayTest, ClearSurfaceZeroesTheRowPaddingToo) {
  openDisplay();
  Surface* s = Surface::create(5, 3, platform::DDSCAPS_OFFSCREENPLAIN, 16);
  ASSERT_NE(s, nullptr);
  // Five 16-bit pixels take 10 bytes, but each row occupies 16. Filling all 48 bytes makes the 6
  // bytes of padding per row count in the check.
  std::memset(s->bits(), 0xAB, 16 * 3);
  EXPECT_TRUE(DDClearSurface(s));
  for (int i = 0; i < 16 * 3; ++i) ASSERT_EQ(s->bits()[i], 0) << i;
  platform::LockedPixels locked;
  ASSERT_EQ(s->Lock(&locked), DD_OK);
  EXPECT_FALSE(DDClearSurface(s));
  s->Unlock();
  s->Release();
}

TEST_F(DisplayTest, SwitchModeToTheSameSizeDoesNothing) {
  openDisplay();
  Surface* primary = display.primary;
  // An unchanged journal length shows that the backend was not called, which the unchanged pointer
  // alone would not prove.
  size_t calls = backend.journal().size();
  EXPECT_TRUE(DDSwitchMode(320, 200, ModeSwitchCaller::Menu));
  EXPECT_EQ(display.primary, primary);
  EXPECT_EQ(backend.journal().size(), calls);
}

TEST_F(DisplayTest, SwitchModeMakesNewBlackSurfacesOfTheNewSize) {
  openDisplay();
  // A white pixel in the old back buffer: finding 0 at the same place after the switch shows that
  // the picture is not carried over.
  display.back->row(5)[5] = 0xFFFF;
  EXPECT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
  EXPECT_EQ(display.width, 800);
  EXPECT_EQ(display.height, 600);
  EXPECT_EQ(backend.modeWidth(), 800);
  ASSERT_NE(display.back, nullptr);
  EXPECT_EQ(display.back->width(), 800);
  EXPECT_EQ(display.back->row(5)[5], 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(DisplayTest, SwitchModeFailureLogsByCallerAndLosesTheDevice) {
  for (ModeSwitchCaller caller : {ModeSwitchCaller::Menu, ModeSwitchCaller::Battle}) {
    std::remove("VTLerrorlog.txt");
    backend.faults = {};
    // Start each caller from an empty display with no faults. The mode fault is set after
    // openDisplay, or opening would fail in place of the switch.
    display = {};
    openDisplay();
    backend.faults.displayMode = DDERR_UNSUPPORTEDMODE;
    EXPECT_FALSE(DDSwitchMode(800, 600, caller));
    EXPECT_EQ(display.device, nullptr);
    std::vector<std::string> expected = {"DDERR_UNSUPPORTEDMODE"};
    // The menu's own line comes before the error name; a switch from battle logs the error name
    // alone.
    if (caller == ModeSwitchCaller::Menu) expected.insert(expected.begin(), "Couldn't reset display mode!");
    EXPECT_EQ(logLines(), expected);
    // With the device gone a later switch fails instead of drawing on nothing.
    EXPECT_FALSE(DDSwitchMode(320, 200, ModeSwitchCaller::Battle));
    DDShutdown();  // nothing to do without a device
  }
}

TEST_F(DisplayTest, FlipShowsTheBackBufferAndShutdownRestoresTheDesktop) {
  openDisplay();
  display.back->row(10)[20] = 0xF800;
  ASSERT_EQ(display.primary->Flip(nullptr, platform::DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(backend.framesPresented(), 1);
  // The pixel was set as row 10, column 20; at takes x first, so the same place is (20, 10).
  EXPECT_EQ(backend.lastFrame().at(20, 10), 0xF800);
  DDShutdown();
  EXPECT_EQ(display.device, nullptr);
  EXPECT_EQ(display.primary, nullptr);
  EXPECT_EQ(display.back, nullptr);
  // Closing the display has to be the last backend call of the shutdown.
  EXPECT_EQ(backend.journal().back(), "close display");
  EXPECT_EQ(backend.modeWidth(), 0);
}
