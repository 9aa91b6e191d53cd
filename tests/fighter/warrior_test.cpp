// Loading a fighter, its forms and sounds, its reset and the reactions it trades.
#include "fighter/warrior.h"

#include <cstring>

#include "audio/sound.h"
#include "content/image_cache.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "support/fighter_content.h"
#include "support/test_env.h"

using testenv::logLines;
using testenv::writeFile;

namespace {

// The fixture binds each fighter to its own content object and resets all three to a blank Warrior
// before a test. The second also serves as an opponent and as a copy to compare with, and the
// third stands for load cases that need no bound fighter.
Warrior first;
Warrior second;
Warrior other;

// A 16-bit mono PCM wave of the given length at 1000 bytes a second.
std::vector<uint8_t> wave(uint32_t bytes) {
  // The format fields read 500 samples a second (0x01F4), 1000 bytes a second (0x03E8), 2 bytes a
  // sample and 16 bits, so the length in bytes is also the length in milliseconds.
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 1, 0, 0xF4, 1, 0, 0, 0xE8, 3, 0, 0, 2, 0, 16, 0,
                            'd', 'a', 't', 'a'};
  for (int i = 0; i < 4; ++i) w.push_back(uint8_t(bytes >> (8 * i)));
  w.resize(w.size() + bytes, 0);
  // The RIFF size leaves out its own eight leading bytes, so it can only be filled in once the
  // data is in place. With 100 data bytes the whole is 144 bytes and the field holds 136.
  uint32_t riff = uint32_t(w.size() - 8);
  for (int i = 0; i < 4; ++i) w[4 + i] = uint8_t(riff >> (8 * i));
  return w;
}

void writeImage(const std::string& path, int w, int h, uint32_t rgb) {
  std::vector<uint32_t> px(size_t(w * h), rgb);
  // One corner pixel gets the key colour 255 0 255 that the .dat files name. The write needs an
  // image of at least one pixel.
  px[0] = 0xFF00FF;
  testenv::writeBinary(path, testenv::makeBmp24(w, h, px));
}

// A small character: two images, a few rows, reactions 205 and 250, one special, a form.
void writeCharacter(const std::string& dir = "chars/kael") {
  writeImage(dir + "/stand.bmp", 12, 30, 0x3366CC);
  writeImage(dir + "/hurt.bmp", 14, 28, 0xCC3333);
  writeImage(dir + "/gold.bmp", 12, 30, 0xFFCC00);
  // The paths inside the files keep to chars\kael whatever dir is, so a character written
  // elsewhere would still point here.
  std::string w = "chars\\kael\\";
  writeFile(dir + "/kael.id",
            "!name Kael !race 1 !dat " + w + "kael.dat !ani " + w + "kael.ani !atk " + w +
                "kael.atk !vtl " + w + "kael.vtl !sfx " + w + "kael.sfx !bgm music\\k.mid =end=");
  writeFile(dir + "/kael.dat", "255 0 255 =image= " + w + "stand.bmp " + w +
                                   "hurt.bmp =sprite= 0 0 -6 0 1 1 -7 0 -1");
  // Form 1 has its own first image but shares hurt.bmp with the base form, which is what the
  // decode count relies on.
  writeFile(dir + "/gold.dat", "255 0 255 =image= " + w + "gold.bmp " + w +
                                   "hurt.bmp =sprite= 0 0 -6 0 1 1 -7 0 -1");
  // Rows come first and frames second, each list closed by -1. Row 205 plays frame 250, and frame
  // 250 shows sprite 1, a chain that the reset test follows from the opponent's side.
  writeFile(dir + "/kael.ani",
            "0 0 1 -1\n1 0 1 -1\n205 250 1 -1\n-1\n"
            "0 0 0 0 MNv 1\n250 1 -2 0 MNv 0\n-1\n");
  // Row 205 and frame 250 are left out on purpose: a test can then tell whether form 1 takes over
  // the lent reactions or leaves the base form's in place.
  writeFile(dir + "/gold.ani", "0 0 1 -1\n1 0 1 -1\n-1\n0 0 0 0 MNv 1\n-1\n");
  writeFile(dir + "/kael.atk", "=special= 1fd 15 N end -1 N\n");
  writeFile(dir + "/kael.vtl", "!meteo 2 !forms " + w + "kael.frm =end=");
  writeFile(dir + "/kael.frm", "1 " + w + "gold.dat " + w + "gold.ani " + w + "kael.atk undefined");
  // The list names gone.wav, but no such file is written. Reading the list therefore succeeds with
  // two sounds, while loading the sounds fails for the second.
  writeFile(dir + "/kael.sfx", w + "hit.wav " + w + "gone.wav =end= 15 0 0 -1 -1");
  testenv::writeBinary(dir + "/hit.wav", wave(100));
}

}  // namespace

