// Tests of the SDL backend under SDL's dummy drivers: picture layout, window, modes, messages.
#include "platform/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <thread>

#include "platform/sdl/sdl_geometry.h"
#include "sdl/sdl_test_support.h"

namespace platform {
namespace {

using testing::gameWindow;
using testing::ScopedEnv;
using testing::Size;
using testing::windowSize;

// Probes by opening the file for reading through SDL. After the close the pointer is compared with
// null and not dereferenced, so returning that test is valid.
bool fileExists(const char* path) {
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (file != nullptr) SDL_RWclose(file);
  return file != nullptr;
}

// One row of the layout table. A maxTexture of 0 sets no cap on the factors, and scaling comes
// last with a default so that the smooth rows can leave it out.
struct LayoutCase {
  int32_t windowWidth, windowHeight, modeWidth, modeHeight, maxTexture;
  PictureLayout expected;
  Scaling scaling = Scaling::Smooth;
};

// In the smooth rows a factor is the picture size divided by the mode size, rounded down but at
// least 1. For 1920 by 1080 and mode 320 by 200, the height allows a width of 1440, the border is
// (1920 - 1440) / 2 = 240, and the factors are 1440 / 320 = 4 and 1080 / 200 = 5. A cap of 2048
// gives 2048 / 320 = 6 and 2048 / 200 = 10, where the window alone would allow 12 and 15.
TEST(SdlGeometry, PictureIsTheLargestCentredFourToThreeWithWholeFactors) {
  // The inner braces hold x, y, width, height, factorX and factorY. Odd borders round down: a 67
  // wide picture in a 100 wide window starts at 33 / 2 = 16. In the sharp rows that fit at least
  // one step, width and height are exactly factor times mode, as in 3 * 320 = 960 and 3 * 200 =
  // 600.
  const LayoutCase cases[] = {
      // 4:3 windows are filled.
      {1280, 960, 320, 200, 0, {0, 0, 1280, 960, 4, 4}},
      {640, 480, 320, 200, 0, {0, 0, 640, 480, 2, 2}},
      {800, 600, 800, 600, 0, {0, 0, 800, 600, 1, 1}},
      // Wide windows get side borders, tall ones top and bottom borders.
      {1920, 1080, 320, 200, 0, {240, 0, 1440, 1080, 4, 5}},
      {1920, 1080, 800, 600, 0, {240, 0, 1440, 1080, 1, 1}},
      {1000, 1000, 800, 600, 0, {0, 125, 1000, 750, 1, 1}},
      {320, 1000, 320, 200, 0, {0, 380, 320, 240, 1, 1}},
      // Windows smaller than the mode: no enlargement, never an empty picture.
      {100, 50, 320, 200, 0, {16, 0, 67, 50, 1, 1}},
      {1, 1, 320, 200, 0, {0, 0, 1, 1, 1, 1}},
      // The renderer's largest texture caps each factor separately.
      {4000, 3000, 320, 200, 2048, {0, 0, 4000, 3000, 6, 10}},
      {4000, 3000, 320, 200, 100, {0, 0, 4000, 3000, 1, 1}},
      // Sharp scaling takes whole steps only, the largest near the 4:3 shape.
      // 320 by 200 is shown 4:3: 6 rows for 5 columns is exact, equal steps are near enough.
      {1000, 700, 320, 200, 0, {20, 50, 960, 600, 3, 3}, Scaling::Sharp},
      {1600, 1200, 320, 200, 0, {0, 0, 1600, 1200, 5, 6}, Scaling::Sharp},
      {1920, 1080, 320, 200, 0, {160, 40, 1600, 1000, 5, 5}, Scaling::Sharp},
      {640, 480, 320, 200, 0, {0, 40, 640, 400, 2, 2}, Scaling::Sharp},
      {1024, 768, 320, 200, 0, {32, 84, 960, 600, 3, 3}, Scaling::Sharp},
      // A tall window does not stretch the rows past a fifth off the shape.
      {700, 1000, 320, 200, 0, {30, 300, 640, 400, 2, 2}, Scaling::Sharp},
      // 800 by 600 is 4:3 already: equal steps only.
      {1000, 700, 800, 600, 0, {100, 50, 800, 600, 1, 1}, Scaling::Sharp},
      {1600, 1200, 800, 600, 0, {0, 0, 1600, 1200, 2, 2}, Scaling::Sharp},
      {2000, 1300, 800, 600, 0, {200, 50, 1600, 1200, 2, 2}, Scaling::Sharp},
      // Too small a window for one step: shrunk as the smooth picture is.
      {300, 200, 320, 200, 0, {16, 0, 267, 200, 1, 1}, Scaling::Sharp},
      {700, 500, 800, 600, 0, {16, 0, 667, 500, 1, 1}, Scaling::Sharp},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout got = layoutPicture(c.windowWidth, c.windowHeight, c.modeWidth,
                                            c.modeHeight, c.scaling, c.maxTexture);
    // Adds the window and mode to any failure in this pass, since the checks below would otherwise
    // print bare numbers without naming the row.
    SCOPED_TRACE(::testing::Message()
                 << c.windowWidth << "x" << c.windowHeight << " mode " << c.modeWidth << "x"
                 << c.modeHeight << (c.scaling == Scaling::Sharp ? " sharp" : ""));
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.factorX, c.expected.factorX);
    EXPECT_EQ(got.factorY, c.expected.factorY);
  }
  // A minimised window has no picture at all.
  EXPECT_EQ(layoutPicture(0, 0, 320, 200).width, 0);
  EXPECT_EQ(layoutPicture(640, 0, 320, 200).height, 0);
}

// The plain picture is the mode width by three quarters of it, and the limit is 85 % of the
// desktop both ways. On 1920 by 1080 that allows 1632 by 918, so 320 by 240 grows three times to
// 960 by 720; a fourth step would be 960 high and no longer fit.
TEST(SdlGeometry, FirstWindowIsTheLargestWholeEnlargementInMostOfTheDesktop) {
  struct Case {
    int32_t modeWidth, desktopWidth, desktopHeight, width, height;
  } const cases[] = {
      {320, 1920, 1080, 960, 720},
      {800, 1920, 1080, 800, 600},
      {320, 1280, 1024, 960, 720},
      {320, 1024, 768, 640, 480},
      {320, 2560, 1440, 1600, 1200},
      // Too small a desktop for the plain picture: shrunk to 85 % of it, still 4:3.
      {800, 640, 480, 544, 408},
      // Unknown desktop: the plain picture.
      {320, 0, 0, 320, 240},
  };
  for (const Case& c : cases) {
    const WindowSize got = initialWindowSize(c.modeWidth, c.desktopWidth, c.desktopHeight);
    EXPECT_EQ(got.width, c.width) << c.modeWidth << " on " << c.desktopWidth;
    EXPECT_EQ(got.height, c.height) << c.modeWidth << " on " << c.desktopWidth;
  }
}

// Gives each test a new backend with its window already open. The window class has to be
// registered before the window is created, and a failed assertion in SetUp keeps the test body
// from running.
class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = makeSdlBackend();
    ASSERT_TRUE(backend_->registerWindowClass("VTL")) << backend_->lastErrorText();
    ASSERT_EQ(backend_->createWindow("VTL", "Vantorel"), 1u) << backend_->lastErrorText();
    ASSERT_NE(gameWindow(), nullptr);
  }

  // Works out the expected size from the desktop the backend reports, so the tests don't depend on
  // the dummy driver's screen size. The result is converted to Size to compare directly with
  // windowSize().
  Size initialSize(int32_t modeWidth) {
    const WindowSize size =
        initialWindowSize(modeWidth, backend_->desktopWidth(), backend_->desktopHeight());
    return {size.width, size.height};
  }

  // Queues a key press that the backend sees when it next handles events. Pushing does not change
  // SDL's own keyboard or modifier state, so Alt is visible through keysym.mod alone. The
  // assertion leaves just this helper on failure, not the calling test.
  static void pushKey(SDL_Scancode scancode, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(gameWindow());
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::unique_ptr<Backend> backend_;
};

