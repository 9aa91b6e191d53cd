// The kit's data made by the build, linked into a test's working folder.
#pragma once

#include <string>

#include "support/test_env.h"

namespace testenv {

// The folder the build made the kit's data in; empty when this build has no kit.
std::string kitDataDir();
// Links every top-level file and folder of the kit's data into the working folder, so the game
// reads the kit's content while its own writes (log, key files) stay in the test's folder.
// False when the build made no kit data.
bool linkKitData();
// Replaces a linked top-level entry by a real copy, so a test can change files below it.
void copyKitEntry(const std::string& name);

}  // namespace testenv

// A test on the kit's data with the game's devices open as the program opens them: display,
// keyboard, sound, the roster and the default key files. Skipped when the build made no kit data.
class KitGameTest : public GameTest {
 protected:
  void SetUp() override;
};