// Gives each test a display, input, blank fighters and empty content, and releases images and
// sounds before the base fixture shuts down. A failed DIInit ends SetUp at once; googletest then
// skips the test body but still runs TearDown, so the release calls must cope with content that
// holds nothing.
class WarriorTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    input = {};
    ASSERT_TRUE(DIInit());
    sound = {};
    for (FighterContent* c : {&firstContent, &secondContent, &otherContent})
      testenv::clearContent(*c);
    first = second = other = Warrior{};
    // Pictures cached by an earlier test would otherwise spare this one a decode and upset the
    // decode count.
    ClearImageCache();
  }
  void TearDown() override {
    for (FighterContent* c : {&firstContent, &secondContent, &otherContent}) {
      c->free_images();
      c->Free_Sound_Bank();
    }
    ClearImageCache();
    GameTest::TearDown();
  }

  // These references pair each global fighter with the content that the harness keeps for it.
  // Tests load through the content and then call Bind to put it in play.
  FighterContent& firstContent = testenv::contentFor(first);
  FighterContent& secondContent = testenv::contentFor(second);
  FighterContent& otherContent = testenv::contentFor(other);
};

TEST_F(WarriorTest, LoadsACharacterInItsOrder) {
  writeCharacter();
  ASSERT_TRUE(firstContent.get_data("chars\\kael\\kael.id"));
  first.Bind(firstContent, nullptr);
  EXPECT_STREQ(first.status.name, "Kael");
  EXPECT_EQ(first.race, 1);
  EXPECT_EQ(first.status.meteo_rule, 2);
  EXPECT_EQ(first.has_forms, 1);
  EXPECT_EQ(first.form_count, 1);
  // This is the index of the last image, not a count: two images give 1.
  EXPECT_EQ(first.Sheet().last_image, 1);
  EXPECT_EQ(first.Attacks().special_count, 1);
  EXPECT_EQ(first.Sounds().count, 2);
  // Its own reactions are lent from the base form: row 205 and frame 250.
  EXPECT_EQ(first.status.exported_rows[5], 0);
  // The export tables start at 200, so row 205 is entry 5 and frame 250 is entry 50. An entry
  // holds the form that lends the reaction, here 0, or -1 when there is none, as for row 206.
  EXPECT_EQ(first.status.exported_frames[50], 0);
  EXPECT_EQ(first.status.exported_rows[6], -1);
  // Form 1's files were read ahead, over the base form's.
  const LoadedForm& gold = firstContent.forms[1];
  EXPECT_TRUE(gold.sheet_read.ok && gold.animation_read.ok && gold.attacks_read.ok);
  EXPECT_STREQ(gold.sheet.images[0].file, "chars\\kael\\gold.bmp");
  // gold.ani has no row 205, and the base form's row must not show through in form 1's own table.
  EXPECT_EQ(gold.animations[205].defined, 0);
  EXPECT_TRUE(gold.sounds_undefined);
  ASSERT_TRUE(firstContent.get_images());
  ASSERT_NE(firstContent.image_surfaces[0][0], nullptr);
  ASSERT_NE(firstContent.image_surfaces[1][0], nullptr);
  // Magenta in 5-6-5 bits is 31, 0, 31, which packs to 0xF81F.
  EXPECT_EQ(firstContent.image_surfaces[0][0]->colorKey(), 0xF81F);
  // Both forms have two images, so here too the value 1 is the last index.
  EXPECT_EQ(firstContent.image_count[0], 1);
  EXPECT_EQ(firstContent.image_count[1], 1);
  EXPECT_EQ(first.blt_fx.size, 100u);
  EXPECT_TRUE(logLines().empty());
  firstContent.free_images();
  EXPECT_EQ(firstContent.image_surfaces[0][0], nullptr);
  EXPECT_EQ(firstContent.image_surfaces[1][1], nullptr);
}

