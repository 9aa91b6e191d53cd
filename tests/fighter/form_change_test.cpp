// Form changes from the input step: forms lost while being hit, the key chords of race 1
// fighters and the Meteo moves that raise the form.
#include <filesystem>
#include <string>
#include <vector>

#include "fighter/command_fixture.h"
#include "support/fighter_content.h"

using namespace cmd;
using testenv::logLines;
using testenv::writeFile;

// Form changes read a small character: the base form and two forms above it, told apart by
// the image their sprite sheets name.
class FormTest : public CommandTest {
 protected:
  // The base SetUp already calls resetFighter(), and being virtual it runs the version below
  // before any file exists. The files are written next, and the second reset at the end is the one
  // that loads them.
  void SetUp() override {
    CommandTest::SetUp();
    for (const char* name : {"base", "one", "two"}) {
      std::string n = name;
      testenv::writeBinary("k/" + n + ".bmp", testenv::makeBmp24(2, 2, {0, 0, 0, 0}));
      writeFile("k/" + n + ".dat", "255 0 255 =image= k\\" + n + ".bmp =sprite= 0 0 0 0 -1");
    }
    writeFile("k/base.ani", "1 1 1 -1\n-1\n1 -1 0 0 MNv 1\n-1\n");
    writeFile("k/base.atk", "");
    // Two forms are listed, each with its own sprite sheet but sharing the base animations and
    // attacks. The image name is then the one thing that tells which form was loaded.
    writeFile("k/k.frm",
              "2 k\\one.dat k\\base.ani k\\base.atk undefined "
              "k\\two.dat k\\base.ani k\\base.atk undefined");
    resetFighter();
  }
  // Has to run the fixture's reset first, as that empties the content this one fills. The form
  // count is kept both in the content and in the fighter, and both are set to 2, so forms 0, 1 and
  // 2 exist.
  void resetFighter() override {
    CommandTest::resetFighter();
    FighterContent& content = testenv::contentOf(fighter);
    IdRecord& id = content.id;
    std::strcpy(id.dat, "k\\base.dat");
    std::strcpy(id.ani, "k\\base.ani");
    std::strcpy(id.atk, "k\\base.atk");
    std::strcpy(id.sfx, "undefined");
    std::strcpy(id.forms, "k\\k.frm");
    fighter.race = 1;
    content.form_count = fighter.form_count = 2;
    fighter.has_forms = 1;
    // The files are written after the first reset of the fixture.
    if (std::filesystem::exists("k/base.dat")) {
      // For the base form only the sheet is read from disk; its rows and frames stay those the
      // fixture wrote by hand. readForms() then loads the two forms above it.
      ASSERT_TRUE(Get_Dat(content.forms[0].sheet, id.dat));
      content.readForms();
    }
    // The opponent lends reaction row 205 from its base form.
    testenv::clearContent(lender);
    // The value 77 marks the lent row. A form change that failed to bring the opponent's reactions
    // along would leave something else in row 205.
    lender.forms[0].animations[205].defined = 1;
    lender.forms[0].animations[205].steps[0] = 77;
    fighter.rival = &lender;
    foe.exported_rows[5] = 0;
  }

  FighterContent& lender = testenv::contentFor(cmd::foeWarrior);

  // Which form's sprite sheet the fighter holds now, and that the opponent's reactions and
  // the opponent's re-import came with it.
  void expectSheet(const char* image) {
    // Looks at the result through the fighter's own accessors, so it tests what is in play and not
    // what was loaded. The reset clears foe, so a refresh_imports of 1 must come from the case at
    // hand.
    EXPECT_STREQ(fighter.Sheet().images[0].file, image);
    EXPECT_EQ(fighter.Row(205).steps[0], 77);
    EXPECT_EQ(foe.refresh_imports, 1);
  }
};

// At most one form is lost in a tick. With ki 45, form 2 falls to 1 because 45 is below 100, and
// the next tick falls to 0 because it is below 50. With 99 the second step does not happen, and
// exactly 50 is enough to keep form 1. Race 0 loses nothing even at 0 ki.
TEST_F(FormTest, AFighterBeingHitLosesFormsWhileItsKiIsLow) {
  struct Case {
    int32_t race, form, ki;
    std::vector<int32_t> forms;  // after each tick
  } cases[] = {
      {1, 2, 45, {1, 0}},  // below 100, then below 50
      {1, 2, 99, {1, 1}},
      {1, 1, 50, {1}},
      {0, 2, 0, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.race) + " " + std::to_string(c.form) + " " +
                 std::to_string(c.ki));
    resetFighter();
    fighter.race = c.race;
    fighter.form = c.form;
    // State 4 is being hit, the condition for losing forms here. No key is held, so no chord can
    // be behind the change.
    fighter.status.state = 4;
    fighter.status.ki = c.ki;
    for (int32_t form : c.forms) {
      tick();
      EXPECT_EQ(fighter.form, form);
    }
    if (c.forms[0] != c.form) expectSheet("k\\base.bmp");
    // Losing a form this way costs no ki, unlike the chords.
    EXPECT_EQ(fighter.status.ki, c.ki);
  }
  EXPECT_TRUE(logLines().empty());
}

