// Golden frames: a seeded computer battle over the kit's data, pictured at a few moments and
// compared pixel for pixel with the pictures kept in tests/golden. After a deliberate change to
// the look of a battle, run this test with VANTOREL_UPDATE_GOLDEN=1 to write new ones, and look
// at them before committing.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

using testenv::readAll;

const fs::path kGoldenDir = fs::path(VANTOREL_SOURCE_DIR) / "tests" / "golden";

}  // namespace

class GoldenFrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
  }
  // Runs the simulator, then compares each listed frame it wrote with the kept picture named
  // prefix + its file name (or keeps it, with VANTOREL_UPDATE_GOLDEN set).
  void runAndCompare(const std::vector<std::string>& args, const std::string& prefix,
                     std::initializer_list<int> frames) {
    sim::Options o;
    std::string error;
    ASSERT_TRUE(sim::ParseArguments(args, o, error)) << error;
    sim::Outcome outcome;
    ASSERT_TRUE(sim::Run(o, outcome, error)) << error;
    platform::installBackend(&backend);
    const bool update = std::getenv("VANTOREL_UPDATE_GOLDEN") != nullptr;
    for (int n : frames) {
      char name[32];
      std::snprintf(name, sizeof name, "frame%06d.bmp", n);
      const fs::path made = fs::path("frames") / name;
      const fs::path golden = kGoldenDir / (prefix + name);
      ASSERT_TRUE(fs::exists(made)) << made;
      if (update) {
        fs::create_directories(kGoldenDir);
        fs::copy_file(made, golden, fs::copy_options::overwrite_existing);
        continue;
      }
      ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run with VANTOREL_UPDATE_GOLDEN=1";
      if (readAll(made) != readAll(golden)) {
        const fs::path kept = fs::temp_directory_path() / ("vantorel-golden-" + prefix + name);
        fs::copy_file(made, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "frame " << n << " differs from " << golden << "; this run's is " << kept;
      }
    }
  }
};

// A seeded computer battle: GET READY, the fight with its gauges, shots and sparks, and the
// winner's line.
TEST_F(GoldenFrameTest, SeededBattleLooksAsKept) {
  runAndCompare({"--seed", "3", "--frames", "frames", "--every", "100", "--battle", "2", "5", "0"},
                "battle_2_5_seed3_", {100, 200, 1500, 2900});
}

// Training with its tools turned on one after another by their keys: boxes, inputs, frame data,
// damage and the lines over a landed special; the move list; a recording being made.
TEST_F(GoldenFrameTest, TrainingToolsLookAsKept) {
  std::ofstream("tools.txt") << "@40 F1 down\n@42 F1 up\n@44 F2 down\n@46 F2 up\n"
                                "@48 F3 down\n@50 F3 up\n@52 F4 down\n@54 F4 up\n"
                                "@60 D down\n@110 D up\n@120 1 down\n@123 1 up\n"
                                "@150 X down\n@156 D down\n@158 X up\n@160 1 down\n@162 D up\n"
                                "@164 1 up\n@220 F5 down\n@222 F5 up\n@250 F5 down\n"
                                "@252 F5 up\n@262 F6 down\n@264 F6 up\n@270 S down\n"
                                "@285 S up\n@288 1 down\n@290 1 up\n";
  runAndCompare({"--keys", "tools.txt", "--max-frames", "300", "--frames", "frames", "--every",
                 "10", "--training", "0", "1"},
                "training_tools_0_1_", {200, 240, 300});
}
