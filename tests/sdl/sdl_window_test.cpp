// Tests of the SDL backend's window keys and files under SDL's dummy drivers: settings kept in
// settings.cfg, the volume keys, the scaling key and F12's screenshots.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/surface.h"
#include "platform/window_settings.h"
#include "sdl/sdl_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::gameWindow;
using testing::Size;
using testing::windowSize;

// A PNG read back through libpng as 0xRRGGBB pixels; empty when it cannot be read.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  // Rows run from the top with no padding, so pixel (x, y) is at y * width + x.
  std::vector<uint32_t> pixels;
};

// Both steps of the read return 0 on failure, which gives a picture of width 0. Callers assert the
// width and height before indexing the pixels, so an unreadable file fails the test there.
Picture readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The format has to be set between the two steps: the first fills in the file's own format, and
  // PNG_IMAGE_SIZE works from whatever is set. At three bytes a pixel, 320x200 needs 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  Picture picture{int32_t(image.width), int32_t(image.height), {}};
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  return picture;
}

// A 16-bit pixel as 0xRRGGBB, as the game's colours widen.
uint32_t rgb(uint16_t pixel) {
  // A COLORREF has red in its lowest byte, so red and blue change places and green stays: 0x0000FF
  // becomes 0xFF0000.
  const uint32_t colorref = rgb565ToColorref(pixel);
  return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// SetUp only prepares the folder. Each test starts the backend itself, so it can write a settings
// file first, run twice over the same file or leave the paths out.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("vantorel-window-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left, since the tests count files and check for absent
    // ones.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "screenshots");
  }
  void TearDown() override {
    // The backend ends before its folder goes, as it holds callbacks that give paths inside it.
    backend_.reset();
    fs::remove_all(folder_);
  }

  void start() {
    backend_ = makeSdlBackend(
        {[this] { return settingsPath(); }, [this] { return (folder_ / "screenshots").string(); },
         {}});
    ASSERT_TRUE(backend_->registerWindowClass("VTL")) << backend_->lastErrorText();
    ASSERT_EQ(backend_->createWindow("VTL", "Vantorel"), 1u) << backend_->lastErrorText();
  }
  // Ends the backend, as the program does at its end.
  void stop() { backend_.reset(); }

  std::string settingsPath() const { return (folder_ / "settings.cfg").string(); }

  // Only queues the press and the release. The backend acts on them when the test next calls
  // peekMessage or readKeyboard.
  static void pressKey(SDL_Scancode scancode, Uint16 mod) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event event{};
      event.type = type;
      event.key.windowID = SDL_GetWindowID(gameWindow());
      event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.scancode = scancode;
      event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
      event.key.keysym.mod = mod;
      // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
      // number on error.
      ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
  }

  // Whether the game saw a key in the snapshot it reads: pressed and held.
  bool gameSees(SDL_Scancode scancode, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(gameWindow());
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
    // Any non-zero byte counts, so the test need not know which entry the key maps to. No other
    // key may be held at the time.
    uint8_t state[256] = {};
    backend_->readKeyboard(state);
    bool any = false;
    for (uint8_t k : state) any = any || k != 0;
    // The release is read as well, so the key is not still down in the next snapshot.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    backend_->readKeyboard(state);
    return any;
  }

  fs::path folder_;
  std::unique_ptr<Backend> backend_;
};

