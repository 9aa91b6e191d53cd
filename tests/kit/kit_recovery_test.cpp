// What the first tournament opponents show while a strike of theirs leaves them open: read from
// the animation rows and sprite sheets the kit wrote, as the game loads them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/roster.h"
#include "fighter/fighter_rules.h"
#include "fighter/warrior.h"
#include "platform/paths.h"
#include "support/fighter_content.h"
#include "support/kit_data.h"

namespace {

Warrior fighter;

// The bytes of the picture a sprite shows; empty for a sprite without one.
std::vector<uint8_t> picture(const SpriteSheet& sheet, int32_t sprite) {
  std::vector<uint8_t> bytes;
  if (sprite < 0 || sprite >= kMaxSprites) return bytes;
  const int32_t image = sheet.sprites[sprite].image;
  if (image < 0 || image >= kMaxImages) return bytes;
  platform::readFile(sheet.images[image].file, bytes, size_t(1) << 24);
  return bytes;
}

// The pictures of the rows a fighter stands, walks, crouches and jumps in, free to act.
std::set<std::vector<uint8_t>> stillPictures(const LoadedForm& form) {
  std::set<std::vector<uint8_t>> still;
  for (int32_t r = kRowStance; r <= kRowJumpBack; ++r) {
    const AnimationRow& row = form.animations[r];
    for (int32_t p = 0; p <= row.last && p < kRowValues; ++p)
      still.insert(picture(form.sheet, form.frames[row.steps[p]].sprite));
  }
  return still;
}

// The frames of each row after its first blow or shot in which the fighter cannot act yet: how
// many, and the positions of those that show a still picture.
struct Locked {
  std::map<int32_t, int32_t> frames;
  std::map<int32_t, std::vector<int32_t>> still;
};

Locked lockedAfterABlow(const LoadedForm& form) {
  const std::set<std::vector<uint8_t>> still = stillPictures(form);
  Locked locked;
  for (int32_t r = 0; r < kMaxAnimations; ++r) {
    const AnimationRow& row = form.animations[r];
    if (!row.defined) continue;
    bool struck = false;
    for (int32_t p = 0; p <= row.last && p < kRowValues; ++p) {
      const FrameRecord& f = form.frames[row.steps[p]];
      if (f.event == 'F') {  // the shots' rows follow the firing frame
        struck = true;
        p += f.shot_count;
        continue;
      }
      if ((f.event == 'A' || f.event == 'H') && f.hit_class != 'x') struck = true;
      const bool shown =
          f.sprite >= 0 && f.event != '@' && f.event != 'R' && f.event != 'p' && f.event != 'l';
      if (struck && shown && f.control == 0) {
        ++locked.frames[r];
        if (still.count(picture(form.sheet, f.sprite))) locked.still[r].push_back(p);
      }
      if (f.event == 'H') ++p;  // the follow-up row's number stands behind the frame
    }
  }
  return locked;
}

}  // namespace

// A first opponent's strike, standing, crouching or in the air, and its specials and Meteo
// combos, never show its stance, walk, crouch or jump picture while it cannot act after the blow,
// in any form: the opening is there to be seen. Every other fighter still stands in its stance
// there, which shows the check finds such frames.
TEST_F(KitGameTest, FirstOpponentsShowTheirOpeningsAfterEveryStrike) {
  FighterContent& kc = testenv::contentFor(fighter);
  testenv::clearContent(kc);
  for (int32_t c = 0; c < roster.count; ++c) {
    const RosterEntry& e = roster.entries[c];
    SCOPED_TRACE(e.name);
    // The tournament opens against fighter 4, or 0 for a player on fighters 4 to 7.
    const bool first = c == 0 || c == 4;
    kc.free_images();
    ASSERT_TRUE(kc.get_data(e.idPath));
    for (int32_t form = 0; form <= kc.form_count; ++form) {
      SCOPED_TRACE("form " + std::to_string(form));
      const LoadedForm& played = kc.forms[form];
      ASSERT_FALSE(stillPictures(played).count({})) << "a still frame without a picture";
      const Locked locked = lockedAfterABlow(played);
      if (!first) {
        EXPECT_TRUE(locked.still.count(kRowFist));
        continue;
      }
      for (int32_t row : {kRowFist, kRowFoot, kRowLowFist, kRowLowFoot, kRowJumpFist, kRowJumpFoot})
        EXPECT_TRUE(locked.frames.count(row)) << "row " << row;
      for (const auto& [row, positions] : locked.still) {
        std::string at;
        for (int32_t p : positions) at += " " + std::to_string(p);
        ADD_FAILURE() << "row " << row << " shows a still picture at positions" << at;
      }
    }
  }
  kc.free_images();
}
