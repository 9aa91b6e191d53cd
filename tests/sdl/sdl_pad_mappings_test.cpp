// The player's gamecontrollerdb.txt files: read from the data folder, then the user's, into
// SDL's game controller mappings.
#include "platform/sdl/sdl_pad_mappings.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Pads of our own making, as SDL names a pad by its identifier.
constexpr const char* kPadA = "0300000011110000222200003333000";
constexpr const char* kPadB = "0300000044440000555500006666000";

// The pad constants have 31 hex digits, and the digit added here completes the 32 of an SDL GUID.
// It must therefore be from 0 to 9; different digits make different pads.
std::string mapping(const char* guid, int digit, const char* name) {
  return std::string(guid) + std::to_string(digit) + "," + name +
         ",a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,leftx:a0,lefty:a1,platform:Linux,";
}

class PadMappingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that go on at the same time out of each other's folders.
    root = fs::temp_directory_path() / "vantorel-tests" /
           ("pad-mappings-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::create_directories(root / "user");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    fs::remove_all(root);
  }
  void write(const char* folder, const std::string& text) {
    std::ofstream(root / folder / kPadMappingFile, std::ios::binary) << text;
  }
  // Returns the text between the first two commas of SDL's mapping, or an empty string when SDL
  // has none for the pad. With "User Pad" the commas are at 32 and 41, so 8 characters are taken
  // from 33.
  std::string nameOf(const char* guid, int digit) {
    char* m = SDL_GameControllerMappingForGUID(
        SDL_JoystickGetGUIDFromString((std::string(guid) + std::to_string(digit)).c_str()));
    if (m == nullptr) return "";
    std::string s(m);
    // SDL allocates the mapping text for the caller, so it is freed once copied.
    SDL_free(m);
    const size_t a = s.find(','), b = s.find(',', a + 1);
    return s.substr(a + 1, b - a - 1);
  }
  std::string folder(const char* name) { return (root / name).string(); }
  fs::path root;
};

TEST_F(PadMappingsTest, NoFilesAddNothing) {
  EXPECT_EQ(AddPadMappingFiles(folder("data"), folder("user")), 0);
  EXPECT_EQ(AddPadMappingFiles("", ""), 0);
}

TEST_F(PadMappingsTest, BothFilesAreReadAndTheUsersWinsForTheSamePad) {
  // The bad line stands between two good ones, so finding the second pad proves that reading goes
  // on after it.
  write("data", "# a comment\n" + mapping(kPadA, 1, "Data Pad") + "\nnot a mapping at all\n" +
                    mapping(kPadB, 1, "Only In Data") + "\n\x01\xff junk,,,\n");
  write("user", mapping(kPadA, 1, "User Pad") + "\n" + mapping(kPadB, 2, "Only In User") + "\n");
  // Two new pads from the data folder, one from the user's; the other replaces the data's.
  EXPECT_EQ(AddPadMappingFiles(folder("data"), folder("user")), 3);
  EXPECT_EQ(nameOf(kPadA, 1), "User Pad");
  EXPECT_EQ(nameOf(kPadB, 1), "Only In Data");
  EXPECT_EQ(nameOf(kPadB, 2), "Only In User");
}

TEST_F(PadMappingsTest, AFileThatIsNotAMappingFileAddsNothing) {
  std::string junk;
  // 37 is odd, so every run of 256 steps gives each byte value once, zeros and line breaks
  // included.
  for (int i = 0; i < 4096; ++i) junk += char((i * 37) & 0xFF);
  write("data", junk);
  write("user", "");
  EXPECT_EQ(AddPadMappingFiles(folder("data"), folder("user")), 0);
}

}  // namespace
}  // namespace platform