TEST_F(WarriorTest, EachImageFileIsDecodedOncePerLoad) {
  writeCharacter();
  // The counter is compared as a difference, so decodes made before this load do not matter.
  // get_data already loads bitmaps, as the missing gold.bmp case shows, so the total would pass 4
  // if get_images decoded them afresh.
  int before = ImageDecodeCount();
  ASSERT_TRUE(firstContent.get_data("chars\\kael\\kael.id"));
  ASSERT_TRUE(firstContent.get_images());
  // stand and hurt for the base form, gold and hurt again for form 1: four surfaces.
  EXPECT_EQ(ImageDecodeCount() - before, 4);
}

TEST_F(WarriorTest, EachFailingLoadStepLogsItsLines) {
  struct Case {
    const char* remove;
    std::vector<std::string> lines;
  } cases[] = {
      {"chars/kael/kael.id",
       {"Get .ID Returned:", "Couldn't open .ID file.", "chars\\kael\\kael.id",
        "Warrior Get_Id Failed!"}},
      {"chars/kael/kael.dat", {"Warrior Get_Dat Failed!", "chars\\kael\\kael.dat"}},
      {"chars/kael/kael.ani", {"Warrior::Get_Ani Failed!", "chars\\kael\\kael.ani"}},
      {"chars/kael/kael.atk", {"Warrior::Get_Atk Failed!", "chars\\kael\\kael.atk"}},
      {"chars/kael/kael.vtl", {"Get VTL failed.", "chars\\kael\\kael.vtl"}},
      {"chars/kael/kael.sfx",
       {"Get .SFX file returned:", "Couldn't open SFX file:", "chars\\kael\\kael.sfx",
        "Warrior::Get_SFX failed:", "chars\\kael\\kael.sfx"}},
      {"chars/kael/gold.dat", {"Warrior Get_Dat Failed!", "chars\\kael\\gold.dat"}},
      {"chars/kael/gold.bmp", {"Warrior DDLoadBitmap Loop Failed!", "chars\\kael\\gold.bmp"}},
      // A form's animation file is read ahead; its failure waits for the form (see below).
      {"chars/kael/gold.ani", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    std::filesystem::remove_all("chars");
    std::remove("VTLerrorlog.txt");
    writeCharacter();
    std::filesystem::remove(c.remove);
    otherContent.free_images();
    bool formOnly = std::string(c.remove).find("gold") != std::string::npos;
    // A form's failure is not fatal.
    EXPECT_EQ(otherContent.get_data("chars\\kael\\kael.id"), formOnly);
    EXPECT_EQ(logLines(), c.lines);
  }
}

TEST_F(WarriorTest, AFormWhoseFileFailedReportsItWhenEntered) {
  writeCharacter();
  writeFile("chars/kael/gold.ani", "0 0 1 -1\n-1\n0 0 0 0 MNv");  // ends inside a frame line
  ASSERT_TRUE(firstContent.get_data("chars\\kael\\kael.id"));
  EXPECT_TRUE(logLines().empty());
  first.Bind(firstContent, nullptr);
  first.form = 1;
  EXPECT_FALSE(first.Load_Form());
  // The sheet read and is in play; the animations stay the base form's.
  EXPECT_EQ(first.sheet_form, 1);
  // Sheet and animations change over separately, so a failed form can leave form 1's sheet in play
  // with form 0's animations.
  EXPECT_EQ(first.animation_form, 0);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"chars\\kael\\gold.ani ended early.",
                                                  "Warrior Get_Mov Failed!"}));
  // Each entry reports it again, as each read of the file did.
  std::remove("VTLerrorlog.txt");
  EXPECT_FALSE(first.Reload_Form());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"chars\\kael\\gold.ani ended early.",
                                                  "Warrior Get_Mov Failed!"}));
}