// Going up takes race 1, a form left to reach, all 300 ki and a regeneration already paid out; it
// leaves 100 ki in form 1 and 200 in form 2. Going down turns half the ki into life, 200 + 80 / 2
// = 240, stopping at 300. A refused down chord still acts as a Ki Shot, which is where 80 - 3 = 77
// comes from.
TEST_F(FormTest, KeyChordsRaiseAndDropTheForm) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t race, form, ki, life, regenerated, state;
    int32_t formAfter, kiAfter, lifeAfter, stateAfter;
    const char* image;  // of the sheet loaded by a form change
  } cases[] = {
      {"up chord", {kFist, kFoot}, 1, 0, 300, 200, 1, 0, 1, 100, 200, 0, "k\\one.bmp"},
      {"up chord in flight", {kFist, kFoot}, 1, 1, 300, 200, 1, 3, 2, 200, 200, 3, "k\\two.bmp"},
      {"up chord before a regeneration", {kFist, kFoot}, 1, 0, 300, 200, 0, 0, 0, 300, 200, 6, ""},
      {"up chord short of full ki", {kFist, kFoot}, 1, 0, 299, 200, 1, 0, 0, 299, 200, 6, ""},
      {"up chord at the top form", {kFist, kFoot}, 1, 2, 300, 200, 1, 0, 2, 300, 200, 6, ""},
      {"up chord of race 0", {kFist, kFoot}, 0, 0, 300, 200, 1, 0, 0, 300, 200, 6, ""},
      {"down chord", {kKiShot, kPowerup}, 1, 1, 80, 200, 1, 0, 0, 0, 240, 0, "k\\base.bmp"},
      {"down chord near full life",
       {kKiShot, kPowerup},
       1,
       1,
       80,
       280,
       1,
       0,
       0,
       0,
       300,
       0,
       "k\\base.bmp"},
      {"down chord before a regeneration",
       {kKiShot, kPowerup},
       1,
       1,
       80,
       200,
       0,
       0,
       1,
       77,
       200,
       0,
       ""},
      {"down chord of race 0", {kKiShot, kPowerup}, 0, 1, 80, 200, 1, 0, 1, 77, 200, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetFighter();
    fighter.race = c.race;
    fighter.form = c.form;
    fighter.status.ki = c.ki;
    fighter.status.life = c.life;
    fighter.ki_regenerated = c.regenerated;
    if (c.state == 3) airborne(3);
    // Row and position start at 5, so the zeros expected after going up must have been written by
    // the change.
    fighter.status.anim = fighter.status.anim_pos = 5;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.form, c.formAfter);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.life, c.lifeAfter);
    EXPECT_EQ(fighter.status.state, c.stateAfter);
    bool changed = c.formAfter != c.form;
    // A change uses up the regeneration, so the next chord has to wait for another one. A refused
    // chord leaves the mark as it was.
    EXPECT_EQ(fighter.ki_regenerated, changed ? 0 : c.regenerated);
    if (!changed) continue;
    EXPECT_EQ(fighter.Row(205).steps[0], 77);
    EXPECT_EQ(foe.refresh_imports, 1);
    bool up = c.formAfter > c.form;
    // Only going up holds the opponent still; dropping a form gives no such pause.
    EXPECT_EQ(fighter.status.freeze_opponent, up ? 1 : 0);
    if (up) {
      EXPECT_EQ(fighter.status.anim, 0);
      EXPECT_EQ(fighter.status.anim_pos, 0);
    }
    EXPECT_STREQ(fighter.Sheet().images[0].file, c.image);
  }
}

