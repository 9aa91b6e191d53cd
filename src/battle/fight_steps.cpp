// Steps the battle and training loops share.
#include "battle/fight_steps.h"

#include <iterator>
#include <string>
#include <string_view>

#include "content/image_cache.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "opponent/computer_opponent.h"
#include "shell/content_failure.h"
#include "shell/error_log.h"
#include "shell/random.h"

namespace {

// The identity file of a roster entry; an entry the roster does not hold loads nothing.
bool loadFighter(FighterContent& c, int32_t index, const char* failure) {
  // Both ends are checked before roster.entries is indexed: with a count of 5, -1 and 5 are
  // refused and 0 to 4 pass.
  if (index < 0 || index >= roster.count) {
    NoteContentFailure("clist.cfg", ("has no character " + std::to_string(index)).c_str());
    LogError(failure);
    return false;
  }
  if (!c.get_data(roster.entries[index].idPath)) {
    LogError(failure);
    return false;
  }
  return true;
}

// An empty path and the literal word undefined both mean no file; the string_view makes this
// compare characters, not pointers.
bool defined(const char* path) { return path[0] != '\0' && std::string_view(path) != "undefined"; }

}  // namespace

// Stops at the first failure and undoes nothing, so what loaded before it stays in the set's
// objects until ReleaseFightContent.
bool LoadFightContent(FightSet& set, int32_t first, int32_t second) {
  FighterContent& w1 = *set.content1;
  FighterContent& w2 = *set.content2;
  if (!loadFighter(w1, first, "warrior1 get_data failed!")) return false;
  if (!loadFighter(w2, second, "warrior2 get_data failed!")) return false;
  if (!w1.get_images()) {
    LogError("warrior1 get_images failed!");
    return false;
  }
  if (!w2.get_images()) {
    LogError("warrior2 get_images failed!");
    return false;
  }
  // Every picture the fighters use is a surface now; the decoded bitmaps can go.
  ClearImageCache();
  // Nothing from here on can fail the load: the sound banks' outcome is not looked at, and
  // Stage::Load returns true even without a picture.
  w1.Load_Sound_Bank();
  w2.Load_Sound_Bank();
  // The stage is always the second fighter's, whichever side the player is on.
  set.stage->Load(w2.id.bmp);
  return true;
}

// Fighters are bound only once all content has loaded, so a failed load leaves the state as it
// was. Each gets its own content first and the opponent's second.
bool LoadFight(FightSet& set, BattleState& state, int32_t first, int32_t second) {
  if (!LoadFightContent(set, first, second)) return false;
  state.warriors[0].Bind(*set.content1, set.content2);
  state.warriors[1].Bind(*set.content2, set.content1);
  set.effects->MakeImages();
  return true;
}

void ReleaseFightContent(FightSet& set) {
  set.content1->free_images();
  set.content2->free_images();
  set.content1->Free_Sound_Bank();
  set.content2->Free_Sound_Bank();
  set.stage->Release();
}

void ReleaseFight(FightSet& set) {
  set.face->Release();
  ReleaseFightContent(set);
  set.effects->ReleaseImages();
}

// Returns the content's own text, not a copy, so use it while that content is still held. Null
// means neither fighter names a file.
const char* FightMusic(const FighterContent& warrior1, const FighterContent& warrior2) {
  if (defined(warrior2.id.bgm)) return warrior2.id.bgm;
  if (defined(warrior1.id.bgm)) return warrior1.id.bgm;
  return nullptr;
}

namespace {

// The step's after-images and sparks, attacker by attacker.
void addSights(const BattleState& state, const SparkStarts& sparks, FrameEvents& events) {
  events.sight_count = 0;
  auto add = [&](const SightEvent& e) {
    // Once the array is full, further sights are dropped; the count never passes the array's size.
    if (events.sight_count < int32_t(std::size(events.sights)))
      events.sights[events.sight_count++] = e;
  };
  for (int8_t side = 0; side < 2; ++side) {
    const Warrior& w = state.warriors[side];
    if (w.shadow_cast > 0) {
      add({side, SightEventKind::AfterImage, int16_t(w.shadow_cast), w.status.shadow.dst_rect.left,
           w.status.shadow.dst_rect.top});
    }
    // A slot of -1 means the side started no spark this frame, which is also what both sides hold
    // when the rules turn sparks off.
    const int32_t slot = sparks.slot[side];
    if (slot >= 0 && slot < kEffectSlots) {
      const Effect& e = state.sparks.slots[slot];
      add({side, SightEventKind::Spark, int16_t(e.anim), e.x, e.y});
    }
  }
}

}  // namespace

