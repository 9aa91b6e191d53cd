// Training's observer: inputs, listed moves, frame data and damage, read off the fight.
#include "training/training_observer.h"

#include <algorithm>
#include <cstring>

#include "training/overlay_canvas.h"

namespace {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;

// Turns successive fight states into input logs, damage totals and move timings for each side.
// Before stores the opponent's life and state, and After compares them with the state the step
// left, so the two must bracket the same step. Within After, observeInputs must run ahead of
// observeMove: both detect a new animation row by comparing with Track::shownAnim, and observeMove
// overwrites it. The remaining Track fields carry a move or combo from one frame to the next,
// while SideView holds the results to show.
bool hitting(const FrameRecord& f) {
  return (f.event == 'A' || f.event == 'H') && f.hit_class != 'x';
}

// Guarding counts too, so a fighter who is made to guard during its own move has that move closed
// as cancelled.
bool beingHit(const Warrior& w) {
  return w.status.state == kStateHit || w.status.state == kStateBlocking;
}

// The arrow of a screen direction: dx -1 left, 1 right; dy -1 up, 1 down.
char arrowOf(int32_t dx, int32_t dy) {
  if (dy < 0) return dx < 0 ? kArrowUpLeft : dx > 0 ? kArrowUpRight : kArrowUp;
  if (dy > 0) return dx < 0 ? kArrowDownLeft : dx > 0 ? kArrowDownRight : kArrowDown;
  return dx < 0 ? kArrowLeft : dx > 0 ? kArrowRight : 0;
}

// A facing-relative direction (forward 1, back -1) on the screen.
int32_t screenX(int32_t forward, bool facingLeft) {
  // Forward is 1 whichever way the fighter looks, so facing left turns it into -1, screen left.
  return facingLeft ? -forward : forward;
}

}  // namespace

bool TakesCommands(const Warrior& w) {
  const int32_t s = w.status.state;
  return w.status.current_frame.control == 1 && s != kStateJumping && s != kStateHighJumping &&
         s != kStateHit && s != kStateBlocking;
}

bool RowAttacks(const Warrior& w, int32_t anim) {
  if (w.content == nullptr) return false;
  const AnimationRow& row = w.Row(anim);
  if (row.defined == 0) return false;
  // The last index is inclusive, and kRowValues bounds the walk even if the row claims to be
  // longer.
  for (int32_t i = 0; i <= row.last && i < kRowValues; ++i) {
    const FrameRecord* f = w.Frame_Number(row.steps[i]);
    if (f == nullptr) continue;
    if (f->sprite >= 0 && (hitting(*f) || f->event == 'F')) return true;
    if (f->event == 'F' || f->event == 'H') ++i;  // the entry after names a row, not a frame
  }
  return false;
}

ListedMove FindListedMove(const Warrior& w, int32_t anim) {
  if (w.content == nullptr) return {};
  const AttackTable& t = w.Attacks();
  const int32_t kind = w.status.attack_kind;
  // Gives the first entry whose animation matches, so when two entries share a row the lower index
  // wins; -1 means none.
  auto first = [&](const auto& entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      if (entries[i].animation == anim) return i;
    return -1;
  };
  int32_t index = -1;
  // The attack kind picks a single table to search, so a row that also appears in another table
  // isn't reported under the wrong kind.
  if (kind == 2) index = first(t.specials, t.special_count);
  if (kind == 3) {
    index = first(t.bigkiattacks, t.bigkiattack_count);
    // A charged attack is released into one of its three rows.
    for (int32_t i = 0; index < 0 && i < t.bigkiattack_count; ++i)
      for (int32_t r : t.bigkiattacks[i].charge_anims)
        if (t.bigkiattacks[i].kind == 'C' && r == anim) index = i;
  }
  if (kind == 4) index = first(t.meteos, t.meteo_count);
  return index < 0 ? ListedMove{} : ListedMove{kind, index};
}