// Kind 'L' trades ki for half its amount in life, rounded down: 81 gives 40, so 200 becomes 240. A
// single point of ki is worth no life and is kept. Kind 'S' also empties the ki but gives no life
// for it, and marks the new form as timed.
TEST_F(FormTest, MeteoMovesRaiseTheForm) {
  struct Case {
    char kind;
    int32_t ki;
    int32_t kiAfter, lifeAfter, timed;
  } cases[] = {{'L', 81, 0, 240, 0}, {'L', 1, 1, 200, 0}, {'S', 81, 0, 200, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.ki));
    resetFighter();
    setMeteo(0, "2", 80, c.kind);
    testenv::formOf(fighter).attacks.meteo_count = 1;
    // 99 is the smallest gauge that lets a meteo move start. The move is entered with the single
    // command '2', which the Foot key held below produces.
    fighter.status.meteo = 99;
    fighter.status.ki = c.ki;
    fighter.status.life = 200;
    hold(kFoot, now, now + 1);
    tick();
    EXPECT_EQ(fighter.form, 1);
    expectSheet("k\\one.bmp");
    EXPECT_EQ(fighter.status.anim, 80);
    // Position -1 stands before the first step, so the next advance of the animation lands on step
    // 0.
    EXPECT_EQ(fighter.status.anim_pos, -1);
    EXPECT_EQ(fighter.status.meteo, 0);
    EXPECT_EQ(fighter.status.attack_kind, 4);
    EXPECT_EQ(fighter.status.freeze_opponent, 1);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.life, c.lifeAfter);
    EXPECT_EQ(fighter.status.timed_form, c.timed);
  }
}

// An 'l' frame steps the form by its signed step; a step to a form the fighter does not have
// (or any step of a fighter without forms) is ignored, reported once a battle, and the
// animation goes on where the frame says.
TEST_F(FormTest, AFormFrameNeverStepsOutsideTheFightersForms) {
  struct Case {
    int32_t forms, form, step, formAfter;
    const char* sheet;  // put in play by the change; empty when nothing changed
  } cases[] = {
      {2, 0, 1, 1, "k\\one.bmp"}, {2, 1, 1, 2, "k\\two.bmp"}, {2, 2, -2, 0, "k\\base.bmp"},
      {2, 2, 1, 2, ""},           {2, 0, -1, 0, ""},          {2, 1, 2, 1, ""},
      {0, 0, 1, 0, ""},           {0, 0, 0, 0, ""},
  };
  constexpr int32_t kFormRow = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.forms) + " " + std::to_string(c.form) + " " +
                 std::to_string(c.step));
    // The log outlives a case, and the check at the end compares the whole of it, so every case
    // starts without one.
    std::filesystem::remove("VTLerrorlog.txt");
    resetFighter();
    fighter.form_count = c.forms;
    fighter.form = c.form;
    // Copied from the stance frame so that the fields not set below hold usable values. The number
    // 60 serves as both the row and the frame it plays.
    testenv::formOf(fighter).frames[kFormRow] = testenv::formOf(fighter).frames[1];
    testenv::formOf(fighter).frames[kFormRow].event = 'l';
    // On an 'l' frame the sprite field holds the signed form step and not a picture number.
    testenv::formOf(fighter).frames[kFormRow].sprite = c.step;
    testenv::formOf(fighter).frames[kFormRow].dx = 1;  // then the stance, from its start
    testenv::formOf(fighter).frames[kFormRow].dy = -1;
    testenv::formOf(fighter).animations[kFormRow] = testenv::formOf(fighter).animations[1];
    testenv::formOf(fighter).animations[kFormRow].steps[0] = kFormRow;
    const bool changes = c.sheet[0] != '\0';
    const std::string before = fighter.Sheet().images[0].file;
    // A refused step is played twice in the same battle; the single log line expected below shows
    // that the second one was not reported. A step that works is played once, as another pass
    // would step the form again.
    for (int pass = 0; pass < (changes ? 1 : 2); ++pass) {
      fighter.status.anim = kFormRow;
      // Back to before the first step, or the advance would move past the form frame and never act
      // on it.
      fighter.status.anim_pos = -1;
      fighter.hold_first_frame = 0;
      fighter.Advance_Animation(foe, gameRandom);
      EXPECT_EQ(fighter.form, c.formAfter);
      EXPECT_EQ(fighter.Sheet().images[0].file, changes ? std::string(c.sheet) : before);
      EXPECT_EQ(fighter.status.anim, 1);
      EXPECT_EQ(fighter.status.anim_pos, -1);
    }
    if (changes) {
      expectSheet(c.sheet);
      EXPECT_TRUE(logLines().empty());
    } else {
      EXPECT_EQ(foe.refresh_imports, 0);
      const std::string line = "Tester: a form change by " + std::to_string(c.step) +
                               " would reach form " + std::to_string(c.form + c.step) +
                               ", which it does not have.";
      EXPECT_EQ(logLines(), std::vector<std::string>{line});
    }
  }
}
