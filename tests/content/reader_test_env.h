// The fixture of the content reader tests: the keyboard open for the Escape polls, Escape
// scripted by keyboard read, the image cache emptied after each test.
#pragma once

#include <string>

#include "content/image_cache.h"
#include "input/keyboard.h"
#include "support/test_env.h"

class ReaderTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    input = {};
    ASSERT_TRUE(DIInit());
  }
  void TearDown() override {
    ClearImageCache();
    GameTest::TearDown();
  }

  // Starts a new stretch of virtual time in which Escape is held from the given keyboard read
  // on (1: the first read from now; 0: never). Every read moves the clock on by 1 ms.
  void escapeFromRead(int read) {
    base_ += kStretch;
    backend.setClock(base_);
    if (read > 0) backend.holdKey(DIK_ESCAPE, base_ + uint32_t(read), base_ + kStretch / 2);
    readsAtStart_ = backend.keyboardReads();
  }
  // Keyboard reads since the last escapeFromRead.
  int readsSince() const { return backend.keyboardReads() - readsAtStart_; }

 private:
  static constexpr uint32_t kStretch = 1000000;
  uint32_t base_ = 0;
  int readsAtStart_ = 0;
};

// One line of a damaged file and what reading it must log.
struct DamagedFile {
  std::string text;
  std::string line;  // empty: nothing logged
};
