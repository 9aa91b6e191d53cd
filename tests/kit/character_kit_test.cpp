// The kit's help for making characters: the template character and its commentaries, and a grid
// slot's select-screen files made from a character.
#include "character_kit.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "checker.h"
#include "cselect.h"
#include "content/roster.h"
#include "frontend/character_select.h"
#include "graphics/display.h"
#include "platform/gdi.h"
#include "report.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> fileLines(const std::string& path) {
  std::istringstream in(testenv::readAll(path));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The kit's roster with the template in the hidden character's place.
void putOnRoster(const std::string& idPath) {
  fs::remove("clist.cfg");
  std::vector<std::string> lines = fileLines(testenv::kitDataDir() + "/clist.cfg");
  lines.back() = idPath;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  testenv::writeFile("clist.cfg", text);
}

std::vector<std::string> problems() {
  check::Report report;
  std::string error;
  EXPECT_TRUE(check::CheckGameData(".", report, error)) << error;
  std::vector<std::string> out;
  for (const check::Problem& p : report.problems()) out.push_back(check::formatProblem(p));
  return out;
}

}  // namespace

// The kit's data with its own characters and select files to change.
class CharacterKitTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
    testenv::copyKitEntry("chars");
    testenv::copyKitEntry("cselect");
  }
};

// The same with the game's devices open, for character select.
class SelectAssetsTest : public KitGameTest {
 protected:
  void SetUp() override {
    KitGameTest::SetUp();
    if (IsSkipped()) return;
    testenv::copyKitEntry("chars");
    testenv::copyKitEntry("cselect");
  }
};

// The template is a character the checker passes as it is, on the roster, and every line of each
// of its files is explained in the text beside it.
TEST_F(CharacterKitTest, TheTemplatePassesTheCheckerAndExplainsEveryLine) {
  std::string error;
  ASSERT_TRUE(kit::makeTemplate("chars/nova", error)) << error;
  putOnRoster("chars\\nova\\nova.id");
  EXPECT_EQ(problems(), std::vector<std::string>{});
  EXPECT_NE(testenv::readAll("chars/nova/nova.id").find("!name Nova"), std::string::npos);
  for (const char* kind : {"id", "dat", "ani", "atk", "vtl", "sfx", "names"}) {
    SCOPED_TRACE(kind);
    const std::string file = std::string("chars/nova/nova.") + kind;
    const std::vector<std::string> lines = fileLines(file);
    const std::string notes = testenv::readAll(file + ".txt");
    ASSERT_FALSE(lines.empty());
    for (size_t n = 0; n < lines.size(); ++n) {
      const std::string entry = "line " + std::to_string(n + 1) + ": " + lines[n] + "\n    ";
      const size_t at = notes.find(entry);
      ASSERT_NE(at, std::string::npos) << entry;
      // A note of its own, not an empty line.
      EXPECT_GT(notes.find('\n', at + entry.size()), at + entry.size() + 3) << entry;
    }
  }
  // The notes read the frames as the game does: the punch's hitting frame and a plain one.
  const std::string ani = testenv::readAll("chars/nova/nova.ani.txt");
  EXPECT_NE(ani.find("animation 15 (punch)"), std::string::npos);
  EXPECT_NE(ani.find("Damage 12."), std::string::npos);
  EXPECT_NE(ani.find("event M, a plain frame"), std::string::npos);

  EXPECT_FALSE(kit::makeTemplate("chars/nova2", error));
  EXPECT_FALSE(error.empty());
}

// A slot's select files made from a character: its name, its first picture in the slot's box
// only, its name call; each read by the game's own readers, and the checker passes the folder.
TEST_F(SelectAssetsTest, SelectAssetsWriteTheSlotsNamePictureBoxAndVoice) {
  std::string error;
  ASSERT_TRUE(kit::makeTemplate("chars/nova", error)) << error;
  putOnRoster("chars\\nova\\nova.id");
  std::unique_ptr<platform::Bitmap> before = platform::loadBitmapFile("cselect\\boxes.bmp");
  ASSERT_TRUE(before);
  // Slot 7 is Brakka's in the kit: the template's files take his place.
  ASSERT_TRUE(kit::makeSelectAssets(7, "chars/nova", error)) << error;

  std::unique_ptr<platform::Bitmap> name = platform::loadBitmapFile("cselect\\bname.bmp");
  ASSERT_TRUE(name);
  const kit::Image wanted = kit::selectNamePicture("Nova");
  ASSERT_EQ(name->width, wanted.width);
  ASSERT_EQ(name->height, wanted.height);
  EXPECT_NE(testenv::readAll("cselect/bname.bmp"), testenv::readAll(testenv::kitDataDir() + "/cselect/bname.bmp"));

  std::unique_ptr<platform::Bitmap> after = platform::loadBitmapFile("cselect\\boxes.bmp");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->width, before->width);
  // Slot 7 is the second row's last box: the panel's bottom right quarter of the width.
  int32_t changedIn = 0, changedOut = 0;
  for (int32_t y = 0; y < after->height; ++y)
    for (int32_t x = 0; x < after->width; ++x) {
      if (after->at(x, y) == before->at(x, y)) continue;
      (x >= 360 && y >= 119 ? changedIn : changedOut) += 1;
    }
  EXPECT_GT(changedIn, 1000);
  EXPECT_EQ(changedOut, 0);

  // Character select with player one on slot 7 shows the new name picture in its corner and
  // the new box under its marker.
  ASSERT_EQ(ReadRoster(), 1);
  backend.postQuit(0, backend.tickCount() + 3000);
  CharacterSelectFrom(1, 1, 7, -1);
  const platform::Frame& shown = backend.lastFrame();
  ASSERT_EQ(shown.width, 800);
  int32_t letters = 0, wrong = 0;
  for (int32_t y = 0; y < name->height; ++y)
    for (int32_t x = 0; x < name->width; ++x) {
      const uint32_t p = name->at(x, y);
      if (p == 0xFFFFFF) continue;  // the transparent white
      ++letters;
      wrong += shown.at(x, y) != platform::rgbTo565(p);
    }
  EXPECT_GT(letters, 100);
  EXPECT_EQ(wrong, 0);
  // Box 7's middle, inside the marker's frame: the panel sits at (162, 320), the box at
  // (364, 125) in it.
  int32_t boxWrong = 0;
  for (int32_t y = 20; y < 90; ++y)
    for (int32_t x = 20; x < 90; ++x)
      boxWrong += shown.at(162 + 364 + x, 320 + 125 + y) != platform::rgbTo565(after->at(364 + x, 125 + y));
  EXPECT_EQ(boxWrong, 0);

  WaveData wave;
  EXPECT_EQ(readWaveFile("cselect\\bselect.wav", wave), nullptr);
  EXPECT_GT(wave.pcm.size(), 4000u);
  // The checker opens a display of its own.
  DDShutdown();
  EXPECT_EQ(problems(), std::vector<std::string>{});

  // Nothing is written for a slot off the grid or a folder without a character.
  const std::string box = testenv::readAll("cselect/boxes.bmp");
  EXPECT_FALSE(kit::makeSelectAssets(8, "chars/nova", error));
  EXPECT_FALSE(kit::makeSelectAssets(3, "chars/nobody", error));
  EXPECT_NE(error.find("chars/nobody"), std::string::npos);
  EXPECT_EQ(testenv::readAll("cselect/boxes.bmp"), box);
}
