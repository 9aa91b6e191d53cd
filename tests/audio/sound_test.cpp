// The wave loader against the shared corpus and hand-built files, and the player on the
// headless backend's virtual clock.
#include "audio/sound.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_buffer.h"
#include "shell/error_log.h"
#include "support/test_env.h"

namespace {

using platform::SoundBuffer;

// Buffers go back through Release, not delete. unique_ptr skips its deleter on null, so a refused
// load needs no special care.
struct ReleaseBuffer {
  void operator()(SoundBuffer* b) const { b->Release(); }
};
using BufferRef = std::unique_ptr<SoundBuffer, ReleaseBuffer>;

class SoundTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The sound state is global: clearing it keeps an earlier test's disabled flag or other
    // leftovers from reaching this one. If DSInit then fails, the fatal assertion keeps the test
    // body from running.
    sound = {};
    ASSERT_TRUE(DSInit());
  }
  // Loads a wave; an empty reference when refused.
  BufferRef load(const std::string& path) { return BufferRef(DSLoadWave(path.c_str())); }
  bool playing(SoundBuffer* b) {
    uint32_t status = 0;
    EXPECT_EQ(b->GetStatus(&status), kOk);
    // Compares the whole status word, so a buffer with another flag set besides playing would
    // count as not playing.
    return status == platform::DSBSTATUS_PLAYING;
  }
};

// A RIFF file built chunk by chunk; odd chunks get their pad byte.
struct Chunk {
  // Must be four characters: riffWave writes it as it is, without padding or checking.
  std::string id;
  std::vector<uint8_t> body;
};

// Low byte first, as RIFF wants: 22050, which is 0x5622, becomes 22 56. Bits above the sixteenth
// are dropped.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// Sizes are taken from the bytes gathered, so the file is well formed whatever the chunks hold.
// The RIFF size counts from "WAVE" on and leaves out the first 8 bytes; tests that need a wrong
// size or a cut file must alter the result or build it by hand.
std::vector<uint8_t> riffWave(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    put32(body, uint32_t(c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    // The pad byte counts in the RIFF size but not in the chunk's own: a 3-byte chunk states 3 and
    // takes 12 bytes with its header. Without it the next chunk would begin at an odd offset,
    // where a reader would look one byte too far.
    if (c.body.size() % 2) body.push_back(0);
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A 16-byte format chunk: 16-bit mono PCM at 22050 Hz unless told otherwise.
Chunk fmt16(uint16_t tag = 1, uint16_t blockAlign = 2, uint16_t channels = 1, uint16_t bits = 16) {
  Chunk c{"fmt ", {}};
  put16(c.body, tag);
  put16(c.body, channels);
  put32(c.body, 22050);
  // The byte rate follows blockAlign, but blockAlign isn't checked against channels and bits, so a
  // case can ask for a format that doesn't add up, such as zero bytes per sample.
  put32(c.body, 22050u * blockAlign);
  put16(c.body, blockAlign);
  put16(c.body, bits);
  return c;
}

// Milliseconds of sound in bytes of 16-bit mono at 22050 Hz.
Chunk data(uint32_t ms) {
  // 22050 samples of 2 bytes make 44100 bytes a second, so 100 ms is 4410 bytes. 50 ms is 2205, an
  // odd count that ends in half a sample and gets a pad byte in riffWave; 0 gives an empty chunk.
  return {"data", std::vector<uint8_t>(44100 * ms / 1000, 0x11)};
}

// The log lines of one refused load: heading, reason, then the path exactly as the caller gave it.
std::vector<std::string> loadFailure(const std::string& reason, const std::string& path) {
  return {"DSLoadWave Returned:", reason, path};
}

// An empty string when the folder is absent, which the callers turn into a skipped test.
std::string corpusFolder(const char* sub) {
  std::string dir = std::string(VANTOREL_SHARED_DIR) + "/corpus/wav/" + sub;
  return std::filesystem::is_directory(dir) ? dir : std::string();
}

// A high-water mark that never falls during the run, counted in kilobytes on Linux. Only its
// growth across a load says anything about that load.
size_t peakResidentKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return size_t(u.ru_maxrss);
}

TEST_F(SoundTest, CorpusPcmWavesLoadWithTheirLength) {
  std::string dir = corpusFolder("pcm");
  if (dir.empty()) GTEST_SKIP() << "wave corpus absent: " << VANTOREL_SHARED_DIR "/corpus/wav";
  // Lengths from the files' sample counts and rates.
  const std::map<std::string, uint32_t> lengthMs = {
      {"Front_Center.wav", 1428},         {"Noise.wav", 1407},
      {"speech-11k-u8-mono.wav", 855},    {"speech-22k-s16-mono.wav", 855},
      {"speech-44k-s16-stereo.wav", 855}, {"tone-22k-s16-mono.wav", 300},
  };
  // Checked against the table both ways: a file without an entry fails inside the loop, and an
  // entry without its file leaves this count short.
  int loaded = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    BufferRef b = load(e.path().string());
    ASSERT_NE(b, nullptr);
    auto expected = lengthMs.find(name);
    if (expected == lengthMs.end()) {
      ADD_FAILURE() << "no expected length for this corpus file";
      continue;
    }
    EXPECT_EQ(backend.soundLengthMs(b->handle()), expected->second);
    ++loaded;
  }
  EXPECT_EQ(loaded, int(lengthMs.size()));
  EXPECT_EQ(backend.soundsLoaded(), 0);  // every buffer given back
  EXPECT_TRUE(testenv::logLines().empty());
}

TEST_F(SoundTest, CorpusNonPcmWavesAreRefusedWithTheirPath) {
  std::string dir = corpusFolder("refused");
  if (dir.empty()) GTEST_SKIP() << "wave corpus absent: " << VANTOREL_SHARED_DIR "/corpus/wav";
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().filename().string());
    // The log is cleared before each load so that it holds this file's three lines alone.
    std::filesystem::remove(kErrorLogName);
    EXPECT_EQ(load(e.path().string()), nullptr);
    EXPECT_EQ(testenv::logLines(), loadFailure("Wave file is not PCM format.", e.path().string()));
    ++files;
  }
  // A fixed count, since an empty folder would otherwise pass without one check made.
  EXPECT_EQ(files, 4);
  EXPECT_EQ(backend.soundsLoaded(), 0);
}

