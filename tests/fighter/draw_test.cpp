// A fighter's picture: mirror modes, placing and clipping, the blit and its failures, the
// blinking after-image, and the sound cues of its frames.
#include <cstdlib>
#include <set>

#include "fighter/tick_fixture.h"
#include "shell/error_log.h"
#include "shell/random.h"
#include "support/fighter_content.h"

using testenv::logLines;
using tickfix::frame;
using tickfix::imagePixel;
using tickfix::play;
using tickfix::playing;
using tickfix::setRow;

// Runs a fighter through its tick and its drawing, then checks rectangles, pixels and sound state,
// largely from tables of cases. show() puts a one-frame row on display for tests that call
// Update_Mirror or Place_Frame alone, while tick() runs the whole update and draw, with b as the
// opponent the fighter turns to face. The back surface is shared by the ticks of a test, so it is
// cleared before a tick whose pixels are read. The cue tests add three loaded sounds and drive the
// sound rules and the player without drawing.
class DrawTest : public tickfix::FighterTest {
 protected:
  // One frame of the fighter: its tick, then its drawing.
  bool tick() {
    // The update has to come first: it turns the fighter towards b, and a drawing made before it
    // would show the facing of the tick before. The result handed back is that of the drawing,
    // false when the blit failed.
    a.Update(0, 1, b.status);
    return Draw_Warrior(a);
  }
  // Shows frame 2 (sprite 1) with the given orientation.
  void show(char orientation) {
    // The frame and row belong to the content, while shown_anim and shown_pos choose what is
    // looked at. Both halves are set here, so a test can call a single step of the drawing without
    // an Update.
    testenv::formOf(a).frames[2] = frame(1);
    testenv::formOf(a).frames[2].orientation = orientation;
    setRow(a, 2, {2}, 1);
    a.shown_anim = 2;
    a.shown_pos = 0;
  }
};

TEST_F(DrawTest, MirrorModeFollowsOrientationAndFacing) {
  struct Case {
    char orientation;
    int32_t facing_left;
    char want;
    // The flags add up: 2 flips left to right, 4 flips top to bottom and 6 does both. Mode 'n'
    // writes no flags at all, which is why 99 is wanted there.
    uint32_t wantFx;
  } cases[] = {
      {'N', 0, 'n', 99}, {'N', 1, 'h', 2},  {'H', 0, 'h', 2}, {'H', 1, 'n', 99},
      {'V', 0, 'v', 4},  {'V', 1, 'b', 6},  {'B', 0, 'b', 6}, {'B', 1, 'v', 4},
      {'x', 0, 'q', 99}, {'x', 1, 'q', 99},  // other letters keep the mode and the flags
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " facing left " << c.facing_left);
    show(c.orientation);
    a.status.facing_left = c.facing_left;
    // The letter 'q' and the number 99 are values no mode produces, set afresh for each case.
    // Whatever Update_Mirror leaves alone therefore shows up as one of them and not as a leftover
    // from the case before.
    a.mirror = 'q';
    a.blt_fx.ddfx = 99;
    a.Update_Mirror();
    EXPECT_EQ(a.mirror, c.want);
    EXPECT_EQ(a.blt_fx.ddfx, c.wantFx);
  }
}

