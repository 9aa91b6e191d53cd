// Golden frames: a seeded computer battle over the kit's data, pictured at a few moments and
// compared pixel for pixel with the pictures kept in tests/golden. After a deliberate change to
// the look of a battle, run this test with VANTOREL_UPDATE_GOLDEN=1 to write new ones, and look
// at them before committing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const fs::path kGoldenDir = fs::path(VANTOREL_SOURCE_DIR) / "tests" / "golden";

// GET READY, the fight with its gauges, shots and sparks, and the winner's line.
constexpr int kGoldenFrames[] = {100, 200, 1500, 2900};

}  // namespace

class GoldenFrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
  }
};

TEST_F(GoldenFrameTest, SeededBattleLooksAsKept) {
  sim::Options o;
  std::string error;
  ASSERT_TRUE(sim::ParseArguments({"--seed", "3", "--frames", "frames", "--every", "100",
                                   "--battle", "2", "5", "0"},
                                  o, error));
  sim::Outcome outcome;
  ASSERT_TRUE(sim::Run(o, outcome, error)) << error;
  platform::installBackend(&backend);
  const bool update = std::getenv("VANTOREL_UPDATE_GOLDEN") != nullptr;
  for (int n : kGoldenFrames) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.bmp", n);
    const fs::path made = fs::path("frames") / name;
    const fs::path golden = kGoldenDir / ("battle_2_5_seed3_" + std::string(name));
    ASSERT_TRUE(fs::exists(made)) << made;
    if (update) {
      fs::create_directories(kGoldenDir);
      fs::copy_file(made, golden, fs::copy_options::overwrite_existing);
      continue;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run with VANTOREL_UPDATE_GOLDEN=1";
    if (readAll(made) != readAll(golden)) {
      const fs::path kept = fs::temp_directory_path() / ("vantorel-golden-" + std::string(name));
      fs::copy_file(made, kept, fs::copy_options::overwrite_existing);
      ADD_FAILURE() << "frame " << n << " differs from " << golden << "; this run's is " << kept;
    }
  }
}
