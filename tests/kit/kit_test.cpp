// The default game data: made the same way every time, and every file loads with the game's
// own readers without a log line.
#include "kit.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "audio/sound.h"
#include "content/animation.h"
#include "content/image_cache.h"
#include "content/roster.h"
#include "content/sprite_sheet.h"
#include "fighter/warrior.h"
#include "fighter_def.h"
#include "fighter_sounds.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "move_table.h"
#include "platform/paths.h"
#include "speech.h"
#include "support/fighter_content.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using testenv::logLines;

namespace {

// Every file under root by relative path, with its bytes.
std::map<std::string, std::string> readTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

fs::path dataFolder() {
  return fs::temp_directory_path() / "vantorel-tests" / ("kit-data-" + std::to_string(::getpid()));
}

// The samples of a 16-bit mono wave as the kit writes it (a 44-byte header), in -1..1.
kit::Samples readWaveSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kit::Samples s;
  for (size_t at = 44; at + 1 < bytes.size(); at += 2)
    s.push_back(double(int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8))) /
                32768.0);
  return s;
}

// Whether an executable of this name is on PATH, found without the kit's help.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

// The kit is run once for the whole suite; each test then works inside its data folder.
class KitTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(dataFolder());
    std::string error;
    made = kit::makeGameData(dataFolder().string(), error);
    EXPECT_TRUE(made) << error;
  }
  static void TearDownTestSuite() { fs::remove_all(dataFolder()); }
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(made);
    fs::current_path(dataFolder());
    fs::remove("VTLerrorlog.txt");
    openDisplay();
    // Long reads poll the keyboard for Escape.
    input = {};
    ASSERT_TRUE(DIInit());
  }
  void TearDown() override {
    fs::remove("VTLerrorlog.txt");
    GameTest::TearDown();
  }
  static bool made;
};
bool KitTest::made = false;

TEST_F(KitTest, TwoRunsWriteIdenticalFiles) {
  fs::path second = folder / "again";
  std::string error;
  ASSERT_TRUE(kit::makeGameData(second.string(), error)) << error;
  auto a = readTree(dataFolder());
  auto b = readTree(second);
  a.erase("VTLerrorlog.txt");
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, bytes] : a) {
    ASSERT_TRUE(b.count(path)) << path;
    EXPECT_TRUE(b[path] == bytes) << path << " differs between runs";
  }
}