// Unmirrored, the left edge is x + offsetX: 100 - 20 = 80. Flipped sideways, the offset is
// mirrored about x, so the edge is x - offsetX - width: 100 + 10 - 40 = 70. What hangs over the
// 320 by 200 screen is cut from both rectangles. For 'h' and 'b' the cut falls on the opposite
// side of the source: at x 10 the picture starts at -10, and the source loses its last ten
// columns, not its first.
TEST_F(DrawTest, PlaceFrameClipsSourceAndDestinationAlike) {
  struct Case {
    char mirror;
    int32_t x, y, offsetX, offsetY, width, height;
    platform::Rect dst, src;
  } cases[] = {
      {'n', 100, 180, -20, -30, 40, 30, {80, 150, 120, 180}, {0, 0, 40, 30}},
      {'h', 100, 180, -10, -30, 40, 30, {70, 150, 110, 180}, {0, 0, 40, 30}},
      {'n', 100, 180, -10, -30, 40, 30, {90, 150, 130, 180}, {0, 0, 40, 30}},
      {'n', 10, 180, -20, -30, 40, 30, {0, 150, 30, 180}, {10, 0, 40, 30}},
      {'v', 10, 180, -20, -30, 40, 30, {0, 150, 30, 180}, {10, 0, 40, 30}},
      {'h', 10, 180, -20, -30, 40, 30, {0, 150, 30, 180}, {0, 0, 30, 30}},
      {'h', 310, 180, -20, -30, 40, 30, {290, 150, 320, 180}, {10, 0, 40, 30}},
      {'b', 310, 180, -20, -30, 40, 30, {290, 150, 320, 180}, {10, 0, 40, 30}},
      {'n', 310, 180, -20, -30, 40, 30, {290, 150, 320, 180}, {0, 0, 30, 30}},
      {'n', 100, 20, -20, -30, 40, 30, {80, 0, 120, 20}, {0, 10, 40, 30}},
      {'n', 100, 210, -20, -30, 40, 30, {80, 180, 120, 200}, {0, 0, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mirror << " at " << c.x << ", " << c.y);
    show('N');
    // Frame 2 shows sprite 1, and that sprite now names image 1, so the size on the next line is
    // the one Place_Frame works with. No surface is needed, as nothing is blitted.
    testenv::formOf(a).sheet.sprites[1] = {1, c.offsetX, c.offsetY};
    testenv::formOf(a).sheet.images[1] = {"", c.width, c.height, 1};
    // Set by hand after show(), since Place_Frame takes the mode as it finds it. The 'N'
    // orientation given to show() has no say in the result.
    a.mirror = c.mirror;
    a.status.x = c.x;
    a.status.y = c.y;
    a.Place_Frame();
    EXPECT_EQ(a.status.dst_rect, c.dst);
    EXPECT_EQ(a.status.src_rect, c.src);
    // The fighter holds the edges a second time in fields of its own. One edge of each rectangle
    // is compared, to catch the two copies drifting apart.
    EXPECT_EQ(a.dst_left, c.dst.left);
    EXPECT_EQ(a.src_bottom, c.src.bottom);
  }
}

TEST_F(DrawTest, APictureWhollyOffScreenBlitsNothing) {
  tickfix::giveImage(a, 0, 20, 20);  // smaller than the sheet says: a blit would fail
  play(a, 1);
  a.status.x = 300;
  // The facing matters here: turned left, an offset of 40 would put the picture at 300 - 40 - 40 =
  // 220, on the screen, and the undersized image would make the tick fail.
  b.status.x = 320;  // the fighter faces right
  // Facing right, the offsets start the picture at 340, past the right edge, and at -100, where 40
  // columns still end short of 0.
  for (int32_t offsetX : {40, -400}) {
    testenv::formOf(a).sheet.sprites[0].offset_x = offsetX;
    ASSERT_TRUE(DDClearSurface(display.back));
    EXPECT_TRUE(tick());
    EXPECT_TRUE(backIsBlack());
  }
  // The control case: at 300 - 20 = 280 the picture is on the screen, so the same undersized
  // surface is now blitted from and refused. That shows the two ticks above succeeded because they
  // tried no blit.
  testenv::formOf(a).sheet.sprites[0].offset_x = -20;
  ASSERT_TRUE(DDClearSurface(display.back));
  EXPECT_FALSE(tick());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Warrior::Drawing Handler Failed!",
                                                  DDResultName(DDERR_INVALIDRECT)}));
}