void StepBattle(BattleState& state, const FightSet& set, const StepRules& rules,
                const FrameInput& input, FrameEvents& events) {
  Warrior& w1 = state.warriors[0];
  Warrior& w2 = state.warriors[1];
  set.stage->Update(state.camera, w1.status, w2.status);
  // Must follow the camera's update, which works out the floor anew: a picture 400 high with
  // camera_y 200 puts it at 400 - 20 - 200 = 180.
  w1.ground_y = w2.ground_y = state.camera.ground_y;
  if (rules.lifeMeteo) StepLifeMeteo(state.gauges, w1.status, w2.status);
  UpdateFighters(w1, w2, rules.enabled, rules.human1, rules.human2, state.warrior1_first, input,
                 state.random);
  // The fighters' sounds, in the order they were updated.
  events.sound_count = 0;
  // Read after UpdateFighters, which may just have changed warrior1_first; a value of 0 gives the
  // order 1, 0.
  const int8_t order[2] = {int8_t(state.warrior1_first ? 0 : 1),
                           int8_t(state.warrior1_first ? 1 : 0)};
  for (int8_t side : order) {
    // The second fighter's sounds go behind the first's: after 3 events it writes from index 3,
    // with room for 3 fewer than the array holds.
    const int32_t room = int32_t(std::size(events.sounds)) - events.sound_count;
    events.sound_count +=
        Sound_Events(state.warriors[side], side, events.sounds + events.sound_count, room);
  }
  SparkStarts sparks = {{-1, -1}};
  // Uses the same generator as the fighters, after them; swapping the two steps would change the
  // numbers each draws and so break repeatable fights.
  if (rules.sparks) sparks = set.effects->Update(state.sparks, w1.status, w2.status, state.random);
  addSights(state, sparks, events);
  if (rules.ki) StepKi(state.gauges, w1.status, w2.status);
  ++state.frame;
}

bool DrawBattle(const BattleState& state, const FightSet& set, const StepRules& rules) {
  const WarriorStatus& s1 = state.warriors[0].status;
  const WarriorStatus& s2 = state.warriors[1].status;
  if (!set.stage->Draw(state.camera)) return false;
  if (rules.lifeMeteo && !set.face->DrawLifeMeteo(state.gauges, s1, s2)) return false;
  // The fighter updated second is drawn on top; both are drawn before any ki shot.
  const Warrior& a = state.warriors[state.warrior1_first ? 0 : 1];
  const Warrior& b = state.warriors[state.warrior1_first ? 1 : 0];
  // The chain stops at the first failed blit, leaving the back buffer partly drawn.
  if (!Draw_Warrior(a) || !Draw_Warrior(b) || !Draw_Shots(a) || !Draw_Shots(b)) return false;
  if (rules.sparks && !set.effects->Draw(state.sparks)) return false;
  return !rules.ki || set.face->DrawKi(state.gauges);
}

void UpdateFighters(Warrior& warrior1, Warrior& warrior2, int32_t enabled, int32_t human1,
                    int32_t human2, int32_t& warrior1First, const FrameInput& input,
                    Random& random) {
  if (warrior1.status.state == kStateHit) warrior1First = 1;
  // Tested second so that it wins when both are hit: the flag goes to 1, then to 0. With neither
  // hit it keeps its last value.
  if (warrior2.status.state == kStateHit) warrior1First = 0;
  Warrior& a = warrior1First ? warrior1 : warrior2;
  Warrior& b = warrior1First ? warrior2 : warrior1;
  // Steering and input are picked by the same flag as the fighters, so they stay with their side
  // whichever goes first.
  const int32_t humanA = warrior1First ? human1 : human2;
  const int32_t humanB = warrior1First ? human2 : human1;
  const SideInput& inputA = input.sides[warrior1First ? 0 : 1];
  const SideInput& inputB = input.sides[warrior1First ? 1 : 0];
  // The order matters: a reacts to b's status from before this frame's update, while b already
  // sees a's new one.
  a.Update(enabled, humanA, b.status, inputA, AI_Control, random);
  b.Update(enabled, humanB, a.status, inputB, AI_Control, random);
  // Shots wait until both fighters have been updated, so each is tested against the opponent's
  // status as updated this frame.
  a.UpdateShots(b.status);
  b.UpdateShots(a.status);
}

// A missing primary surface counts as a failed flip and logs the same message.
bool FlipOrLog() {
  if (display.primary == nullptr ||
      display.primary->Flip(nullptr, platform::DDFLIP_WAIT) != kOk) {
    LogError("FrontBuff Flip Failed!");
    return false;
  }
  return true;
}

MenuWait WaitForMenuKey(void (*draw)(const Font&), const Font& font, uint8_t& key) {
  WaitForHeldKeysUp();
  // The key is the one the read that saw it gives: read again, a tap could be gone already.
  while ((key = DIGetMenuKey()) == 0) {
    // Tested before the keyboard, so a closed window is reported as Closed even if the keyboard
    // has failed too. On either exit key is 0.
    if (QuitPending()) return MenuWait::Closed;
    if (KeyboardFailed()) return MenuWait::Failed;
    draw(font);
    if (!FlipOrLog()) return MenuWait::Failed;
    KeyWaitRest();
  }
  return MenuWait::Pressed;
}
