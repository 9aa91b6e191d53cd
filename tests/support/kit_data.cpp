// Linking the build's kit data into a test folder.
#include "support/kit_data.h"

#include <filesystem>

#include "audio/sound.h"
#include "content/roster.h"
#include "input/key_files.h"
#include "input/keyboard.h"

namespace fs = std::filesystem;

namespace testenv {

std::string kitDataDir() {
#ifdef VANTOREL_KIT_DATA
  // The roster file stands for the whole data set: a folder that was named at build time but holds
  // no clist.cfg counts as no kit data.
  if (fs::exists(fs::path(VANTOREL_KIT_DATA) / "clist.cfg")) return VANTOREL_KIT_DATA;
#endif
  return {};
}

bool linkKitData() {
  std::string dir = kitDataDir();
  if (dir.empty()) return false;
  for (const auto& e : fs::directory_iterator(dir)) {
    fs::path target = fs::current_path() / e.path().filename();
    // Making a link fails where the name is already taken. For a link left from before, this
    // removes the link itself and not what it points to.
    fs::remove_all(target);
    if (e.is_directory())
      fs::create_directory_symlink(e.path(), target);
    else
      fs::create_symlink(e.path(), target);
  }
  return true;
}

void copyKitEntry(const std::string& name) {
  fs::path link = fs::current_path() / name;
  fs::path source = fs::path(kitDataDir()) / name;
  // While the link stands, source and target are the same entry and the copy would fail.
  fs::remove(link);
  fs::copy(source, link, fs::copy_options::recursive);
}

}  // namespace testenv

void KitGameTest::SetUp() {
  GameTest::SetUp();
  // The skip returns from this SetUp only, so a derived fixture has to test IsSkipped() before it
  // goes on.
  if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
  openDisplay();
  ASSERT_TRUE(DIInit());
  sound = {};
  ASSERT_TRUE(DSInit());
  ASSERT_EQ(ReadRoster(), 1);
  WriteDefaultKeys();
}