TEST_F(SoundTest, CorpusDamagedWavesGiveTheirReason) {
  std::string dir = corpusFolder("damaged");
  if (dir.empty()) GTEST_SKIP() << "wave corpus absent: " << VANTOREL_SHARED_DIR "/corpus/wav";
  const std::map<std::string, std::string> reasons = {
      {"list-before-fmt.wav", "Wave file is not PCM format."},
      // Its 16-byte format chunk ends the file: a whole PCM format, and then nothing.
      {"no-data-chunk.wav", "No data chunk present in:"},
      {"truncated-data.wav", "Unable to read data chunk from:"},
      {"data-size-2gib.wav", "Unable to read data chunk from:"},
      {"not-riff.wav", "Could not descend into wave chunk of:"},
      {"not-wave.wav", "Could not descend into wave chunk of:"},
      {"empty.wav", "Could not descend into wave chunk of:"},
      {"header-only.wav", "Could not descend into fmt_ chunk of:"},
  };
  // Goes through the table, not the folder, so a file missing from the corpus fails here: its load
  // can't log the expected reason.
  for (const auto& [name, reason] : reasons) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    std::filesystem::remove(kErrorLogName);
    size_t peakBefore = peakResidentKb();
    EXPECT_EQ(load(path), nullptr);
    EXPECT_EQ(testenv::logLines(), loadFailure(reason, path));
    // A size the file cannot hold is never allocated (zero-filling 2 GiB would show here).
    EXPECT_LT(peakResidentKb() - peakBefore, 256u * 1024);
  }
  EXPECT_EQ(backend.soundsLoaded(), 0);
}