TEST_F(DrawTest, MissingFormsImagesAndSurfacesDrawNothing) {
  play(a, 1);
  struct Case {
    const char* what;
    int32_t form, image;
    bool dropSurface;
  } cases[] = {
      {"form 3", 3, 0, false},
      {"form -1", -1, 0, false},
      {"image 250", 0, 250, false},
      {"no surface", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.form = c.form;
    testenv::formOf(a).sheet.sprites[0].image = c.image;
    // The image is given a proper size in the sheet, so the picture is not skipped for being
    // empty. In the case of image 250 it is the surface that is lacking.
    testenv::formOf(a).sheet.images[c.image] = {"", 40, 30, 1};
    platform::Surface* kept = testenv::contentOf(a).image_surfaces[0][0];
    if (c.dropSurface) testenv::contentOf(a).image_surfaces[0][0] = nullptr;
    ASSERT_TRUE(DDClearSurface(display.back));
    EXPECT_TRUE(tick());
    EXPECT_TRUE(backIsBlack());
    // The surface was hidden, not released, so its pointer goes back before the next case. The
    // form and image number are restored with it, leaving each case with one thing wrong.
    testenv::contentOf(a).image_surfaces[0][0] = kept;
    a.form = 0;
    testenv::formOf(a).sheet.sprites[0].image = 0;
  }
  // A missing picture is not an error: the ticks above returned true, and nothing may reach the
  // log either.
  EXPECT_TRUE(logLines().empty());
}

TEST_F(DrawTest, FullMeteoCastsASixTickShadowDrawnEveryOtherTick) {
  a.status.meteo = 100;
  play(a, 1);
  ASSERT_TRUE(tick());  // cast where the fighter stands: 80..120
  EXPECT_EQ(a.status.shadow.frames_left, 6);
  a.status.x = 250;  // the fighter now stands elsewhere; its opponent is too far to matter
  b.status.x = 0;
  // Meteo stays at 100 throughout, yet no new shadow is cast while one is running. Counting from
  // the tick after the cast, the old one shows on the second, fourth and sixth ticks and its
  // counter then stands at 0.
  const bool drawn[] = {false, true, false, true, false, true};
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE(t + 1);
    ASSERT_TRUE(DDClearSurface(display.back));
    ASSERT_TRUE(tick());
    EXPECT_EQ(display.back->row(155)[85] != 0, drawn[t]);
    EXPECT_NE(display.back->row(155)[245], 0);  // the fighter itself
  }
  EXPECT_EQ(a.status.shadow.frames_left, 0);
  ASSERT_TRUE(DDClearSurface(display.back));
  ASSERT_TRUE(tick());  // the seventh tick casts again, where the fighter is now
  EXPECT_EQ(a.status.shadow.frames_left, 6);
  // The new shadow takes the fighter's present rectangle: 250 - 20 = 230. Turned left it is the
  // same, 250 + 20 - 40 = 230, because the picture is centred on x.
  EXPECT_EQ(a.status.shadow.dst_rect.left, 230);
  EXPECT_EQ(display.back->row(155)[85], 0);
}

// State 2 or attack kind 4 casts 3 ticks, a meteo of 100 casts 6, and rows 13 and 14 cast 10. The
// fifth case meets three of these conditions at once and ends with 10.
TEST_F(DrawTest, ShadowsOfHighJumpsMeteoMovesAndTravel) {
  a.shown_anim = 1;
  a.shown_pos = 0;
  struct Case {
    int32_t state, attack_kind, meteo, anim, want;
  } cases[] = {
      {2, 1, 0, 1, 3},   {0, 4, 0, 1, 3},     {0, 1, 100, 1, 6},
      {0, 1, 0, 13, 10}, {2, 1, 100, 14, 10},  // the last cast of the tick wins
      {0, 1, 99, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " anim " << c.anim);
    // A shadow still running would keep a new one from being cast, so the counter is emptied
    // before each case.
    a.status.shadow.frames_left = 0;
    a.status.state = c.state;
    a.status.attack_kind = c.attack_kind;
    a.status.meteo = c.meteo;
    // The cast copies where the fighter stands, so the rectangles are worked out first. The row
    // number is put in status.anim afterwards, while the shown row stays 1.
    a.Place_Frame();
    a.status.anim = c.anim;
    a.shadow_cast = 0;
    // Called directly and not through tick(), so that no Update can change the state, attack kind
    // or row the case has just set.
    a.Drawing_Handler();
    EXPECT_EQ(a.status.shadow.frames_left, c.want);
    EXPECT_EQ(a.shadow_cast, c.want);
  }
}