TEST_F(SdlBackendTest, WindowOpensAtTheStartModesSizeWithItsDevices) {
  // Asks SDL directly for the desktop, as a source independent of the backend's own answer.
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(backend_->desktopWidth(), desktop.w);
  EXPECT_EQ(backend_->desktopHeight(), desktop.h);
  EXPECT_EQ(windowSize(), initialSize(320));
  EXPECT_NE(SDL_GetWindowFlags(gameWindow()) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(backend_->openDisplay(), kOk);
  EXPECT_EQ(backend_->setCooperativeLevel(1, 0x11), kOk);
  EXPECT_EQ(backend_->openKeyboard(), kOk);
  EXPECT_EQ(backend_->allowSurface(320, 200, 0), kOk);
  EXPECT_EQ(backend_->setTimer(1, 1, 33), 1u);
}

// Uses no fixture, because SetUp would already have registered the class and opened the window.
// The two blocks make sure the first backend is destroyed before the second one starts with
// another driver.
TEST(SdlBackendStart, DevicesNeedTheWindowAndFailuresKeepAReason) {
  {
    std::unique_ptr<Backend> backend = makeSdlBackend();
    EXPECT_EQ(backend->createWindow("VTL", "Vantorel"), 0u) << "no class registered";
    EXPECT_FALSE(backend->lastErrorText().empty());
    EXPECT_EQ(backend->openDisplay(), DDERR_NODIRECTDRAWHW);
    EXPECT_NE(backend->openKeyboard(), kOk);
    EXPECT_EQ(backend->setDisplayMode(320, 200, 16), DDERR_NODIRECTDRAWHW);
  }
  {
    // Declared before the backend so that the variable is in place when the backend starts video
    // and is destroyed after it.
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    std::unique_ptr<Backend> backend = makeSdlBackend();
    EXPECT_FALSE(backend->registerWindowClass("VTL"));
    EXPECT_FALSE(backend->lastErrorText().empty());
  }
}

// Accepted sides run from 1 to 4096, with 16 bits the one accepted depth. The rows at 4096 and
// 4097 test both edges for width and height separately.
TEST_F(SdlBackendTest, ModesAreSixteenBitsOfAReasonableSize) {
  struct Case {
    int32_t width, height, bits;
    HResult result;
  } const cases[] = {
      {320, 200, 16, kOk},
      {800, 600, 16, kOk},
      {1, 1, 16, kOk},
      {4096, 16, 16, kOk},
      {16, 4096, 16, kOk},
      {320, 200, 8, DDERR_INVALIDMODE},
      {800, 600, 32, DDERR_INVALIDMODE},
      {640, 480, 24, DDERR_INVALIDMODE},
      {0, 200, 16, DDERR_INVALIDMODE},
      {320, -200, 16, DDERR_INVALIDMODE},
      {4097, 600, 16, DDERR_INVALIDMODE},
      {800, 4097, 16, DDERR_INVALIDMODE},
  };
  // All rows go to the same backend, so the refused modes are also tried after other modes have
  // been accepted.
  for (const Case& c : cases) {
    EXPECT_EQ(backend_->setDisplayMode(c.width, c.height, c.bits), c.result)
        << c.width << "x" << c.height << "x" << c.bits;
  }
}

TEST_F(SdlBackendTest, WindowKeepsItsSizeThroughModeChanges) {
  const Size first = windowSize();
  ASSERT_EQ(first, initialSize(320));
  ASSERT_EQ(backend_->setDisplayMode(800, 600, 16), kOk);
  EXPECT_EQ(windowSize(), first);
  ASSERT_EQ(backend_->setDisplayMode(320, 200, 16), kOk);
  EXPECT_EQ(windowSize(), first);

  SDL_SetWindowSize(gameWindow(), 500, 400);
  // Lets the backend handle the resize events before the next mode change. The false result also
  // shows that a resize is not passed on as a game message.
  EXPECT_FALSE(backend_->peekMessage());
  ASSERT_EQ(backend_->setDisplayMode(800, 600, 16), kOk);
  EXPECT_EQ(windowSize(), (Size{500, 400}));
}

// Each toggle takes two steps: the key is queued, then peekMessage() handles it and must still
// report nothing for the game.
TEST_F(SdlBackendTest, AltEnterTogglesFullScreenWithoutAGameMessage) {
  auto fullScreen = [] {
    // The desktop full screen flag consists of several bits and shares one with ordinary full
    // screen, so the whole mask is compared instead of testing for non-zero.
    return (SDL_GetWindowFlags(gameWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
  };
  // Borrows Size to hold a position, x in width and y in height, for the sake of its comparison.
  auto place = [] {
    Size at;
    SDL_GetWindowPosition(gameWindow(), &at.width, &at.height);
    return at;
  };
  // An unusual size and place, so that falling back to a default window would not pass for a
  // proper return.
  SDL_SetWindowSize(gameWindow(), 530, 410);
  SDL_SetWindowPosition(gameWindow(), 17, 23);
  EXPECT_FALSE(backend_->peekMessage());
  // Size and place are read back from SDL, so the later checks compare with what the window really
  // got.
  const Size size = windowSize();
  const Size at = place();
  pushKey(SDL_SCANCODE_RETURN, KMOD_NONE);
  EXPECT_FALSE(backend_->peekMessage());
  EXPECT_FALSE(fullScreen()) << "Enter alone";

  pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  EXPECT_TRUE(fullScreen());
  EXPECT_NE(windowSize(), size);
  // The way back uses the keypad's Enter and the right Alt, which covers the other key and
  // modifier in the same round trip.
  pushKey(SDL_SCANCODE_KP_ENTER, KMOD_RALT);
  EXPECT_FALSE(backend_->peekMessage());
  EXPECT_FALSE(fullScreen());
  EXPECT_EQ(windowSize(), size) << "back to the window's own size";
  EXPECT_EQ(place(), at) << "and place";

  // Twice more, and a mode change while full screen: still the same window afterwards.
  pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  // A mode set during full screen must not replace the remembered window size and place, which the
  // checks after the next toggle compare.
  ASSERT_EQ(backend_->setDisplayMode(800, 600, 16), kOk);
  pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  EXPECT_EQ(windowSize(), size);
  EXPECT_EQ(place(), at);

  pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  ASSERT_TRUE(fullScreen());
  backend_->restoreDisplayMode();
  EXPECT_FALSE(fullScreen()) << "restoring the display mode leaves full screen";
  EXPECT_EQ(windowSize(), size);
}

// The parameter picks the event: true pushes SDL_QUIT, false a close request for the game window.
// Both must lead to the same message.
class SdlQuitTest : public SdlBackendTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SdlQuitTest, ClosingTheWindowIsAQuitThatStays) {
  EXPECT_FALSE(backend_->peekMessage());
  // With nothing waiting, getMessage() returns at once with kind None instead of blocking.
  EXPECT_EQ(backend_->getMessage().kind, MessageKind::None);

  SDL_Event event{};
  if (GetParam()) {
    event.type = SDL_QUIT;
  } else {
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(gameWindow());
  }
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  // Reading the quit must not use it up, so three rounds of peek and get have to give the same
  // message.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(backend_->peekMessage());
    const Message message = backend_->getMessage();
    EXPECT_EQ(message.kind, MessageKind::Quit);
    EXPECT_EQ(message.param, 0);
  }
  // Unsigned subtraction gives the right elapsed time even if the tick count wraps in between. The
  // bound of 1000 ms is far below the 5000 ms deadline, so a wait that sleeps through cannot pass.
  const uint32_t start = backend_->tickCount();
  backend_->waitMessage(start + 5000);
  EXPECT_LT(backend_->tickCount() - start, 1000u) << "a waiting quit ends the wait at once";
}

INSTANTIATE_TEST_SUITE_P(QuitOrClose, SdlQuitTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Quit" : "WindowClose"; });

// The terminal closing (a hang-up) is the window closing: a quit that stays, not the end of the
// process.
TEST_F(SdlBackendTest, AHangUpIsAQuitThatStays) {
  EXPECT_FALSE(backend_->peekMessage());
  // raise() returns after the signal's handler has run, so the quit can be checked straight away.
  // Without a handler the default action of SIGHUP would end the test process.
  ASSERT_EQ(::raise(SIGHUP), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(backend_->peekMessage());
    EXPECT_EQ(backend_->getMessage().kind, MessageKind::Quit);
  }
  const uint32_t start = backend_->tickCount();
  backend_->waitMessage(start + 5000);
  EXPECT_LT(backend_->tickCount() - start, 1000u);
}

TEST_F(SdlBackendTest, WaitSleepsUntilTheDeadlineThroughOtherEvents) {
  // Events that are neither messages nor a key going down or up (an exposure, a key's repeat)
  // do not end the wait.
  pushKey(SDL_SCANCODE_A, KMOD_NONE);
  uint8_t keys[256];
  // Takes in the first press of A, so that it is no longer a fresh key going down that could end
  // the wait below.
  ASSERT_EQ(backend_->readKeyboard(keys), kOk);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.windowID = SDL_GetWindowID(gameWindow());
  repeat.key.state = SDL_PRESSED;
  repeat.key.repeat = 1;
  repeat.key.keysym.scancode = SDL_SCANCODE_A;
  ASSERT_EQ(SDL_PushEvent(&repeat), 1);
  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  expose.window.windowID = SDL_GetWindowID(gameWindow());
  ASSERT_EQ(SDL_PushEvent(&expose), 1);

  const uint32_t start = backend_->tickCount();
  // Measures processor time beside the tick count: a loop that polls through the 200 ms would use
  // about that much, a sleeping one almost none.
  const std::clock_t cpuStart = std::clock();
  const uint32_t deadline = start + 200;
  backend_->waitMessage(deadline);
  const uint32_t end = backend_->tickCount();
  const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // The signed difference stays right across the wrap. With a deadline of 5 and an end of
  // 0xFFFFFFFE it is -7, which means 7 ms early.
  EXPECT_GE(int32_t(end - deadline), 0) << "woke " << int32_t(deadline - end) << " ms early";
  EXPECT_LT(end - start, 1000u);
  EXPECT_LT(cpuMs, 100.0) << "the wait should sleep, not spin";
  EXPECT_FALSE(backend_->peekMessage());

  // Deadlines already passed, also across the tick count's wrap, return at once.
  for (const uint32_t past : {backend_->tickCount() - 1000, backend_->tickCount() + 0x80000001u}) {
    const uint32_t before = backend_->tickCount();
    backend_->waitMessage(past);
    EXPECT_LT(backend_->tickCount() - before, 50u);
  }
}

// A wait for the keyboard sees a press or a release at once instead of sleeping on.
TEST_F(SdlBackendTest, WaitWakesForAKeyGoingDownOrUp) {
  // The order matters: the release in the second pass clears the key that the first pass left
  // down.
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    const uint32_t start = backend_->tickCount();
    // The delay lets the main thread enter the wait first, so the event has to wake a sleeper. SDL
    // allows events to be pushed from other threads.
    std::thread presser([type] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SDL_Event event{};
      event.type = type;
      event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.scancode = SDL_SCANCODE_B;
      SDL_PushEvent(&event);
    });
    backend_->waitMessage(start + 5000);
    const uint32_t woke = backend_->tickCount();
    // Joined before the assertions, because a fatal one would return from the test and destroying
    // a thread that is still joinable ends the process.
    presser.join();
    // The lower bound shows that the wait did not return before the key came; 40 instead of 50
    // leaves room for timer rounding.
    EXPECT_GE(woke - start, 40u) << type;
    EXPECT_LT(woke - start, 2000u) << type;
    // The key ends the wait but is not a message for the game; it shows up in the keyboard state
    // read next.
    EXPECT_FALSE(backend_->peekMessage());
    uint8_t keys[256];
    ASSERT_EQ(backend_->readKeyboard(keys), kOk);
    EXPECT_EQ(keys[0x30] != 0, type == SDL_KEYDOWN) << type;  // B
  }
}

