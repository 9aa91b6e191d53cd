// The kit's fighters in fair fights: a player holding back blocks every strike and special of
// every character, every big ki attack fired from the starting distance hits, and every freezing
// move's sounds end with its animation. Each attack is entered as a player enters it, key by key.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound.h"
#include "battle/fight.h"
#include "content/roster.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "platform/surface.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace {

constexpr uint16_t bit(Binding b) {
  return uint16_t(1u << b);
}

// The bindings a command letter holds for a fighter facing right (forward is right).
uint16_t keysFor(char c) {
  constexpr uint16_t f = bit(kBindRight), b = bit(kBindLeft), u = bit(kBindUp), d = bit(kBindDown);
  constexpr uint16_t fist = bit(kBindFist), foot = bit(kBindFoot), ki = bit(kBindKiShot);
  constexpr struct {
    char command;
    uint16_t keys;
  } kCommands[] = {
      {'f', f},           {'b', b},
      {'u', u},           {'d', d},
      {'l', u | f},       {'L', u | b},
      {'s', d | f},       {'S', d | b},
      {'1', fist},        {'!', d | fist},
      {'2', foot},        {'@', d | foot},
      {'3', ki},          {'4', bit(kBindKiPowerup)},
      {'t', fist | foot}, {'P', fist | ki},
      {'K', foot | ki},   {'U', bit(kBindTravel) | u},
  };
  for (const auto& command : kCommands)
    if (command.command == c) return command.keys;
  return 0;
}

using Keys = std::vector<uint16_t>;  // the attacker's bindings, a frame each

// A listed move's sequence (stored newest first) entered one command a frame, the last held
// for a second frame.
Keys entered(const char* seq, int32_t len) {
  Keys keys;
  for (int32_t i = len - 1; i >= 0; --i) keys.push_back(keysFor(seq[i]));
  keys.push_back(keys.back());
  return keys;
}

// What a move's footing asks first: a jump, or a take-off into flight.
Keys footingFor(char kind) {
  if (kind == 'J') return {keysFor('u'), keysFor('u'), 0, 0};
  if (kind == 'F') return {keysFor('U'), keysFor('U'), keysFor('U'), 0, 0};
  return {};
}

struct Attack {
  std::string name;
  Keys keys;
  int32_t kind;  // 1 strike, 2 special, 3 big ki attack
};

// Is an attack on its way: a blow shown (hitting or winding up) or a shot alive?
bool threatens(const WarriorStatus& s) {
  if (s.current_frame.event == 'A' || s.current_frame.event == 'H') return true;
  for (const Shot& shot : s.shots)
    if (shot.live) return true;
  return false;
}

// Does a row hit or fire anything?
bool attacks(const LoadedForm& form, int32_t row) {
  const AnimationRow& r = form.animations[row];
  for (int32_t p = 0; p <= r.last && p < kRowValues; ++p) {
    const int32_t n = r.steps[p];
    if (n < 0 || n >= kMaxFrames) continue;
    const FrameRecord& f = form.frames[n];
    if (f.event == 'F' || ((f.event == 'A' || f.event == 'H') && f.hit_class != 'x')) return true;
  }
  return false;
}

std::vector<Attack> attacksOf(const FighterContent& c) {
  std::vector<Attack> list = {
      {"punch", {keysFor('1'), keysFor('1')}, 1},
      {"kick", {keysFor('2'), keysFor('2')}, 1},
      {"low punch", {keysFor('d'), keysFor('!'), keysFor('!')}, 1},
      {"low kick", {keysFor('d'), keysFor('@'), keysFor('@')}, 1},
      {"jump punch", {keysFor('u'), keysFor('u'), 0, 0, 0, keysFor('1'), keysFor('1')}, 1},
      {"jump kick", {keysFor('u'), keysFor('u'), 0, 0, 0, keysFor('2'), keysFor('2')}, 1},
  };
  const LoadedForm& base = c.forms[0];
  const AttackTable& table = base.attacks;
  for (int32_t i = 0; i < table.special_count && i < kMaxSpecials - 1; ++i) {
    const SpecialEntry& m = table.specials[i];
    if (!attacks(base, m.animation)) continue;
    Keys keys = footingFor(m.kind);
    const Keys move = entered(m.seq, m.len);
    keys.insert(keys.end(), move.begin(), move.end());
    list.push_back({"special " + std::string(m.seq, size_t(m.len)), keys, 2});
  }
  for (int32_t i = 0; i < table.bigkiattack_count && i < kMaxBigKiAttacks - 1; ++i) {
    const bigkiattack& m = table.bigkiattacks[i];
    if (m.kind != 'C' && !attacks(base, m.animation)) continue;
    Keys keys = footingFor(m.kind);
    Keys move = entered(m.seq, m.len);
    // A chargeable one is charged a while, then let go.
    if (m.kind == 'C') move.insert(move.end(), 20, move.back());
    keys.insert(keys.end(), move.begin(), move.end());
    list.push_back({"big ki attack " + std::string(m.seq, size_t(m.len)), keys, 3});
  }
  return list;
}

}  // namespace

