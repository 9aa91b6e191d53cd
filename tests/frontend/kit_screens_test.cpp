// The front-end screens on the default game data the kit makes: each runs through without a
// log line, its pictures fit the layout, and its voices and music play.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/roster.h"
#include "frontend/character_select.h"
#include "frontend/options_menu.h"
#include "frontend/title_menu.h"
#include "frontend_fixture.h"
#include "graphics/font.h"
#include "input/key_files.h"
#include "kit.h"
#include "platform/gdi.h"
#include "shell/program.h"

namespace fs = std::filesystem;
using namespace frontend_test;
using testenv::logLines;

namespace {

fs::path kitFolder() {
  return fs::temp_directory_path() / "vantorel-tests" /
         ("frontend-kit-" + std::to_string(::getpid()));
}

}  // namespace

class KitScreensTest : public FrontendTest {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(kitFolder());
    std::string error;
    made = kit::makeGameData(kitFolder().string(), error);
    EXPECT_TRUE(made) << error;
  }
  static void TearDownTestSuite() { fs::remove_all(kitFolder()); }
  void SetUp() override {
    ASSERT_TRUE(made);
    FrontendTest::SetUp();
    fs::current_path(kitFolder());
    fs::remove("VTLerrorlog.txt");
    roster = {};
    ASSERT_EQ(ReadRoster(), 1);
    WriteDefaultKeys();
    sound = {};
    ASSERT_TRUE(DSInit());
    music = {};
    ASSERT_TRUE(DMInit());
  }
  void TearDown() override {
    fs::remove("VTLerrorlog.txt");
    FrontendTest::TearDown();
  }
  static bool made;
};
bool KitScreensTest::made = false;

TEST_F(KitScreensTest, TheTitleAndItsMenu) {
  hold(kKeyA, 300, 320);
  hold(DIK_DOWN, 600, 620);
  platform::Frame title;
  screen.onFrame = [&](const platform::Frame& f) {
    if (screen.tickCount() < t0 + 300) title = f;
  };
  hold(DIK_RETURN, 900, 920);
  ASSERT_TRUE(TitleMenu());
  EXPECT_EQ(menuChoice, kChoiceExhibition);
  EXPECT_TRUE(logLines().empty());
  dumpFrame(title, "title");
  dumpFrame(frame(), "title-menu");
  // The highlight lies on the Exhibition line, the fourth from the bottom.
  Font font = {};
  ASSERT_TRUE(Get_Font(font, kMenuFontPath));
  int32_t h = font.max_height;
  int32_t w = Text_Width("Exhibition", font);
  Free_Font(font);
  int white = 0;
  for (int32_t x = 400 - w / 2; x < 400 + w / 2; ++x)
    white += frame().at(x, 600 - 4 * h) == pixel(kWhite);
  EXPECT_GT(white, w / 4);
  EXPECT_NE(frame().at(400 - w / 2 - 1, 600 - 4 * h), pixel(kWhite));
}

TEST_F(KitScreensTest, CharacterSelectWithBothPlayersAndTheirVoices) {
  pressInTurn({kKeyD, kKeyX}, 1200, 100);
  pressInTurn({0xCD, 0xCD, 0xCD}, 1250, 100);
  platform::Frame picking;
  screen.onFrame = [&](const platform::Frame& f) {
    if (screen.tickCount() < t0 + 1700) picking = f;
  };
  hold(DIK_RETURN, 1700, 1720);
  EXPECT_EQ(CharacterSelect(3, 0), 3);
  EXPECT_EQ(character1, 5);
  EXPECT_EQ(character2, 3);
  EXPECT_TRUE(logLines().empty());
  dumpFrame(picking, "cselect-picking");
  dumpFrame(frame(), "cselect-versus");
  // Both voices were heard: the presentation lasted past the box panel's 28 frames.
  EXPECT_GT(screen.framesPresented(), 64 + 28 + 1);
  EXPECT_EQ(screen.soundsLoaded(), 0);
  std::vector<std::string> journal = screen.journal();
  auto loaded = std::find_if(journal.begin(), journal.end(), [](const std::string& c) {
    return c.find("cselect.mid") != std::string::npos;
  });
  ASSERT_NE(loaded, journal.end());
  EXPECT_EQ(journal.back(), "music release 1");
  EXPECT_NE(std::find(loaded, journal.end(), "music stop"), journal.end());
  for (const RosterEntry& e : roster.entries) EXPECT_EQ(e.portrait.surface, nullptr);
}

namespace {

// The bounds of the pixels of a picture that are not its transparent colour (left, top, right,
// bottom, inclusive; right < left when there are none).
std::array<int32_t, 4> shownBounds(const platform::Bitmap& b, uint32_t key) {
  std::array<int32_t, 4> r = {b.width, b.height, -1, -1};
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x) {
      if (b.at(x, y) == key) continue;
      r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x), std::max(r[3], y)};
    }
  return r;
}

}  // namespace

// On character select each figure stands inside its side's panel (drawn centred on the screen's
// middle row at the screen's side) and the names, drawn at the top corners, keep off the edges.
TEST_F(KitScreensTest, FiguresStandInTheirPanelsAndNamesKeepOffTheEdges) {
  constexpr uint32_t kPortraitKey = 0x0000FF, kNameKey = 0xFFFFFF;  // red, white
  constexpr int32_t kPanelTop = 19, kPanelBottom = 318, kPanelRight = 268, kFrame = 3;
  constexpr int32_t kMargin = 6;
  for (int32_t c = 0; c < 8; ++c) {
    const RosterEntry& e = roster.entries[c];
    SCOPED_TRACE(e.name);
    std::unique_ptr<platform::Bitmap> port = platform::loadBitmapFile(e.portPath);
    ASSERT_TRUE(port);
    const auto [left, top, right, bottom] = shownBounds(*port, kPortraitKey);
    ASSERT_LE(left, right);
    const int32_t y0 = 300 - port->height / 2;  // the left side's placing
    EXPECT_GE(left, kFrame);
    EXPECT_LE(right, kPanelRight - kFrame);
    EXPECT_GE(y0 + top, kPanelTop + kFrame);
    EXPECT_LE(y0 + bottom, kPanelBottom - kFrame);
  }
  for (const char* letter : {"k", "v", "t", "g", "r", "f", "c", "b"}) {
    SCOPED_TRACE(letter);
    std::unique_ptr<platform::Bitmap> name =
        platform::loadBitmapFile((std::string("cselect\\") + letter + "name.bmp").c_str());
    ASSERT_TRUE(name);
    const auto [left, top, right, bottom] = shownBounds(*name, kNameKey);
    ASSERT_LE(left, right);
    EXPECT_GE(left, kMargin);  // side 1: at the top left corner
    EXPECT_GE(top, kMargin);
    EXPECT_GE(name->width - 1 - right, kMargin);  // side 2: at the top right corner
  }
}

TEST_F(KitScreensTest, TheOptionsMenu) {
  ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
  hold(DIK_DOWN, 200, 220);
  hold(DIK_ESCAPE, 400, 420);
  ASSERT_TRUE(OptionsMenu());
  EXPECT_TRUE(logLines().empty());
  dumpFrame(frame(), "options");
}