TEST_F(SoundTest, HandBuiltWaves) {
  Chunk list{"LIST", {'I', 'N', 'F', 'O'}};
  Chunk odd{"junk", {1, 2, 3}};
  // The size 28 is 4 bytes of "WAVE", 8 of chunk header and 16 of format, so the form ends exactly
  // with its format chunk.
  std::vector<uint8_t> shortFmt = {'R', 'I', 'F', 'F', 28, 0, 0, 0, 'W', 'A', 'V', 'E'};
  Chunk f = fmt16();
  shortFmt.insert(shortFmt.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0});
  shortFmt.insert(shortFmt.end(), f.body.begin(), f.body.end());
  // Takes 6 of the 16 format bytes away but leaves both stated sizes alone, so the chunk promises
  // more than the file holds.
  std::vector<uint8_t> cutFmt(shortFmt.begin(), shortFmt.end() - 6);
  std::vector<uint8_t> noDataInForm = riffWave({fmt16(), list});
  std::vector<uint8_t> trailing = riffWave({data(10)});
  // Skips the 12 bytes of "RIFF", size and "WAVE", so a bare data chunk lands behind the form. The
  // first RIFF size isn't raised, so the loader must stop at the form's end and not at the file's.
  noDataInForm.insert(noDataInForm.end(), trailing.begin() + 12, trailing.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // none: loads
    uint32_t lengthMs;
  };
  // The odd data chunk shows the rounding: 4411 bytes hold 2205 whole samples and one byte over,
  // and still count as 100 ms. Cases refused with "Could not create sound buffer:" have passed the
  // chunk reading and fail only on their format or size.
  const Case cases[] = {
      {"16-byte format chunk", riffWave({fmt16(), data(100)}), nullptr, 100},
      {"odd chunk before data is padded", riffWave({fmt16(), odd, data(50)}), nullptr, 50},
      {"odd data chunk", riffWave({fmt16(), {"data", std::vector<uint8_t>(4411, 0)}}), nullptr,
       100},
      {"LIST first is taken as the format", riffWave({list, fmt16(), data(100)}),
       "Wave file is not PCM format.", 0},
      {"non-PCM tag", riffWave({fmt16(2), data(100)}), "Wave file is not PCM format.", 0},
      {"format chunk at the end: 16 of 18 bytes", shortFmt, "No data chunk present in:", 0},
      {"format chunk cut at 10 bytes", cutFmt, "Could not read fmt_ chunk of:", 0},
      {"no data chunk", riffWave({fmt16(), list}), "No data chunk present in:", 0},
      {"data chunk outside the RIFF form", noDataInForm, "No data chunk present in:", 0},
      // What no sound buffer takes is refused here exactly as in the game's own backend.
      {"no bytes per sample", riffWave({fmt16(1, 0), data(100)}),
       "Could not create sound buffer:", 0},
      {"24-bit", riffWave({fmt16(1, 3, 1, 24), data(100)}), "Could not create sound buffer:", 0},
      {"four channels", riffWave({fmt16(1, 8, 4, 16), data(100)}),
       "Could not create sound buffer:", 0},
      {"empty data chunk", riffWave({fmt16(), data(0)}), "Could not create sound buffer:", 0},
      {"less than a sample", riffWave({fmt16(), {"data", {1}}}),
       "Could not create sound buffer:", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kErrorLogName);
    // Written anew for each case under one name. The load asks with a backslash and other letter
    // case, so the file must be found regardless of both, while the log keeps the path as asked.
    testenv::writeBinary("Sounds/Test.wav", c.bytes);
    // Named Windows-style, as content does.
    BufferRef b = load("sounds\\test.WAV");
    if (c.reason == nullptr) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(backend.soundLengthMs(b->handle()), c.lengthMs);
      EXPECT_TRUE(testenv::logLines().empty());
    } else {
      EXPECT_EQ(b, nullptr);
      EXPECT_EQ(testenv::logLines(), loadFailure(c.reason, "sounds\\test.WAV"));
    }
  }
}

