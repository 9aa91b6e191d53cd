// Tests of the window's settings file: written and read back, and read leniently.
#include "platform/window_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, named from gtest's random seed and the test's name, so
// that no test reads another's settings. path_ names a file that does not exist until a test
// writes it, which the missing-file check relies on.
class WindowSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("vantorel-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name can repeat between runs, and a run that died before TearDown leaves its folder
    // behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "settings.cfg").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before a test reads it. Binary mode keeps "\r\n" as given.
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  fs::path folder_;
  std::string path_;
};

TEST_F(WindowSettingsFileTest, EverySettingComesBackAsWritten) {
  WindowSettings s;
  s.width = 1000;
  s.height = 700;
  s.placed = true;
  // Negative on purpose: the sign has to survive the round trip.
  s.x = -40;
  s.y = 25;
  s.fullScreen = true;
  s.scaling = Scaling::Sharp;
  s.musicVolume = 30;
  s.soundVolume = 0;
  s.lobby = "[2001:db8::7]:7734";
  ASSERT_TRUE(writeWindowSettings(path_, s));
  EXPECT_EQ(readWindowSettings(path_), s);
  EXPECT_FALSE(fs::exists(path_ + ".new")) << "the temporary is renamed over the file";

  // Defaults written come back as defaults: no size or place was known.
  ASSERT_TRUE(writeWindowSettings(path_, WindowSettings{}));
  EXPECT_EQ(readWindowSettings(path_), WindowSettings{});
}

// The online screen's lobby, kept in the same file: one word of an address's characters.
TEST_F(WindowSettingsFileTest, TheLobbyLineIsOneCheckedWordOrNothing) {
  // A bad line gives an empty lobby, not its usable start: "two words" does not become "two". The
  // carriage return of a "\r\n" ending is not part of the word.
  const std::pair<const char*, const char*> lines[] = {
      {"lobby lobby.example.org\n", "lobby.example.org"},
      {"lobby 127.0.0.1:7734\r\n", "127.0.0.1:7734"},
      {"lobby [::1]:7734\n", "[::1]:7734"},
      {"lobby\n", ""},
      {"lobby two words\n", ""},
      {"lobby host/../x\n", ""},
      {"lobby host;rm\n", ""},
  };
  for (const auto& [line, lobby] : lines) EXPECT_EQ(parseWindowSettings(line).lobby, lobby) << line;
  // The limit is inclusive, and one character more drops the whole value instead of cutting it
  // short.
  EXPECT_EQ(parseWindowSettings("lobby " + std::string(kMaxLobbySetting + 1, 'a')).lobby, "");
  EXPECT_EQ(parseWindowSettings("lobby " + std::string(kMaxLobbySetting, 'a')).lobby.size(),
            kMaxLobbySetting);
  // A file without the line writes none.
  EXPECT_EQ(formatWindowSettings({}).find("lobby"), std::string::npos);
}

TEST_F(WindowSettingsFileTest, JunkLinesAndBadValuesArePassedOver) {
  // Bad lines stand on both sides of good ones: 800 by 600 must outlast the three faulty sizes
  // after it, and "full_screen 2" must not stop the 1 that follows.
  write(
      "# a comment\n"
      "window_size 800 600\r\n"
      "window_size 0 600\n"          // a side of 0
      "window_size 900\n"            // one number
      "window_size 99999999999 5\n"  // past int
      "window_position 10 20 30\n"   // three numbers
      "window_position 5 x\n"
      "full_screen 2\n"
      "full_screen 1\n"
      "scaling blurry\n"
      "music_volume 101\n"
      "music_volume -5\n"
      "music_volume 40\n"
      "sound_volume 7.5\n"
      "colour_depth 32\n"
      "\n   \n\t\n"
      "\xff\xfe garbage \x01\n"
      "sound_volume 60");  // no line end
  // Position and scaling had no valid line, so they stay at their defaults here.
  WindowSettings expected;
  expected.width = 800;
  expected.height = 600;
  expected.fullScreen = true;
  expected.musicVolume = 40;
  expected.soundVolume = 60;
  EXPECT_EQ(readWindowSettings(path_), expected);
}

TEST_F(WindowSettingsFileTest, MissingHugeOrUnwritableFilesGiveDefaults) {
  EXPECT_EQ(readWindowSettings(path_), WindowSettings{}) << "missing";
  EXPECT_EQ(readWindowSettings(""), WindowSettings{});
  // The first line is valid by itself, so getting defaults shows that the 70016-byte file is
  // refused whole, not read up to a limit.
  write("music_volume 10\n" + std::string(70000, '#'));
  EXPECT_EQ(readWindowSettings(path_), WindowSettings{}) << "too big to be ours";
  EXPECT_FALSE(writeWindowSettings((folder_ / "no-such-folder" / "settings.cfg").string(), {}));
  EXPECT_FALSE(writeWindowSettings("", {}));
}

}  // namespace
}  // namespace platform