TEST_F(DrawTest, TheScreenShowsPlainMirroredAndClippedFighters) {
  // One pixel gets the colour key. It must let the black background through at 80 + 5 = 85 in the
  // plain case and at 119 - 5 = 114 in the mirrored one. In the clipped case column 5 is cut away,
  // since the source starts at column 10.
  testenv::contentOf(a).image_surfaces[0][0]->row(5)[5] = tickfix::kKey;
  play(a, 1);
  struct Probe {
    int32_t x, y;
    uint16_t want;
  };
  struct Case {
    const char* what;
    int32_t x, oppX;
    std::vector<Probe> probes;
  } cases[] = {
      {"plain",
       100,
       220,
       {{80, 150, imagePixel(0, 0)},
        {119, 179, imagePixel(39, 29)},
        {85, 155, 0},
        {79, 150, 0},
        {120, 150, 0}}},
      {"mirrored",
       100,
       20,
       {{80, 150, imagePixel(39, 0)}, {119, 150, imagePixel(0, 0)}, {114, 155, 0}}},
      {"clipped",
       10,
       220,
       {{0, 150, imagePixel(10, 0)}, {29, 170, imagePixel(39, 20)}, {30, 150, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.status.x = c.x;
    b.status.x = c.oppX;  // the stance turns the fighter to face it
    ASSERT_TRUE(DDClearSurface(display.back));
    ASSERT_TRUE(tick());
    // Drawing goes to the back surface; the flip is what hands it to the backend as a finished
    // frame. Without it lastFrame() would not hold this case's picture.
    ASSERT_EQ(display.primary->Flip(nullptr, platform::DDFLIP_WAIT), kOk);
    const platform::Frame& f = backend.lastFrame();
    ASSERT_EQ(f.width, 320);
    for (const Probe& p : c.probes) EXPECT_EQ(f.at(p.x, p.y), p.want) << p.x << ", " << p.y;
  }
}

class CueTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    tickfix::writeWave("a.wav", 100);
    for (int i = 0; i < 3; ++i) {
      testenv::formOf(a).sound_buffers[i] = DSLoadWave("a.wav");
      ASSERT_NE(testenv::formOf(a).sound_buffers[i], nullptr);
      // The length in ticks is written by hand beside the buffer. The rules count sound_left down
      // from this number and do not ask the buffer, so the two have to describe the same sound.
      testenv::formOf(a).sound_frames[i] = kWaveFrames;
    }
    testenv::formOf(a).sound_list.count = 3;
  }
  // Writes cue i and raises cueCount to cover it, but never lowers it, so a test that wants fewer
  // cues sets the count to 0 first. The sounds are copied without a bound check and must fit the
  // cue's own array.
  void cue(int32_t i, int32_t anim, int32_t pos, const std::vector<int32_t>& sounds) {
    SoundCue& c = testenv::formOf(a).sound_list.cues[i];
    c = {anim, pos, {}, 0};
    for (int32_t s : sounds) c.sounds[c.soundCount++] = s;
    if (testenv::formOf(a).sound_list.cueCount <= i) testenv::formOf(a).sound_list.cueCount = i + 1;
  }
  // Clears both records of a playing sound, the buffer and the tick counter. If either were left
  // over, the next case would not start from silence.
  void stopAll() {
    for (int i = 0; i < 3; ++i) testenv::formOf(a).sound_buffers[i]->Stop();
    for (int32_t& left : a.sound_left) left = 0;
  }
  // The cue's rules, then the sound player doing what they asked.
  void playCue() {
    a.Play_Cue(gameRandom);
    // The rules only leave requests behind. They are gathered into this local array, and just the
    // n that were filled in are passed to the player.
    SoundEvent events[kMaxSoundEventsPerFighter];
    const int32_t n = Sound_Events(a, 0, events, kMaxSoundEventsPerFighter);
    for (int32_t i = 0; i < n; ++i) Play_Sound_Event(a, events[i]);
  }
  static constexpr int32_t kWaveFrames = 8;  // 100 ms in 14 ms frames, rounded up
};

// Sound 1 belongs to row 19. Showing row 1 or 25 cuts it off and empties its counter, while rows
// 0, 18 and 20 let it go on.
TEST_F(CueTest, LeavingAPowerUpStopsItsSoundButAFormChangeDoesNot) {
  cue(0, 19, 0, {1});
  struct Case {
    int32_t shown;
    bool stillPlaying;
  } cases[] = {{1, false}, {25, false}, {0, true}, {18, true}, {20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ASSERT_TRUE(DSPlayWave(testenv::formOf(a).sound_buffers[1], 0, 0, 0));
    a.sound_left[1] = 5;
    backend.advance(10);
    a.shown_anim = c.shown;
    // The cue sits at position 0, so position 3 keeps any cue from firing here. A change in the
    // sound can only come from the rule for leaving the row.
    a.shown_pos = 3;
    playCue();
    EXPECT_EQ(playing(testenv::formOf(a).sound_buffers[1]), c.stillPlaying);
    EXPECT_EQ(a.sound_left[1], c.stillPlaying ? 5 : 0);
  }
  // Stopped sounds start again from the beginning: a full 100 ms.
  ASSERT_TRUE(DSPlayWave(testenv::formOf(a).sound_buffers[1], 0, 0, 0));
  // The sound has run 10 ms when row 1 stops it. If it were merely paused, the second start would
  // have 90 ms left and be silent after 99; still playing then means it began again from 0.
  backend.advance(10);
  a.shown_anim = 1;
  playCue();
  ASSERT_TRUE(DSPlayWave(testenv::formOf(a).sound_buffers[1], 0, 0, 0));
  backend.advance(99);
  EXPECT_TRUE(playing(testenv::formOf(a).sound_buffers[1]));
}

TEST_F(CueTest, AThreeVariantCuePlaysOneAtRandomUnlessItStillPlays) {
  cue(0, 15, 2, {0, 1, 2});
  a.shown_anim = 15;
  a.shown_pos = 2;
  std::set<int> picked;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    stopAll();
    SeedGameRandom(seed);
    // The same seed is used twice: once to work out which variant the cue must pick, then again so
    // that the cue draws that very number.
    int k = GameRand() % 3;
    picked.insert(k);
    SeedGameRandom(seed);
    playCue();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(playing(testenv::formOf(a).sound_buffers[i]), i == k);
      EXPECT_EQ(a.sound_left[i], i == k ? kWaveFrames : 0);
    }
    // Asked again while it plays, the same sound is not restarted.
    int32_t starts = backend.soundStarts(testenv::formOf(a).sound_buffers[k]->handle());
    // Seeded once more so that the draw lands on the same variant, the one still playing. The
    // number of starts staying put shows the request was dropped.
    SeedGameRandom(seed);
    playCue();
    EXPECT_EQ(backend.soundStarts(testenv::formOf(a).sound_buffers[k]->handle()), starts);
  }
  // Guards the test itself: twelve seeds that happened to pick the same variant would prove
  // little.
  EXPECT_EQ(picked.size(), 3u);
}