class KitFightTest : public KitGameTest {
 protected:
  // Both fighters on the ground in their stance, steered by players.
  static BattleState ready(Fight& fight) {
    for (int32_t i = 0; i < 200; ++i) {
      const BattleState& s = fight.state;
      if (s.warriors[0].status.anim == kRowStance && s.warriors[1].status.anim == kRowStance) break;
      fight.Step(kPlayers, {IdleInput(), IdleInput()});
    }
    return fight.state;
  }

  struct Outcome {
    bool hit = false;      // the defender played a hit
    bool blocked = false;  // the defender blocked
    int32_t blocking = 0;  // frames it spent blocking
    int32_t lost = 0;      // life the defender lost
  };

  // The fight from start with the fighters' centres gap apart about the screen's middle, the
  // left one facing right.
  static void place(Fight& fight, const BattleState& start, int32_t gap) {
    fight.state = start;
    WarriorStatus& a = fight.state.warriors[0].status;
    WarriorStatus& d = fight.state.warriors[1].status;
    a.x = 160 - gap / 2;
    d.x = a.x + gap;
    a.facing_left = 0;
    d.facing_left = 1;
  }

  // One attack by the left fighter from centres gap apart, the right one standing, or holding
  // back while the attack comes, over three seconds.
  static Outcome run(Fight& fight, const BattleState& start, const Keys& keys, int32_t gap,
                     bool guard) {
    place(fight, start, gap);
    Warrior& a = fight.state.warriors[0];
    Warrior& d = fight.state.warriors[1];
    a.status.ki = d.status.ki = kMaxPoints;
    const int32_t life = d.status.life;
    Outcome out;
    for (int32_t t = 0; t < 210; ++t) {
      SideInput attacker = IdleInput(), defender = IdleInput();
      if (t < int32_t(keys.size())) attacker.keys = keys[size_t(t)];
      // The defender holds away from the attacker, on whichever side it is, while threatened.
      if (guard && threatens(a.status))
        defender.keys = bit(a.status.x > d.status.x ? kBindLeft : kBindRight);
      fight.Step(kPlayers, {attacker, defender});
      out.hit = out.hit || d.status.state == kStateHit;
      out.blocked = out.blocked || d.status.state == kStateBlocking;
      if (d.status.state == kStateBlocking) ++out.blocking;
    }
    out.lost = life - d.status.life;
    return out;
  }

  static constexpr StepRules kPlayers = {true, true, true, 1, 1, 1};
};

TEST_F(KitFightTest, AHeldGuardBlocksEveryStrikeAndSpecial) {
  for (int32_t c = 0; c < roster.count; ++c) {
    SCOPED_TRACE(roster.entries[c].name);
    Fight fight;
    ASSERT_TRUE(fight.Start(c, (c + 4) % roster.count, 1));
    const BattleState start = ready(fight);
    for (const Attack& attack : attacksOf(*fight.set.content1)) {
      if (attack.kind == 3) continue;
      SCOPED_TRACE(attack.name);
      bool connects = false, blocks = false;
      for (int32_t gap = 30; gap <= 120; gap += 10) {
        SCOPED_TRACE("centres " + std::to_string(gap) + " apart");
        if (!run(fight, start, attack.keys, gap, false).hit) continue;
        connects = true;
        // Holding back may also step out of reach; what reaches the guard is blocked.
        const Outcome guarded = run(fight, start, attack.keys, gap, true);
        EXPECT_FALSE(guarded.hit);
        blocks = blocks || guarded.blocked;
        // Blocked strikes cost nothing; a blocked special at most a point a blow.
        if (attack.kind == 1) {
          EXPECT_EQ(guarded.lost, 0);
        } else {
          EXPECT_LE(guarded.lost, guarded.blocking);
        }
      }
      EXPECT_TRUE(connects) << "it never reaches a standing opponent";
      EXPECT_TRUE(blocks) << "no guard ever blocked it";
    }
  }
}

TEST_F(KitFightTest, EveryBigKiAttackFiredFromTheStartHits) {
  for (int32_t c = 0; c < roster.count; ++c) {
    SCOPED_TRACE(roster.entries[c].name);
    Fight fight;
    ASSERT_TRUE(fight.Start(c, (c + 4) % roster.count, 1));
    const BattleState start = ready(fight);
    const int32_t gap = start.warriors[1].status.x - start.warriors[0].status.x;
    for (const Attack& attack : attacksOf(*fight.set.content1)) {
      if (attack.kind != 3) continue;
      SCOPED_TRACE(attack.name);
      const Outcome out = run(fight, start, attack.keys, gap, false);
      EXPECT_TRUE(out.hit);
      EXPECT_GT(out.lost, 0);
    }
  }
}