std::string CommandText(const char* seq, int32_t len, bool facingLeft) {
  std::string out;
  bool lastWasArrow = false;
  auto word = [&](const char* w) {
    if (!out.empty()) out += ' ';
    out += w;
    lastWasArrow = false;
  };
  // Neighbouring arrows are joined without a space so that a motion reads as one group, while a
  // word before them is set apart. Sequence "1fd" facing right is read from its end: down, right,
  // then a space and FIST.
  auto arrow = [&](int32_t forward, int32_t dy) {
    if (!out.empty() && !lastWasArrow) out += ' ';
    out += arrowOf(screenX(forward, facingLeft), dy);
    lastWasArrow = true;
  };
  // The arrow sticks to its word, and lastWasArrow stays false, so a motion that follows starts a
  // new group after a space.
  auto withArrow = [&](const char* w, int32_t dx, int32_t dy) {
    word(w);
    out += arrowOf(dx, dy);
  };
  for (int32_t i = len - 1; i >= 0; --i) {
    switch (seq[i]) {
      case 'f':
        arrow(1, 0);
        break;
      case 'b':
        arrow(-1, 0);
        break;
      case 'u':
        arrow(0, -1);
        break;
      case 'd':
        arrow(0, 1);
        break;
      case 'l':
        arrow(1, -1);
        break;
      case 'L':
        arrow(-1, -1);
        break;
      case 's':
        arrow(1, 1);
        break;
      case 'S':
        arrow(-1, 1);
        break;
      case 'n':
        word("N");
        break;
      case '1':
        word("FIST");
        break;
      case '!':
        arrow(0, 1);
        word("FIST");
        break;
      case '2':
        word("FOOT");
        break;
      case '@':
        arrow(0, 1);
        word("FOOT");
        break;
      case 't':
        word("FIST+FOOT");
        break;
      case 'P':
        word("FIST+KI");
        break;
      case 'K':
        word("FOOT+KI");
        break;
      case '3':
        word("KI");
        break;
      case '4':
        word("POWER");
        break;
      case '5':
        word("TRAVEL");
        break;
      case 'U':
        withArrow("TRAVEL", 0, -1);
        break;
      case 'D':
        withArrow("TRAVEL", 0, 1);
        break;
      case 'F':
        withArrow("TRAVEL", screenX(1, facingLeft), 0);
        break;
      case 'B':
        withArrow("TRAVEL", screenX(-1, facingLeft), 0);
        break;
      case '6':
        word("FLICK");
        break;
      case 'i':
        withArrow("FLICK", 0, -1);
        break;
      case 'm':
        withArrow("FLICK", 0, 1);
        break;
      case 'j':
        withArrow("FLICK", -1, 0);
        break;
      case 'k':
        withArrow("FLICK", 1, 0);
        break;
      default: {
        // A code with no case is shown as its own character, so the rest of the command stays
        // readable.
        const char unknown[2] = {seq[i], '\0'};
        word(unknown);
      }
    }
  }
  return out;
}

void TrainingObserver::Reset() {
  *this = TrainingObserver();
}

void TrainingObserver::Before(const BattleState& state) {
  for (int32_t s = 0; s < 2; ++s) {
    std::copy(std::begin(state.warriors[s].status.shots), std::end(state.warriors[s].status.shots),
              track_[s].shotsBefore);
    track_[s].lifeBefore = state.warriors[1 - s].status.life;
    track_[s].stateBefore = state.warriors[1 - s].status.state;
  }
}

void TrainingObserver::After(const BattleState& state) {
  for (int32_t s = 0; s < 2; ++s) {
    const Warrior& w = state.warriors[s];
    const Warrior& other = state.warriors[1 - s];
    observeInputs(s, w);
    observeDamage(s, other);
    observeMove(s, w, other);
  }
}