TEST_F(WarriorTest, ResetGivesEachSideItsPlaceAndTheOpponentsReactions) {
  writeCharacter();
  ASSERT_TRUE(firstContent.get_data("chars\\kael\\kael.id"));
  first.Bind(firstContent, &secondContent);
  second.Bind(secondContent, &firstContent);  // an opponent with no rows lends nothing
  first.Reset(0, second.status);
  second.Reset(1, first.status);
  EXPECT_EQ(first.status.x, 100);
  EXPECT_EQ(first.status.facing_left, 0);
  EXPECT_EQ(second.status.x, 220);
  EXPECT_EQ(second.status.facing_left, 1);
  for (Warrior* w : {&first, &second}) {
    EXPECT_EQ(w->status.y, 180);
    EXPECT_EQ(w->status.life, 300);
    EXPECT_EQ(w->status.ki, 0);
    EXPECT_EQ(w->status.meteo, 0);
    EXPECT_EQ(w->status.state, 0);
    EXPECT_EQ(w->status.alive, 1);
    EXPECT_EQ(w->status.attack_kind, 1);
    EXPECT_EQ(w->air_anim, 1);
    EXPECT_EQ(w->hold_first_frame, 1);
    EXPECT_EQ(w->status.shots[19].blt_fx.size, 100u);
  }
  EXPECT_EQ(first.ground_y, 180);
  EXPECT_EQ(second.ground_y, 180);
  // The second fighter plays the first one's row 205 and frame 250, and zeros in 206.
  EXPECT_EQ(second.Row(205).defined, 1);
  EXPECT_EQ(second.Row(205).steps[0], 250);
  EXPECT_EQ(second.Frame_Number(250)->sprite, 1);
  EXPECT_EQ(second.Row(206).defined, 0);
  EXPECT_EQ(second.Row(206).steps[0], 0);
  // The first fighter borrows nothing from an opponent that defines no reactions.
  EXPECT_EQ(first.Row(205).defined, 0);
  EXPECT_EQ(first.Frame_Number(250)->sprite, 0);
}