TEST_F(SdlWindowTest, SizePlaceFullScreenAndVolumesStayForTheNextRun) {
  start();
  SDL_SetWindowSize(gameWindow(), 610, 430);
  SDL_SetWindowPosition(gameWindow(), 31, 47);
  // The new size and place are taken in while the window is still a window, before the queued
  // Alt+Return makes it full screen.
  EXPECT_FALSE(backend_->peekMessage());
  pressKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  // Each press is a step of 10 from 100: one PageDown takes the music to 90, two Downs take the
  // sounds to 80. F12 with Alt changes the scaling instead of taking a screenshot.
  pressKey(SDL_SCANCODE_PAGEDOWN, KMOD_LALT);
  pressKey(SDL_SCANCODE_DOWN, KMOD_RALT);
  pressKey(SDL_SCANCODE_DOWN, KMOD_RALT);
  pressKey(SDL_SCANCODE_F12, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  stop();

  const WindowSettings kept = readWindowSettings(settingsPath());
  EXPECT_EQ(kept.width, 610);
  EXPECT_EQ(kept.height, 430);
  EXPECT_TRUE(kept.placed);
  EXPECT_EQ(kept.x, 31);
  EXPECT_EQ(kept.y, 47);
  EXPECT_TRUE(kept.fullScreen);
  EXPECT_EQ(kept.scaling, Scaling::Sharp);
  EXPECT_EQ(kept.musicVolume, 90);
  EXPECT_EQ(kept.soundVolume, 80);

  start();
  EXPECT_NE(SDL_GetWindowFlags(gameWindow()) & SDL_WINDOW_FULLSCREEN, 0u) << "starts full screen";
  pressKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  EXPECT_EQ(windowSize(), (Size{610, 430})) << "leaves it for the kept window";
  int x = 0, y = 0;
  SDL_GetWindowPosition(gameWindow(), &x, &y);
  EXPECT_EQ(x, 31);
  EXPECT_EQ(y, 47);
}

TEST_F(SdlWindowTest, AJunkSettingsFileStartsTheWindowAsUsual) {
  {
    FILE* file = std::fopen(settingsPath().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The lines fail in different ways: numbers out of range, a word for a value, bytes that are
    // not text and a name with no values.
    std::fputs("window_size -3 99999\nfull_screen yes\n\x01\x02\x03\nwindow_position\n", file);
    std::fclose(file);
  }
  start();
  EXPECT_EQ(SDL_GetWindowFlags(gameWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_GT(windowSize().width, 0);
}

TEST_F(SdlWindowTest, VolumeKeysSetTheMixersVolumesWithinBoundsAndTheGameNeverSeesThem) {
  start();
  ASSERT_EQ(backend_->openSound(), kOk) << backend_->lastErrorText();
  // An argument of -1 asks for the volume without changing it.
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  EXPECT_FALSE(gameSees(SDL_SCANCODE_DOWN, KMOD_LALT));
  EXPECT_FALSE(gameSees(SDL_SCANCODE_DOWN, KMOD_LALT));
  // Integer arithmetic, multiplied first: with a maximum of 128, 80 percent is 102.
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME * 80 / 100);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "sound keys leave the music alone";
  EXPECT_FALSE(gameSees(SDL_SCANCODE_PAGEDOWN, KMOD_RALT));
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME * 90 / 100);
  // More presses than needed, to reach the bounds: the music gets from 90 to 0 in nine and the
  // sounds from 80 to 100 in two. The rest must change nothing.
  for (int i = 0; i < 15; ++i) pressKey(SDL_SCANCODE_PAGEDOWN, KMOD_LALT);
  for (int i = 0; i < 15; ++i) pressKey(SDL_SCANCODE_UP, KMOD_LALT);
  EXPECT_FALSE(backend_->peekMessage());
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  // Without Alt they are the players' keys.
  EXPECT_TRUE(gameSees(SDL_SCANCODE_DOWN, KMOD_NONE));
  EXPECT_TRUE(gameSees(SDL_SCANCODE_PAGEUP, KMOD_NONE));
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  stop();
  const WindowSettings kept = readWindowSettings(settingsPath());
  EXPECT_EQ(kept.musicVolume, 0);
  EXPECT_EQ(kept.soundVolume, 100);
}

TEST_F(SdlWindowTest, F12WritesTheWindowAndTheFrameWithoutOverwriting) {
  start();
  ASSERT_EQ(backend_->setDisplayMode(320, 200, 16), kOk);
  SDL_SetWindowSize(gameWindow(), 700, 500);
  EXPECT_FALSE(backend_->peekMessage());
  Surface* front = Surface::create(320, 200, DDSCAPS_PRIMARYSURFACE);
  ASSERT_NE(front, nullptr);
  // Every pixel gets its own value, as y stays below 200 and the largest, 319 * 200 + 199 = 63999,
  // fits 16 bits. A shifted or swapped pixel therefore shows.
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) front->row(y)[x] = uint16_t(x * 200 + y);
  backend_->present(*front);
  // The first screenshot is taken through readKeyboard, the second through peekMessage.
  EXPECT_FALSE(gameSees(SDL_SCANCODE_F12, KMOD_NONE));
  pressKey(SDL_SCANCODE_F12, KMOD_NONE);
  EXPECT_FALSE(backend_->peekMessage());

  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder_ / "screenshots"))
    shots.push_back(entry.path());
  std::sort(shots.begin(), shots.end());
  ASSERT_EQ(shots.size(), 4u) << "two screenshots of two files, none overwritten";
  for (const fs::path& shot : shots) {
    EXPECT_EQ(shot.filename().string().rfind("vantorel-", 0), 0u) << shot;
    const Picture picture = readPng(shot);
    const bool native = shot.filename().string().find("-native") != std::string::npos;
    SCOPED_TRACE(shot.filename().string());
    if (native) {
      ASSERT_EQ(picture.width, 320);
      ASSERT_EQ(picture.height, 200);
      // Counts the differences, so a bad picture gives one failure and not up to 64000.
      int wrong = 0;
      for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
          wrong += picture.pixels[size_t(y) * 320 + size_t(x)] != rgb(front->row(y)[x]);
      EXPECT_EQ(wrong, 0);
    } else {
      // In a 700x500 window the 4:3 picture is 666 wide, which leaves (700 - 666) / 2 = 17 columns
      // on each side. It covers columns 17 to 682.
      ASSERT_EQ(picture.width, 700);
      ASSERT_EQ(picture.height, 500);
      // Black borders beside the 4:3 picture, the frame's first pixel in its corner.
      EXPECT_EQ(picture.pixels[250 * 700], 0u);
      EXPECT_EQ(picture.pixels[250 * 700 + 699], 0u);
      EXPECT_EQ(picture.pixels[size_t(0) * 700 + 17], 0u) << "frame pixel (0, 0) is black";
      // Column 680 of the last row falls in frame column 318, row 199, whose value is 318 * 200 +
      // 199 = 63799.
      EXPECT_NE(picture.pixels[size_t(499) * 700 + 680], 0u);
    }
  }
  front->Release();
}

TEST_F(SdlWindowTest, WithoutAScreenshotFolderF12WritesNothing) {
  // Made without the callbacks that start() passes, so this backend has no path for settings or
  // screenshots.
  backend_ = makeSdlBackend();
  ASSERT_TRUE(backend_->registerWindowClass("VTL"));
  ASSERT_EQ(backend_->createWindow("VTL", "Vantorel"), 1u);
  ASSERT_EQ(backend_->setDisplayMode(320, 200, 16), kOk);
  pressKey(SDL_SCANCODE_F12, KMOD_NONE);
  EXPECT_FALSE(backend_->peekMessage());
  // SetUp made this folder, so it exists and must still be empty.
  EXPECT_TRUE(fs::is_empty(folder_ / "screenshots"));
  EXPECT_FALSE(fs::exists(settingsPath()));
}

}  // namespace
}  // namespace platform