void TrainingObserver::observeInputs(int32_t s, const Warrior& w) {
  const bool left = w.status.facing_left != 0;
  // Opposite directions held together cancel out: forward and back give 1 - 1 = 0, no horizontal
  // arrow.
  const int32_t forward = (w.in_forward != 0) - (w.in_back != 0);
  const int32_t dy = (w.in_down != 0) - (w.in_up != 0);
  InputEntry now;
  now.arrow = arrowOf(screenX(forward, left), dy);
  now.buttons =
      uint8_t((w.in_fist ? kButtonFist : 0) | (w.in_foot ? kButtonFoot : 0) |
              (w.in_kishot ? kButtonKiShot : 0) | (w.in_powerup ? kButtonPowerup : 0) |
              (w.in_travel ? kButtonTravel : 0) | (w.in_flickstep ? kButtonFlickstep : 0));
  SideView& v = view_[s];
  InputEntry& newest = v.inputs[0];
  // An unchanged command lengthens the newest entry instead of adding one. The count is tested
  // first because an unused entry looks just like an idle command, and the first idle frame still
  // needs an entry of its own.
  if (v.inputCount > 0 && newest.arrow == now.arrow && newest.buttons == now.buttons) {
    ++newest.frames;
  } else {
    // Entries are moved from the back so that none is overwritten before it is copied; once the
    // log is full, the oldest drops out.
    for (int32_t i = kInputLogLength - 1; i > 0; --i) v.inputs[i] = v.inputs[i - 1];
    now.frames = 1;
    v.inputs[0] = now;
    if (v.inputCount < kInputLogLength) ++v.inputCount;
  }
  // A listed move started by this frame's command: its row is new and its kind is set.
  Track& t = track_[s];
  const int32_t kind = w.status.attack_kind;
  if (kind >= 2 && kind <= 4 && (w.shown_anim != t.shownAnim || kind != t.attackKind)) {
    // The ground row is tried before the air row, and the first that belongs to a listed move
    // names it. If neither does, lastMove keeps its earlier text.
    for (int32_t anim : {w.status.anim, w.air_anim}) {
      const ListedMove m = FindListedMove(w, anim);
      if (m.kind == 0) continue;
      const AttackTable& table = w.Attacks();
      static const char* const kNames[] = {"", "", "SPECIAL ", "BIG KI ", "METEO "};
      const char* seq = m.kind == 2   ? table.specials[m.index].seq
                        : m.kind == 3 ? table.bigkiattacks[m.index].seq
                                      : table.meteos[m.index].seq;
      const int32_t len = m.kind == 2   ? table.specials[m.index].len
                          : m.kind == 3 ? table.bigkiattacks[m.index].len
                                        : table.meteos[m.index].len;
      const int32_t room = m.kind == 2 ? int32_t(sizeof table.specials[0].seq) - 1
                                       : int32_t(sizeof table.meteos[0].seq) - 1;
      // Tables count from 0 but the text counts from 1, so index 1 of the specials is labelled
      // SPECIAL 2.
      v.lastMove = kNames[m.kind] + std::to_string(m.index + 1) + " " +
                   CommandText(seq, len < 0 ? 0 : (len > room ? room : len), left);
      break;
    }
  }
  t.attackKind = kind;
}