TEST_F(SoundTest, MissingFileAndBackendFailureAreLogged) {
  EXPECT_EQ(load("nowhere.wav"), nullptr);
  EXPECT_EQ(testenv::logLines(), loadFailure("Couldn't open the WAV file:", "nowhere.wav"));

  std::filesystem::remove(kErrorLogName);
  testenv::writeBinary("a.wav", riffWave({fmt16(), data(100)}));
  backend.faults.createSound = 0x8007000E;
  EXPECT_EQ(load("a.wav"), nullptr);
  EXPECT_EQ(testenv::logLines(), loadFailure("Could not create sound buffer:", "a.wav"));

  // Every sound slot taken: one more is refused, and a released slot is taken again.
  std::filesystem::remove(kErrorLogName);
  // An injected fault stays until it is reset; left on, it would refuse the loads that fill the
  // slots.
  backend.faults.createSound = kOk;
  std::vector<BufferRef> all;
  // Each load of the same file takes a slot of its own, and the vector keeps them all held.
  for (uint32_t i = 0; i < platform::kMaxSounds; ++i) all.push_back(load("a.wav"));
  EXPECT_TRUE(testenv::logLines().empty());
  EXPECT_EQ(load("a.wav"), nullptr);
  EXPECT_EQ(testenv::logLines(), loadFailure("Could not create sound buffer:", "a.wav"));
  // Read before the reset, which releases the buffer. With the other slots still held, the next
  // load can only get this handle back.
  const uint32_t freed = all[5]->handle();
  all[5].reset();
  BufferRef again = load("a.wav");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->handle(), freed);
}

// The restart comes at 60 ms of a 100 ms sound. Had the second play been ignored, the sound would
// end 40 ms later; that it still plays after 99 more and stops at the hundredth shows it began
// again at zero.
TEST_F(SoundTest, PlayingAPlayingSoundRestartsItFromTheBeginning) {
  testenv::writeBinary("a.wav", riffWave({fmt16(), data(100)}));
  BufferRef b = load("a.wav");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(DSPlayWave(b.get(), 0, 0, 0));
  EXPECT_EQ(backend.soundStarts(b->handle()), 1);
  backend.advance(60);
  ASSERT_TRUE(playing(b.get()));
  EXPECT_TRUE(DSPlayWave(b.get(), 0, 0, 0));
  EXPECT_EQ(backend.soundStarts(b->handle()), 2);
  // A whole length from the restart, not from the first start.
  backend.advance(99);
  EXPECT_TRUE(playing(b.get()));
  backend.advance(1);
  EXPECT_FALSE(playing(b.get()));
  // Once ended it plays again from the start.
  EXPECT_TRUE(DSPlayWave(b.get(), 0, 0, 0));
  EXPECT_EQ(backend.soundStarts(b->handle()), 3);
  backend.advance(99);
  EXPECT_TRUE(playing(b.get()));
  EXPECT_TRUE(testenv::logLines().empty());
}