TEST_F(KitTest, FontsLoadAndFitTheirScreens) {
  Font menu{}, battle{};
  ASSERT_TRUE(Get_Font(menu, "fonts\\menufont.dat"));
  ASSERT_TRUE(Get_Font(battle, "fonts\\battlefont.dat"));
  EXPECT_LE(battle.max_height, 10);
  EXPECT_LE(Text_Width("Press Any Other Key to Return to Battle", battle), 320);
  // Five menu lines stacked from the bottom must leave the upper picture (the name) free.
  EXPECT_GE(menu.max_height, 24);
  EXPECT_LE(5 * menu.max_height, 600 - 220);
  EXPECT_LE(Text_Width("Demonstration", menu), 800);
  for (int i = 0; i < kLetterSlots; ++i) {
    EXPECT_NE(menu.glyphs[i].surface, nullptr);
    EXPECT_NE(battle.glyphs[i].surface, nullptr);
  }
  Free_Font(menu);
  Free_Font(battle);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KitTest, PicturesHaveTheSizesOfTheirLayouts) {
  struct Case {
    const char* path;
    int width, height;  // exact, or at least when atLeast
    bool atLeast;
  } cases[] = {
      {"interface\\attract\\titlescreen.bmp", 800, 600, false},
      {"cselect\\bg.bmp", 800, 600, false},
      {"cselect\\boxes.bmp", 477, 238, false},
      {"cselect\\1pbg.bmp", 269, 300, false},
      {"cselect\\2pbg.bmp", 269, 300, false},
      {"face\\l&mbar.bmp", 160, 41, false},
      {"face\\lfill.bmp", 131, 3, false},
      {"face\\kibar.bmp", 156, 30, false},
      {"face\\kfill1.bmp", 131, 3, false},
      {"face\\kfill2.bmp", 131, 3, false},
      {"face\\kfill3.bmp", 131, 3, false},
      {"face\\mfill.bmp", 111, 10, false},
      {"stages\\korrin.bmp", 640, 400, true},
      {"stages\\zerath.bmp", 640, 400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::Surface* s = DDLoadBitmap(c.path);
    ASSERT_NE(s, nullptr);
    if (c.atLeast) {
      EXPECT_GE(int(s->width()), c.width);
      EXPECT_GE(int(s->height()), c.height);
    } else {
      EXPECT_EQ(int(s->width()), c.width);
      EXPECT_EQ(int(s->height()), c.height);
    }
    s->Release();
  }
  // The side panels must fit beside each other at x 0 and x 531 of the 800-pixel screen.
  for (const char* letter : {"k", "v", "t", "g", "r", "f", "c", "b"}) {
    platform::Surface* name = DDLoadBitmap((std::string("cselect\\") + letter + "name.bmp").c_str());
    ASSERT_NE(name, nullptr) << letter;
    EXPECT_LE(int(name->width()), 400);
    name->Release();
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KitTest, EffectsHoldTheFiveSparks) {
  static SpriteSheet sheet;
  static AnimationTable table;
  ASSERT_TRUE(Get_Dat(sheet, "effects\\effects.dat"));
  ASSERT_TRUE(Get_Ani(table.animations, table.frames, "effects\\effects.mov"));
  EXPECT_LT(sheet.last_image, 50);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    ASSERT_EQ(table.animations[row].defined, 1);
    for (int p = 0; p <= table.animations[row].last; ++p) {
      const FrameRecord& f = table.frames[table.animations[row].steps[p]];
      ASSERT_GE(f.sprite, 0);
      int image = sheet.sprites[f.sprite].image;
      ASSERT_GE(image, 0);
      EXPECT_EQ(sheet.images[image].loaded, 1);
    }
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KitTest, VoicesAreLoadablePcmWaves) {
  sound = {};
  ASSERT_TRUE(DSInit());
  for (const char* letter : {"k", "v", "t", "g", "r", "f", "c", "b"}) {
    platform::SoundBuffer* b = DSLoadWave((std::string("cselect\\") + letter + "select.wav").c_str());
    EXPECT_NE(b, nullptr) << letter;
    if (b) b->Release();
  }
  EXPECT_TRUE(logLines().empty());
}

// Every wave the kit makes is 16-bit PCM at 44.1 kHz, and none is clipped: its loudest sample
// stays under full scale.
TEST_F(KitTest, WavesAre44kHzAndNeverClipped) {
  int32_t waves = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::current_path())) {
    if (entry.path().extension() != ".wav") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    auto u16 = [&](size_t at) {
      return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
    };
    EXPECT_EQ(u16(24) | u16(26) << 16, 44100u);
    EXPECT_EQ(u16(34), 16u);
    int32_t peak = 0;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
      peak = std::max(peak, std::abs(int32_t(int16_t(u16(at)))));
    EXPECT_LT(peak, 32000);
    ++waves;
  }
  EXPECT_GT(waves, 80);
}

// The name calls the kit wrote: real words of their own, neither silent nor drawn out.
TEST_F(KitTest, NameCallsAreSpokenAndEachIsItsOwn) {
  std::set<kit::Samples> calls;
  for (const char* letter : {"k", "v", "t", "g", "r", "f", "c", "b"}) {
    SCOPED_TRACE(letter);
    const kit::Samples s = readWaveSamples(std::string("cselect/") + letter + "select.wav");
    const double seconds = double(s.size()) / kit::kSampleRate;
    EXPECT_GT(seconds, 0.25);
    EXPECT_LT(seconds, 1.5);
    double energy = 0;
    for (double v : s) energy += v * v;
    EXPECT_GT(std::sqrt(energy / double(std::max<size_t>(1, s.size()))), 0.05);
    calls.insert(s);
  }
  EXPECT_EQ(calls.size(), 8u);
}