TEST_F(WarriorTest, FormLoadersSwapOnlyWhatDiffersFromTheBase) {
  writeCharacter();
  ASSERT_TRUE(firstContent.get_data("chars\\kael\\kael.id"));
  // get_data reads the list of sounds; this call loads the waves. It also logs gone.wav for the
  // first of the three times expected at the end.
  firstContent.Load_Sound_Bank();
  first.Bind(firstContent, nullptr);
  ASSERT_NE(first.Sound_Buffer(0), nullptr);
  EXPECT_EQ(first.Sound_Buffer(1), nullptr);
  // 100 ms of sound lasts 8 frames of 14 ms; a sound that does not read lasts none.
  EXPECT_EQ(firstContent.forms[0].sound_frames[0], 8);
  EXPECT_EQ(firstContent.forms[0].sound_frames[1], 0);
  // A live shot and a running shadow are planted so that the clearing done by Load_Form can be
  // seen.
  first.status.shots[3].active = 1;
  first.status.shadow.frames_left = 9;

  // The form number is set by the caller first; Load_Form then brings in the files of whatever
  // form it finds there.
  first.form = 1;
  EXPECT_TRUE(first.Load_Form());
  EXPECT_EQ(first.status.shots[3].active, 0);
  EXPECT_EQ(first.status.shadow.frames_left, 0);
  EXPECT_STREQ(first.Sheet().images[0].file, "chars\\kael\\gold.bmp");
  EXPECT_EQ(first.animation_form, 1);
  EXPECT_EQ(first.status.exported_rows[5], 0);  // exports keep the earlier ones
  EXPECT_EQ(first.Sounds().count, 0);           // "undefined" empties the list...
  EXPECT_NE(first.Sound_Buffer(0), nullptr);    // ...and keeps the bank

  // Reload_Form of form 0 does exactly what Load_Base_Form does.
  second = first;
  first.form = 0;
  EXPECT_TRUE(first.Reload_Form());
  second.form = 0;
  EXPECT_TRUE(second.Load_Base_Form());
  // Both fighters start from the same bytes while form 1 is in play. Comparing the whole objects
  // catches any field that one path changes and the other does not.
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  EXPECT_STREQ(first.Sheet().images[0].file, "chars\\kael\\stand.bmp");
  // The sound that does not load is reported at the start and at each return to the base form.
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "DSLoadWave Returned:", "Couldn't open the WAV file:",
                            "chars\\kael\\gone.wav", "Failed to load sound.", "chars\\kael\\gone.wav",
                            "DSLoadWave Returned:", "Couldn't open the WAV file:",
                            "chars\\kael\\gone.wav", "Failed to load sound.", "chars\\kael\\gone.wav",
                            "DSLoadWave Returned:", "Couldn't open the WAV file:",
                            "chars\\kael\\gone.wav", "Failed to load sound.",
                            "chars\\kael\\gone.wav"}));
}

TEST_F(WarriorTest, DamagedFormsListsAndVtlFilesStopWithALine) {
  struct Case {
    const char* file;
    const char* text;
    std::vector<std::string> lines;
    // A list that is too long is cut to 2 forms, while one that ends early or holds text instead
    // of a number gives 0.
    int32_t formCount;
  } cases[] = {
      {"chars/kael/kael.frm", "3 chars\\kael\\gold.dat chars\\kael\\gold.ani chars\\kael\\kael.atk "
                              "undefined chars\\kael\\gold.dat a b c d e f g",
       {"chars\\kael\\kael.frm lists more than the 2 forms a fighter can have."}, 2},
      {"chars/kael/kael.frm", "1 chars\\kael\\gold.dat chars\\kael\\gold.ani",
       {"chars\\kael\\kael.frm ended early."}, 0},
      {"chars/kael/kael.frm", "one", {"chars\\kael\\kael.frm has text where a number belongs."}, 0},
      {"chars/kael/kael.frm", "0", {}, 0},
      {"chars/kael/kael.vtl", "!meteo 2 !forms",
       {"chars\\kael\\kael.vtl ended early.", "Get VTL failed.", "chars\\kael\\kael.vtl"}, 0},
      {"chars/kael/kael.vtl", "!meteo x =end=",
       {"chars\\kael\\kael.vtl has text where a number belongs.", "Get VTL failed.",
        "chars\\kael\\kael.vtl"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all("chars");
    std::remove("VTLerrorlog.txt");
    writeCharacter();
    writeFile(c.file, c.text);
    otherContent.free_images();
    // The result is not checked, since a damaged .vtl also logs that the VTL step failed while a
    // damaged .frm adds no such line. The form count and the log carry the test.
    otherContent.get_data("chars\\kael\\kael.id");
    EXPECT_EQ(otherContent.form_count, c.formCount);
    std::vector<std::string> lines = logLines();
    // Loading the second form of a cut-down list may add its own lines after the first.
    if (lines.size() > c.lines.size()) lines.resize(c.lines.size());
    EXPECT_EQ(lines, c.lines);
  }
}