void TrainingObserver::observeMove(int32_t s, const Warrior& w, const Warrior& other) {
  Track& t = track_[s];
  FrameData& fd = view_[s].frames;
  const bool free = TakesCommands(w);
  const bool otherFree = TakesCommands(other);
  const bool rowChanged = w.shown_anim != t.shownAnim;
  t.shownAnim = w.shown_anim;

  if (rowChanged && !beingHit(w) && (!t.move.inMove || t.wasFree) && RowAttacks(w, w.shown_anim)) {
    t.move = Move();
    fd = FrameData();
    fd.started = true;
    fd.row = w.shown_anim;
    t.move.inMove = true;
    t.move.following = true;
  }
  if (t.move.following) {
    ++t.move.frame;
    bool connected = false;
    int32_t firedFrom = -1;
    if (t.move.inMove && beingHit(w)) {
      fd.cancelled = fd.ended = true;
      t.move.inMove = false;
    } else if (t.move.inMove) {
      const FrameRecord& f = w.status.current_frame;
      // A firing frame is never shown: the shots it fires leave on the tick of the frame after
      // it.
      const bool fired = w.next_shot != t.nextShot;
      if (fired) firedFrom = t.nextShot;
      if (hitting(f) || fired) {
        if (t.move.firstHit == 0) t.move.firstHit = t.move.frame;
        t.move.lastHit = t.move.frame;
        fd.hits = true;
        fd.fires = fd.fires || fired;
        fd.startup = t.move.firstHit - 1;
        fd.active = t.move.lastHit - t.move.firstHit + 1;
      }
      // A blow of the move landed: the defender was hit, or guarded, this frame.
      const bool lostLife = other.status.life < t.lifeBefore;
      const bool newlyGuarding =
          other.status.state == kStateBlocking && t.stateBefore != kStateBlocking;
      connected = w.status.hit_landed != 0 || lostLife || newlyGuarding;
    }
    if (followShots(t, fd, w, other, firedFrom)) connected = true;
    if (connected) {
      fd.outcome = other.status.state == kStateBlocking ? FrameData::Outcome::Guarded
                                                        : FrameData::Outcome::Hit;
      t.move.hitAt = t.move.frame;
      t.move.defenderFreeAt = 0;
      fd.advantageKnown = false;
    } else if (fd.outcome != FrameData::Outcome::None && otherFree && t.move.defenderFreeAt == 0) {
      t.move.defenderFreeAt = t.move.frame;
    }
    // Taking commands again ends the move (a firing frame may give them at once).
    if (t.move.inMove && free && t.move.frame > 1) {
      fd.ended = true;
      t.move.inMove = false;
      t.move.freeAt = t.move.frame;
      fd.recovery = t.move.lastHit > 0 ? std::max(0, t.move.frame - t.move.lastHit - 1) : 0;
    }
    // The attacker counts as free from the later of its recovery and the hit: a shot may land
    // long after the attacker could act again.
    if (!t.move.inMove && !fd.cancelled && fd.outcome != FrameData::Outcome::None &&
        t.move.defenderFreeAt > 0 && !fd.advantageKnown) {
      fd.advantageKnown = true;
      fd.advantage = t.move.defenderFreeAt - std::max(t.move.freeAt, t.move.hitAt);
    }
    const bool shotsOut = fd.shotsOut;
    const bool advantageDue =
        fd.outcome != FrameData::Outcome::None && !fd.advantageKnown && !fd.cancelled;
    if (!t.move.inMove && !shotsOut && !advantageDue) t.move.following = false;
    if (t.move.following && t.move.frame >= kFollowFrames) {
      t.move.following = false;
      if (fd.shot == ShotResult::Flying) fd.shot = ShotResult::Unsettled;
      fd.shotsOut = false;
    }
  }
  fd.following = t.move.following;
  t.wasFree = free;
  t.nextShot = w.next_shot;
}