namespace {

// The frames a row shows from a position to its end: the shot rows behind a firing frame and
// the follow-up behind an 'H' frame are not shown.
int32_t framesFrom(const LoadedForm& form, int32_t row, int32_t from) {
  const AnimationRow& r = form.animations[row];
  int32_t shown = 0;
  for (int32_t p = 0; p <= r.last && p < kRowValues; ++p) {
    const int32_t n = r.steps[p];
    const FrameRecord* f = n >= 0 && n < kMaxFrames ? &form.frames[n] : nullptr;
    if (p >= from) ++shown;
    if (f != nullptr && f->event == 'F') p += f->shot_count;
    if (f != nullptr && f->event == 'H') ++p;
  }
  return shown;
}

}  // namespace

// A freezing move holds its opponent until its fighter's sounds have ended: each of its cues
// ends, by its sound's length in frames, with the move's row (entrance and form change, big
// ki attacks, Meteo combos that raise the form), in every form.
TEST_F(KitFightTest, FreezingMovesSoundsEndWithTheirRows) {
  int32_t checked = 0;
  for (int32_t c = 0; c < roster.count; ++c) {
    SCOPED_TRACE(roster.entries[c].name);
    Fight fight;
    ASSERT_TRUE(fight.Start(c, c, 1));
    const FighterContent& content = *fight.set.content1;
    for (int32_t f = 0; f <= content.form_count; ++f) {
      const LoadedForm& form = content.forms[f];
      std::vector<int32_t> rows = {kRowEntrance};
      for (int32_t i = 0; i < form.attacks.bigkiattack_count && i < kMaxBigKiAttacks - 1; ++i)
        rows.push_back(form.attacks.bigkiattacks[i].animation);
      for (int32_t i = 0; i < form.attacks.meteo_count && i < kMaxMeteos - 1; ++i) {
        const MeteoEntry& m = form.attacks.meteos[i];
        if (m.kind == 'L' || m.kind == 'S') rows.push_back(m.animation);
      }
      const SoundList& sounds = form.sound_list;
      for (int32_t row : rows) {
        for (int32_t k = 0; k < sounds.cueCount && k < kMaxSoundCues; ++k) {
          const SoundCue& cue = sounds.cues[k];
          if (cue.animation != row) continue;
          const int32_t left = framesFrom(form, row, cue.position);
          for (int32_t s = 0; s < cue.soundCount; ++s) {
            ++checked;
            EXPECT_LE(form.sound_frames[cue.sounds[s]], left)
                << "form " << f << " row " << row << " sound " << sounds.names[cue.sounds[s]];
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 20);
}

namespace {

// The rows of the attacker's picture that reach into the defender's rectangle, where a blow
// lands (none: 0, -1).
std::pair<int32_t, int32_t> contactRows(const Warrior& a, const WarriorStatus& d) {
  std::pair<int32_t, int32_t> rows = {0, -1};
  const platform::Surface* image = a.Form_Surface(a.shown_image);
  if (image == nullptr) return rows;
  const platform::Rect& src = a.status.src_rect;
  const platform::Rect& dst = a.status.dst_rect;
  const bool mirrored = a.mirror == 'h' || a.mirror == 'b';
  const int32_t left = std::max(dst.left, d.dst_rect.left);
  const int32_t right = std::min(dst.right, d.dst_rect.right);
  for (int32_t y = dst.top; y < dst.bottom; ++y) {
    const int32_t sy = src.top + (y - dst.top);
    for (int32_t x = left; x < right; ++x) {
      const int32_t sx = mirrored ? src.right - 1 - (x - dst.left) : src.left + (x - dst.left);
      if (image->row(sy)[sx] == image->colorKey()) continue;
      if (rows.first > rows.second) rows.first = y;
      rows.second = y;
      break;
    }
  }
  return rows;
}

}  // namespace

// A strike's spark shows where the strike meets the opponent: its centre is within a spark's
// half size (the kit's are 11 to 35 pixels) of the rows of the attacker's picture that reach
// into the opponent. The hit class picks the height: the top of the opponent's picture, its
// middle or its feet.
TEST_F(KitFightTest, StrikesSparkWhereTheyLand) {
  constexpr int32_t kSlack = 12;
  for (int32_t c = 0; c < roster.count; ++c) {
    SCOPED_TRACE(roster.entries[c].name);
    Fight fight;
    ASSERT_TRUE(fight.Start(c, (c + 4) % roster.count, 1));
    const BattleState start = ready(fight);
    for (const Attack& attack : attacksOf(*fight.set.content1)) {
      if (attack.kind != 1) continue;
      SCOPED_TRACE(attack.name);
      bool sparked = false;
      for (int32_t gap = 30; gap <= 80 && !sparked; gap += 10) {
        place(fight, start, gap);
        const Warrior& a = fight.state.warriors[0];
        const Warrior& d = fight.state.warriors[1];
        for (int32_t t = 0; t < 60 && !sparked; ++t) {
          SideInput in = IdleInput();
          if (t < int32_t(attack.keys.size())) in.keys = attack.keys[size_t(t)];
          fight.Step(kPlayers, {in, IdleInput()});
          for (int32_t i = 0; i < fight.events.sight_count; ++i) {
            const SightEvent& e = fight.events.sights[i];
            if (e.side != 0 || e.kind != SightEventKind::Spark) continue;
            sparked = true;
            const auto [top, bottom] = contactRows(a, d.status);
            ASSERT_LE(top, bottom) << "no part of the picture reaches the opponent";
            EXPECT_GE(e.y, top - kSlack) << "contact rows " << top << " to " << bottom;
            EXPECT_LE(e.y, bottom + kSlack) << "contact rows " << top << " to " << bottom;
          }
        }
      }
      EXPECT_TRUE(sparked);
    }
  }
}

namespace {

// The damage of a fighter's standing punch: its row's hitting frame.
int32_t punchDamage(const LoadedForm& form) {
  const AnimationRow& r = form.animations[15];
  for (int32_t p = 0; p <= r.last && p < kRowValues; ++p) {
    const FrameRecord& f = form.frames[r.steps[p]];
    if (f.event == 'A' && f.hit_class != 'x') return f.damage;
  }
  return 0;
}

}  // namespace

// The first tournament opponents' ki ball cannot hurt up close and hits three times as hard as a
// punch once it has flown; every other fighter's hits at any distance as hard as a punch.
TEST_F(KitFightTest, FirstOpponentsKiBallNeedsRoom) {
  const Keys shot = {keysFor('3'), keysFor('3')};
  for (int32_t c = 0; c < roster.count; ++c) {
    const std::string name = roster.entries[c].name;
    SCOPED_TRACE(name);
    const bool first = name == "Korrin" || name == "Riven";
    Fight fight;
    ASSERT_TRUE(fight.Start(c, (c + 4) % roster.count, 1));
    const BattleState start = ready(fight);
    const int32_t punch = punchDamage(fight.set.content1->forms[0]);
    ASSERT_GT(punch, 0);
    for (int32_t gap : {30, 40, 50}) {
      SCOPED_TRACE("centres " + std::to_string(gap) + " apart");
      const Outcome close = run(fight, start, shot, gap, false);
      EXPECT_EQ(close.hit, !first);
      EXPECT_EQ(close.lost, first ? 0 : punch);
    }
    const int32_t startGap = start.warriors[1].status.x - start.warriors[0].status.x;
    const Outcome far = run(fight, start, shot, startGap, false);
    EXPECT_TRUE(far.hit);
    EXPECT_EQ(far.lost, (first ? 3 : 1) * punch);
  }
}

// A knocked-out fighter lies in its knock-out row, which starts again from its first frame for
// as long as it lies there, through the winner's whole phase: its cry starts once a knock-out,
// whoever the fighter is.
TEST_F(KitFightTest, TheKnockOutCryStartsOncePerKnockOut) {
  for (int32_t c = 0; c < roster.count; ++c) {
    SCOPED_TRACE(roster.entries[c].name);
    Fight fight;
    ASSERT_TRUE(fight.Start(c, (c + 1) % roster.count, 1));
    // Knocked out standing in its stance: its life gone, the fighter falls when the stance ends.
    int32_t cries = 0;
    bool down = false;
    const FrameInput idle = {IdleInput(), IdleInput()};
    FrameEvents events;
    for (int32_t frames = 0; frames < 30000; ++frames) {
      Warrior& w = fight.state.warriors[0];
      if (!down && w.status.alive && w.status.anim == kRowStance) w.status.life = 0;
      if (!fight.Step(idle, events)) break;
      down = down || !w.status.alive;
      const SoundList& sounds = w.Sounds();
      for (int32_t i = 0; i < events.sound_count; ++i) {
        const SoundEvent& e = events.sounds[i];
        if (e.side != 0 || e.kind != SoundEventKind::Start || e.number < 0 ||
            e.number >= sounds.count)
          continue;
        if (std::string(sounds.names[e.number]).find("ko.wav") != std::string::npos) ++cries;
      }
    }
    ASSERT_TRUE(down) << "never knocked out";
    EXPECT_TRUE(fight.Over()) << "the battle ran to its end";
    EXPECT_EQ(cries, 1);
  }
}