// Paused, a playing sound holds its place and still counts as playing, one played meanwhile
// starts held, and one stopped before stays where it stopped; resumed, each goes on from there.
TEST_F(SoundTest, PausedSoundsHoldWhereTheyAreAndGoOnFromThere) {
  // Three buffers of 100 ms on one clock. One stops at 10 ms, one is paused at 30, and the third
  // is started during the pause and waits at 0. After the resume, 69 ms bring them to 10, 99 and
  // 69; 1 more ends the second and 30 more the third.
  testenv::writeBinary("a.wav", riffWave({fmt16(), data(100)}));
  BufferRef playingOne = load("a.wav"), stoppedOne = load("a.wav"), playedMeanwhile = load("a.wav");
  ASSERT_TRUE(playingOne && stoppedOne && playedMeanwhile);
  const uint32_t a = playingOne->handle(), b = stoppedOne->handle(), c = playedMeanwhile->handle();
  EXPECT_TRUE(DSPlayWave(stoppedOne.get(), 0, 0, 0));
  backend.advance(10);
  stoppedOne->Stop();
  EXPECT_TRUE(DSPlayWave(playingOne.get(), 0, 0, 0));
  backend.advance(30);

  DSPauseSounds(true);
  DSPauseSounds(true);  // twice is once: the resume below lets go
  backend.advance(3000);
  EXPECT_TRUE(backend.soundsPaused());
  EXPECT_TRUE(playing(playingOne.get()));
  EXPECT_EQ(backend.soundPositionMs(a), 30u);
  EXPECT_TRUE(DSPlayWave(playedMeanwhile.get(), 0, 0, 0));
  backend.advance(500);
  EXPECT_TRUE(playing(playedMeanwhile.get()));
  EXPECT_EQ(backend.soundPositionMs(c), 0u);
  EXPECT_FALSE(playing(stoppedOne.get()));

  DSPauseSounds(false);
  EXPECT_FALSE(backend.soundsPaused());
  backend.advance(69);
  EXPECT_TRUE(playing(playingOne.get()));
  EXPECT_EQ(backend.soundPositionMs(a), 99u);
  EXPECT_EQ(backend.soundPositionMs(c), 69u);
  EXPECT_FALSE(playing(stoppedOne.get()));
  EXPECT_EQ(backend.soundPositionMs(b), 10u);
  backend.advance(1);
  EXPECT_FALSE(playing(playingOne.get()));
  backend.advance(30);
  EXPECT_FALSE(playing(playedMeanwhile.get()));
  EXPECT_TRUE(testenv::logLines().empty());
}

TEST_F(SoundTest, FailedPlayIsLoggedWithItsResultName) {
  testenv::writeBinary("a.wav", riffWave({fmt16(), data(100)}));
  BufferRef b = load("a.wav");
  ASSERT_NE(b, nullptr);
  // The log is expected to give this result by name, not as a number. The fault stays set for the
  // null play below, which succeeds all the same because it has no buffer to start.
  backend.faults.playSound = 0x88780096;
  EXPECT_FALSE(DSPlayWave(b.get(), 0, 0, 0));
  EXPECT_EQ(testenv::logLines(),
            (std::vector<std::string>{
                "DSPlayWave Returned:", "Couldn't Play Wave:", "DSERR_BUFFERLOST."}));
  // No buffer is nothing to do.
  std::filesystem::remove(kErrorLogName);
  EXPECT_TRUE(DSPlayWave(nullptr, 0, 0, 0));
  EXPECT_TRUE(testenv::logLines().empty());
}

TEST_F(SoundTest, DisabledSoundLoadsNothingAndPlaysSilentlyWithoutLogging) {
  testenv::writeBinary("a.wav", riffWave({fmt16(), data(100)}));
  // Loaded before sound is disabled, since afterwards a load gives nothing and there would be no
  // real buffer to try playing.
  BufferRef b = load("a.wav");
  ASSERT_NE(b, nullptr);
  backend.faults.sound = DSERR_NODRIVER;
  EXPECT_FALSE(DSInit());
  EXPECT_TRUE(sound.soundDisabled);
  // The failed start may have logged; with the file gone, its absence at the end proves that the
  // later calls wrote nothing.
  std::filesystem::remove(kErrorLogName);

  EXPECT_EQ(load("a.wav"), nullptr);
  EXPECT_EQ(load("missing.wav"), nullptr);
  // Playing reports success while disabled, so callers need no check of their own; the start count
  // of 0 shows that the backend was never asked.
  EXPECT_TRUE(DSPlayWave(b.get(), 0, 0, 0));
  EXPECT_TRUE(DSPlayWave(nullptr, 0, 0, 0));
  EXPECT_EQ(backend.soundStarts(b->handle()), 0);
  // The buffer loaded earlier outlives the failed start and is still released by its own
  // reference.
  EXPECT_EQ(backend.soundsLoaded(), 1);
  // With sound disabled the pause isn't passed on, so the backend never reads as paused.
  DSPauseSounds(true);
  EXPECT_FALSE(backend.soundsPaused());
  EXPECT_FALSE(std::filesystem::exists(kErrorLogName));
}

}  // namespace