// The variant's draw and the sound's timing do not depend on a sound device: without one the
// cue plays nothing but takes its random number and times its sound all the same.
TEST_F(CueTest, WithoutASoundDeviceACueStillDrawsItsVariant) {
  cue(0, 15, 2, {0, 1, 2});
  a.shown_anim = 15;
  a.shown_pos = 2;
  soundDisabled = true;
  for (const bool matches : {true, false}) {
    a.shown_pos = matches ? 2 : 3;
    stopAll();
    SeedGameRandom(5);
    // A second generator from the same seed runs alongside. If the cue matches, one number is
    // taken from each; if not, none is. The next number of both then agrees only if the cue drew
    // exactly as many as expected.
    Random expected = SeededRandom(5);
    const int32_t k = matches ? expected.next() % 3 : -1;
    playCue();
    EXPECT_EQ(GameRand(), expected.next()) << matches;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.sound_left[i], i == k ? kWaveFrames : 0) << matches;
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(playing(testenv::formOf(a).sound_buffers[i])) << matches;
  }
  soundDisabled = false;
  EXPECT_TRUE(testenv::logLines().empty());
}

TEST_F(CueTest, CuesWithNothingToPlayAreSkippedAndTheFirstMatchEndsTheScan) {
  struct Case {
    const char* what;
    std::vector<int32_t> sounds;
  } cases[] = {{"no variants", {}},
               {"an empty buffer", {7}},
               {"past the bank", {25}},
               {"a negative number", {-1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stopAll();
    // Without this the cues of the previous case would stay in the list, and the first match would
    // be counted from them.
    testenv::formOf(a).sound_list.cueCount = 0;
    cue(0, 15, 0, c.sounds);
    cue(1, 15, 0, {0});  // never reached: the first cue of the frame is the one
    a.shown_anim = 15;
    a.shown_pos = 0;
    playCue();
    EXPECT_FALSE(playing(testenv::formOf(a).sound_buffers[0]));
  }
  EXPECT_TRUE(logLines().empty());

  // No sound device: nothing heard, the sound timed; no names: nothing at all.
  testenv::formOf(a).sound_list.cueCount = 0;
  cue(0, 15, 0, {0});
  for (bool disabled : {true, false}) {
    stopAll();
    soundDisabled = disabled;
    testenv::formOf(a).sound_list.count = disabled ? 3 : 0;
    playCue();
    EXPECT_FALSE(playing(testenv::formOf(a).sound_buffers[0]));
    EXPECT_EQ(a.sound_left[0], disabled ? kWaveFrames : 0);
  }
  soundDisabled = false;
  // With the names and the device back, the same cue is heard. The silence above was therefore due
  // to what was taken away and not to a badly built cue.
  testenv::formOf(a).sound_list.count = 3;
  stopAll();
  playCue();
  EXPECT_TRUE(playing(testenv::formOf(a).sound_buffers[0]));
}