namespace {

// What one of the move's shots did this frame.
struct ShotTurn {
  bool struck = false;  // it hit the opponent, or was guarded
  bool ended = false;   // it is no longer out
  bool putOut = false;  // a shot of the opponent's put it out
};

bool sendsOn(const Shot& s) {
  return s.active != 0 && s.pos == -1;
}

const FrameRecord* shotFrame(const Warrior& w, const Shot& s) {
  if (s.anim < 0 || s.anim >= kMaxAnimations || s.pos < 0 || s.pos >= kRowValues) return nullptr;
  return w.Frame_Number(w.Row(s.anim).steps[s.pos]);
}

// A shot is wholly off the screen: placed beyond a side, or above (placing clips a shot only
// at the first edge it lies wholly beyond).
bool offScreen(const Shot& s) {
  const platform::Rect& d = s.dst_rect;
  return d.left >= kScreenWidth || d.right <= 0 || d.bottom <= 0 || d.top >= kScreenHeight;
}

// The shot as it was before the step (a slot fired this step starts afresh) against how it is
// after: a hit sends it on to its next row (position -1), disarms it or cuts it at the
// opponent; a hit that ends it leaves it touching the struck opponent.
ShotTurn turnOf(const Warrior& w, const Shot& before, bool justFired, const Shot& now,
                const Warrior& other) {
  ShotTurn turn;
  const WarriorStatus& o = other.status;
  const bool opponentStruck =
      (o.anim_pos == -1 && (o.state == kStateHit || o.state == kStateBlocking));
  if (now.active != 0) {
    const bool disarmed = now.live == 0 && (justFired || before.live != 0);
    const bool cut = now.clip_x != -1 && (justFired || now.clip_x != before.clip_x);
    turn.struck = sendsOn(now) || disarmed || cut;
    const FrameRecord* f = shotFrame(w, now);
    if (f != nullptr && f->sprite >= 0 && offScreen(now)) turn.ended = true;
    return turn;
  }
  turn.ended = true;
  const AnimationRow& row = w.Row(now.anim);
  if (now.pos > row.last || now.dst_rect.top > kScreenHeight) return turn;  // ended or fell
  if (opponentStruck && Rects_Touch(now.dst_rect, o.dst_rect)) {
    turn.struck = true;
  } else {
    turn.putOut = true;
  }
  return turn;
}

ShotResult settled(ShotResult a, ShotResult b) {
  // The one that says most: a hit, then a guarded hit, then a shot put out, then a miss.
  auto rank = [](ShotResult r) {
    switch (r) {
      case ShotResult::Hit:
        return 4;
      case ShotResult::Guarded:
        return 3;
      case ShotResult::PutOut:
        return 2;
      case ShotResult::Missed:
        return 1;
      default:
        return 0;
    }
  };
  return rank(a) >= rank(b) ? a : b;
}

}  // namespace

bool TrainingObserver::followShots(Track& t, FrameData& fd, const Warrior& w, const Warrior& other,
                                   int32_t firedFrom) {
  bool fresh[kShots] = {};
  if (firedFrom >= 0)
    for (int32_t i = firedFrom % kShots; i != w.next_shot % kShots; i = (i + 1) % kShots) {
      t.move.watch[i] = ShotWatch{true, ShotResult::None};
      fresh[i] = true;
    }
  bool connected = false;
  bool any = false, out = false;
  ShotResult result = ShotResult::None;
  // The opponent's move holds the shots still: nothing they did is new.
  const bool held = other.status.freeze_opponent != 0;
  for (int32_t i = 0; i < kShots; ++i) {
    ShotWatch& sw = t.move.watch[i];
    if (sw.out && !held) {
      const ShotTurn turn = turnOf(w, t.shotsBefore[i], fresh[i], w.status.shots[i], other);
      if (turn.struck) {
        connected = true;
        sw.result = settled(sw.result, other.status.state == kStateBlocking ? ShotResult::Guarded
                                                                            : ShotResult::Hit);
      }
      if (turn.ended) {
        sw.out = false;
        if (sw.result == ShotResult::None)
          sw.result = turn.putOut ? ShotResult::PutOut : ShotResult::Missed;
      }
    }
    if (!sw.out && sw.result == ShotResult::None) continue;
    any = true;
    out = out || sw.out;
    result = settled(result, sw.result);
  }
  // What the shots did so far, the shots still out kept followed.
  if (any) fd.shot = result == ShotResult::None ? ShotResult::Flying : result;
  fd.shotsOut = out;
  return connected;
}

void TrainingObserver::observeDamage(int32_t s, const Warrior& defender) {
  Track& t = track_[s];
  DamageReadout& d = view_[s].damage;
  const int32_t lost = t.lifeBefore - defender.status.life;
  // A gain in life makes lost negative and isn't a hit, and neither is a change from a life of
  // zero or less.
  if (lost > 0 && t.lifeBefore > 0) {
    d.last = lost;
    d.lastGuarded = defender.status.state == kStateBlocking;
    // The totals are cleared at the next combo's first hit, not on recovery, so a finished combo
    // stays readable. Hits of 10 and 15 with no recovery between them give 2 hits and 25 damage.
    if (t.defenderRecovered) {
      d.comboHits = 0;
      d.comboDamage = 0;
    }
    ++d.comboHits;
    d.comboDamage += lost;
    t.defenderRecovered = false;
  } else if (TakesCommands(defender)) {
    t.defenderRecovered = true;
  }
}