TEST_F(SdlBackendTest, WaitWakesForAQuitFromAnotherThread) {
  const uint32_t start = backend_->tickCount();
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  });
  // Unlike a key, the quit that ends this wait must also be there as a message afterwards.
  backend_->waitMessage(start + 5000);
  const uint32_t woke = backend_->tickCount();
  closer.join();
  EXPECT_GE(woke - start, 40u);
  EXPECT_LT(woke - start, 2000u);
  EXPECT_TRUE(backend_->peekMessage());
  EXPECT_EQ(backend_->getMessage().kind, MessageKind::Quit);
}

TEST_F(SdlBackendTest, SoundAndMusicOpenTheMixer) {
  EXPECT_EQ(backend_->openSound(), kOk) << backend_->lastErrorText();
  EXPECT_EQ(backend_->openSound(), kOk) << "opening twice is harmless";
  // Opening music needs a soundfont on the machine. Without one the test is skipped from here,
  // while the sound checks above have already counted.
  if (!fileExists("/usr/share/sounds/sf2/TimGM6mb.sf2") &&
      !fileExists("/usr/share/sounds/sf2/default-GM.sf2")) {
    GTEST_SKIP() << "no General MIDI soundfont installed";
  }
  ScopedEnv unset("SDL_SOUNDFONTS", "");
  EXPECT_TRUE(backend_->openMusic()) << backend_->lastErrorText();
  // openMusic() leaves its choice in the environment, where it is read back. The whole value is
  // opened as one file, so it must be a single path and not a list.
  const char* chosen = std::getenv("SDL_SOUNDFONTS");
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(fileExists(chosen)) << chosen;
}

TEST_F(SdlBackendTest, MusicKeepsTheSoundFontThePlayerSet) {
  ScopedEnv mine("SDL_SOUNDFONTS", "/tmp/my-own.sf2");
  // The result is ignored, since the named file need not exist; what counts is that the variable
  // is left as it was.
  backend_->openMusic();
  EXPECT_STREQ(std::getenv("SDL_SOUNDFONTS"), "/tmp/my-own.sf2");
}

TEST_F(SdlBackendTest, SoundWithoutADriverGivesNoDriver) {
  // SetUp has already run by now, so the variable can take effect just because audio is not opened
  // before openSound().
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  EXPECT_EQ(backend_->openSound(), 0x88780078u);
  EXPECT_FALSE(backend_->lastErrorText().empty());
  // Music must fail as well when the sound device could not be opened.
  EXPECT_FALSE(backend_->openMusic());
}

}  // namespace
}  // namespace platform