namespace {

double rms(const kit::Samples& s, double fromSeconds, double toSeconds) {
  const size_t from = size_t(fromSeconds * kit::kSampleRate);
  const size_t to = std::min(s.size(), size_t(toSeconds * kit::kSampleRate));
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Two one-pole low-passes in a row at the corner frequency.
kit::Samples lowPass(kit::Samples s, double hertz) {
  const double a = 1 - std::exp(-2 * 3.141592653589793 * hertz / kit::kSampleRate);
  for (int pass = 0; pass < 2; ++pass) {
    double y = 0;
    for (double& v : s) v = y += a * (v - y);
  }
  return s;
}

// The strongest normalised autocorrelation of s over periods of 4 to 25 ms (40 to 250 Hz): near
// 1 for a tone, low for noise.
double lowTonePeriodicity(const kit::Samples& s) {
  double best = 0;
  for (size_t lag = kit::kSampleRate / 250; lag <= kit::kSampleRate / 40; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i + lag < s.size(); ++i) {
      ab += s[i] * s[i + lag];
      aa += s[i] * s[i];
      bb += s[i + lag] * s[i + lag];
    }
    best = std::max(best, ab / std::sqrt(aa * bb + 1e-30));
  }
  return best;
}

}  // namespace

// A blow has body: a low tone under a layer of noise, at full strength within a few
// milliseconds and dying away well before the sound ends, for every fighter.
TEST(KitSounds, BlowsThumpUnderNoiseAndDecay) {
  for (const kit::FighterDef& def : kit::fighterDefs()) {
    for (const char* name : {"hit", "hit2", "guard"}) {
      SCOPED_TRACE(def.look.name + " " + name);
      const kit::Samples s = kit::fighterSound(name, def.voicePitch);
      ASSERT_GT(s.size(), size_t(0.27 * kit::kSampleRate));
      const size_t loudest =
          size_t(std::max_element(s.begin(), s.end(),
                                  [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
                 s.begin());
      EXPECT_LT(loudest, size_t(0.02 * kit::kSampleRate));
      EXPECT_GT(rms(s, 0, 0.06), 10 * rms(s, 0.2, 0.26));

      const kit::Samples body(s.begin(), s.begin() + long(0.15 * kit::kSampleRate));
      const kit::Samples low = lowPass(body, 250), belowBright = lowPass(body, 1500);
      kit::Samples bright(body.size());
      for (size_t i = 0; i < body.size(); ++i) bright[i] = body[i] - belowBright[i];
      // Shares of the energy of the first 150 ms: a quarter or more under 250 Hz, and a part
      // above 1.5 kHz.
      const double all = std::pow(rms(body, 0, 1), 2);
      EXPECT_GT(std::pow(rms(low, 0, 1), 2) / all, 0.25);
      EXPECT_GT(std::pow(rms(bright, 0, 1), 2) / all, 0.04);
      const kit::Samples tail(low.begin() + long(0.04 * kit::kSampleRate), low.end());
      EXPECT_GT(lowTonePeriodicity(tail), 0.6);  // the low part is a tone, not rumble
    }
  }
}

// espeak-ng speaks the name calls when it is on PATH; a missing program, one that fails and
// one that writes no wave each leave them to the formant voice, with the reason.
TEST(KitNameCalls, SpokenByEspeakWhenInstalledElseByTheFormantVoice) {
  const bool installed = onPath("espeak-ng");
  std::cout << "[          ] espeak-ng " << (installed ? "is" : "is not") << " installed\n";
  const struct {
    const char* program;
    bool speaks;
  } cases[] = {{"espeak-ng", installed},
               {"vantorel-no-such-program", false},
               {"false", false},
               {"true", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const kit::NameCall call = kit::nameCall("Korrin", 0, c.program);
    EXPECT_EQ(call.synthesized, c.speaks);
    EXPECT_EQ(call.error.empty(), c.speaks) << call.error;
    EXPECT_GT(rms(call.samples, 0, 10), 0.05);
  }
}

// The same word in each fighter's caller's voice comes out different, on either path, and never
// louder than the speech level.
TEST(KitNameCalls, EachFighterHasItsOwnVoice) {
  const bool installed = onPath("espeak-ng");
  std::set<kit::Samples> calls;
  for (int i = 0; i < 8; ++i) {
    kit::NameCall call = kit::nameCall("Taldo", i);
    EXPECT_EQ(call.synthesized, installed) << call.error;
    double peak = 0;
    for (double v : call.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, kit::kPeak);
    calls.insert(std::move(call.samples));
  }
  EXPECT_EQ(calls.size(), 8u);
}

namespace {

// A 16-bit PCM RIFF wave: a format chunk, the chunks given and a data chunk.
std::vector<uint8_t> pcmWave(int rate, int channels, int bits, const std::vector<int16_t>& data,
                             const std::string& extraChunk = "", uint32_t dataSize = 0) {
  std::vector<uint8_t> w;
  auto text = [&](const std::string& t) { w.insert(w.end(), t.begin(), t.end()); };
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  text("RIFF");
  put(0, 4);
  text("WAVEfmt ");
  put(16, 4);
  put(1, 2);
  put(uint32_t(channels), 2);
  put(uint32_t(rate), 4);
  put(uint32_t(rate * channels * bits / 8), 4);
  put(uint32_t(channels * bits / 8), 2);
  put(uint32_t(bits), 2);
  if (!extraChunk.empty()) {
    text("LIST");
    put(uint32_t(extraChunk.size()), 4);
    text(extraChunk);
    if (extraChunk.size() % 2) w.push_back(0);
  }
  text("data");
  put(dataSize ? dataSize : uint32_t(data.size() * 2), 4);
  for (int16_t v : data) put(uint16_t(v), 2);
  return w;
}

}  // namespace

// The synthesizer's wave comes out at the kit's rate with its silence cut and its peak at the
// speech level: 0.2 s of silence, 0.3 s of a 441 Hz tone at 22050 Hz and 0.2 s of silence.
TEST(KitNameCalls, SpeechWavesAreResampledTrimmedAndLevelled) {
  std::vector<int16_t> pcm(size_t(0.7 * 22050), 0);
  for (size_t i = size_t(0.2 * 22050); i < size_t(0.5 * 22050); ++i)
    pcm[i] = int16_t(
        std::lround(0.3 * 32767 * std::sin(2 * 3.141592653589793 * 441 * double(i) / 22050)));
  // An odd-sized chunk before the data, and the unknown data size of a wave written to a pipe.
  for (uint32_t dataSize : {0u, 0x7FFFF000u}) {
    SCOPED_TRACE(dataSize);
    kit::Samples s;
    std::string error;
    ASSERT_TRUE(kit::prepareSpeech(pcmWave(22050, 1, 16, pcm, "odd", dataSize), s, error)) << error;
    // The tone, a 5 ms lead-in and a 40 ms tail.
    EXPECT_NEAR(double(s.size()) / kit::kSampleRate, 0.345, 0.002);
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, kit::kSpeechPeak, 0.005);
    EXPECT_LT(std::fabs(s.front()), 0.01);
    EXPECT_LT(std::fabs(s.back()), 0.01);
    // Inside the tone every sample follows from its neighbours as a 441 Hz sine's at 44.1 kHz.
    const double twoCos = 2 * std::cos(2 * 3.141592653589793 * 441 / kit::kSampleRate);
    double worst = 0;
    for (size_t i = size_t(0.05 * kit::kSampleRate); i < size_t(0.25 * kit::kSampleRate); ++i)
      worst = std::max(worst, std::fabs(s[i + 1] + s[i - 1] - twoCos * s[i]));
    EXPECT_LT(worst, 0.002);
  }
  std::vector<uint8_t> noData = pcmWave(22050, 1, 16, {});
  noData.resize(noData.size() - 8);
  const struct {
    const char* what;
    std::vector<uint8_t> wave;
  } rejected[] = {
      {"stereo", pcmWave(22050, 2, 16, pcm)},
      {"8-bit", pcmWave(22050, 1, 8, pcm)},
      {"silence", pcmWave(22050, 1, 16, std::vector<int16_t>(2000, 0))},
      {"no data", noData},
      {"not a wave", std::vector<uint8_t>(64, 'x')},
  };
  for (const auto& r : rejected) {
    kit::Samples s;
    std::string error;
    EXPECT_FALSE(kit::prepareSpeech(r.wave, s, error)) << r.what;
    EXPECT_FALSE(error.empty()) << r.what;
  }
}

namespace {
Warrior fighter;
}

// Every fighter of the roster loads in every form with the game's loaders, keeps every
// reserved row, shows a sprite with a picture on every frame of its rows, and has its sounds.
TEST_F(KitTest, EveryFighterLoadsInEveryFormWithoutALogLine) {
  sound = {};
  ASSERT_TRUE(DSInit());
  ASSERT_EQ(ReadRoster(), 1);
  ASSERT_EQ(roster.count, 9);
  const int reserved[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 27, 30, 31, 32, 33, 298, 300};
  int raceOne = 0;
  std::set<std::string> seen;  // the mechanics the roster's content reaches
  FighterContent& kc = testenv::contentFor(fighter);
  testenv::clearContent(kc);
  for (int c = 0; c < roster.count; ++c) {
    const RosterEntry& e = roster.entries[c];
    SCOPED_TRACE(e.name);
    kc.free_images();
    kc.Free_Sound_Bank();
    ClearImageCache();
    ASSERT_TRUE(kc.get_data(e.idPath));
    ASSERT_TRUE(kc.get_images());
    kc.Load_Sound_Bank();
    fighter.Bind(kc, nullptr);
    EXPECT_GT(fighter.Sounds().count, 0);
    for (int i = 0; i < fighter.Sounds().count; ++i) EXPECT_NE(fighter.Sound_Buffer(i), nullptr);
    for (int name = 0; e.name[name]; ++name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(e.name[name])));
    int forms = fighter.race == 1 ? 3 : 1;
    if (fighter.race == 1) {
      ++raceOne;
      EXPECT_EQ(fighter.form_count, 2);
    }
    seen.insert("race " + std::to_string(fighter.race));
    seen.insert("meteo rule " + std::to_string(fighter.status.meteo_rule));
    if (fighter.always_fly) seen.insert("always fly");
    for (int form = 0; form < forms; ++form) {
      SCOPED_TRACE(form);
      fighter.form = form;
      if (form > 0) {
        EXPECT_TRUE(fighter.Load_Form());
      }
      const LoadedForm& played = kc.forms[fighter.animation_form];
      for (int r : reserved) EXPECT_EQ(played.animations[r].defined, 1) << "row " << r;
      for (int r = 200; r <= 225; ++r) EXPECT_GE(fighter.status.exported_rows[r - 200], 0) << r;
      // Every frame a defined row plays shows a sprite whose image has a surface in this form.
      for (int r = 0; r < kMaxAnimations; ++r) {
        const AnimationRow& row = played.animations[r];
        if (!row.defined) continue;
        EXPECT_TRUE(row.next == 1 || played.animations[row.next].defined) << "row " << r;
        for (int p = 0; p <= row.last; ++p) {
          const FrameRecord& f = played.frames[row.steps[p]];
          seen.insert(std::string("event ") + f.event);
          seen.insert(std::string("vulnerable ") + f.vulnerable);
          if (f.event == 'F') {
            if (f.shot_kind == 'V') seen.insert("aimed shots");
            // The shots' rows follow the firing frame; their frames' hit classes count too.
            for (int s = 1; s <= f.shot_count; ++s) {
              const AnimationRow& shot = played.animations[row.steps[p + s]];
              EXPECT_EQ(shot.defined, 1) << "row " << r << " shot " << s;
              for (int q = 0; q <= shot.last; ++q)
                seen.insert(std::string("shot hit class ") +
                            played.frames[shot.steps[q]].hit_class);
            }
            p += f.shot_count;
            continue;
          }
          if (f.event == 'H') {
            EXPECT_EQ(played.animations[row.steps[p + 1]].defined, 1) << "follow-up of row " << r;
            ++p;  // the follow-up row's number stands behind the frame
          }
          if (f.event == '@' || f.event == 'R' || f.event == 'p' || f.event == 'l') continue;
          ASSERT_GE(f.sprite, 0) << "row " << r << " position " << p;
          int image = fighter.Sheet().sprites[f.sprite].image;
          ASSERT_GE(image, 0) << "row " << r << " sprite " << f.sprite;
          EXPECT_NE(kc.image_surfaces[form][image], nullptr) << "row " << r;
        }
      }
    }
    for (int form = 0; form < forms; ++form) {
      fighter.form = form;
      EXPECT_TRUE(form > 0 ? fighter.Load_Form() : fighter.Load_Base_Form());
      const AttackTable& a = fighter.Attacks();
      for (int i = 0; i < a.special_count; ++i) {
        seen.insert(std::string("special ") + a.specials[i].kind);
        if (a.specials[i].seq[a.specials[i].len - 1] == '3') seen.insert("special begun by a ki shot");
      }
      for (int i = 0; i < a.bigkiattack_count; ++i) seen.insert(std::string("big ki ") + a.bigkiattacks[i].kind);
      for (int i = 0; i < a.meteo_count; ++i) seen.insert(std::string("meteo ") + a.meteos[i].kind);
      for (int i = 0; i < fighter.Sounds().cueCount; ++i)
        if (fighter.Sounds().cues[i].soundCount > 1) seen.insert("cue variants");
    }
    platform::Surface* portrait = DDLoadBitmap(e.portPath);
    EXPECT_NE(portrait, nullptr);
    if (portrait) portrait->Release();
    platform::Surface* stage = DDLoadBitmap(kc.id.bmp);
    ASSERT_NE(stage, nullptr);
    EXPECT_GE(stage->width(), 640);
    EXPECT_GE(stage->height(), 400);
    stage->Release();
    EXPECT_TRUE(fs::exists(platform::resolvePath(kc.id.bgm))) << kc.id.bgm;
  }
  EXPECT_GE(raceOne, 1);
  // Across the roster, every rule of the fighters is seen in play.
  const char* const wanted[] = {
      "race 0", "race 1", "always fly", "meteo rule 1", "meteo rule 2", "meteo rule 3", "meteo rule 4",
      "meteo rule 5", "event A", "event H", "event D", "event F", "event R", "event p", "event l", "event @",
      "vulnerable x", "vulnerable P", "aimed shots", "shot hit class a", "shot hit class C", "shot hit class M",
      "special N", "special J", "special F", "special A", "special begun by a ki shot", "big ki N", "big ki J",
      "big ki F", "big ki A", "big ki C", "meteo N", "meteo J", "meteo F", "meteo A", "meteo L", "meteo S",
      "cue variants"};
  for (const char* w : wanted) EXPECT_TRUE(seen.count(w)) << w;
  kc.free_images();
  kc.Free_Sound_Bank();
  EXPECT_TRUE(logLines().empty()) << testenv::logText();
}

// The README's table of characters and moves is the kit's own, printed by vantorel-kit --moves.
TEST(KitMoves, ReadmeTableMatchesTheKit) {
  std::ifstream in(VANTOREL_SOURCE_DIR "/README.md");
  ASSERT_TRUE(in) << "README.md not found";
  std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string begin = "<!-- moves: made by vantorel-kit --moves -->\n", end = "<!-- end of moves -->";
  size_t from = readme.find(begin), to = readme.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  from += begin.size();
  ASSERT_LE(from, to);
  EXPECT_EQ(readme.substr(from, to - from), kit::moveTableMarkdown())
      << "run ./build/test/vantorel-kit --moves and paste its output into README.md";
}

// The keys the tables name are player one's default bindings.
TEST(KitMoves, KeysAreTheDefaultBindings) {
  const std::map<int, std::string> names = {{0x12, "E"}, {0x2D, "X"}, {0x1F, "S"}, {0x20, "D"}, {0x02, "1"},
                                            {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"}, {0x07, "6"}};
  std::istringstream codes(kDefaultKeys[0]);
  const char* const* shown = kit::playerOneKeyNames();
  for (int i = 0; i < 10; ++i) {
    int code = -1;
    codes >> std::hex >> code;
    ASSERT_TRUE(names.count(code)) << "binding " << i;
    EXPECT_EQ(names.at(code), shown[i]) << "binding " << i;
  }
}
