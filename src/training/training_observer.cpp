// Training's observer: inputs, listed moves, frame data and damage, read off the fight.
#include "training/training_observer.h"

#include <algorithm>
#include <cstring>

#include "training/overlay_canvas.h"

namespace {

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
    // Slot s keeps the opponent's values, not its own: track_[0] remembers the life and state of
    // warriors[1].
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

  // The defender's recovery after the move connected, once the attacker's is known.
  if (t.waitingDefender) {
    // The move's frame count runs on after the attacker is free, so both moments are on one scale.
    // Attacker free at 20 and defender at 23 gives an advantage of 3.
    ++t.moveFrame;
    if (otherFree) {
      fd.advantageKnown = true;
      fd.advantage = t.moveFrame - t.freeAt;
      t.waitingDefender = false;
    }
  }
  // A move may pass through several rows, so a row change during it doesn't restart the count
  // unless the fighter could already act on the previous frame, which makes it a new move.
  if (rowChanged && !beingHit(w) && (!t.inMove || t.wasFree) && RowAttacks(w, w.shown_anim)) {
    fd = FrameData();
    fd.started = true;
    fd.row = w.shown_anim;
    t.inMove = true;
    t.waitingDefender = false;
    t.moveFrame = 0;
    t.firstHit = t.lastHit = 0;
    t.defenderFreeAt = 0;
  }
  if (t.inMove) {
    // The frame that shows the new row is frame 1, which leaves 0 free to mean "not yet" in
    // firstHit, lastHit and defenderFreeAt.
    ++t.moveFrame;
    const FrameRecord& f = w.status.current_frame;
    if (beingHit(w)) {
      fd.cancelled = fd.ended = true;
      t.inMove = false;
      // The early return skips the end of the method, so the values the next frame compares with
      // are stored here.
      t.wasFree = free;
      t.nextShot = w.next_shot;
      return;
    }
    // A firing frame is never shown: the shots it fires leave on the tick of the frame after it.
    const bool fired = w.next_shot != t.nextShot;
    if (hitting(f) || fired) {
      if (t.firstHit == 0) t.firstHit = t.moveFrame;
      t.lastHit = t.moveFrame;
      fd.hits = true;
      fd.fires = fd.fires || fired;
      // With hits on frames 6 and 8, start-up is 5 and active is 3; a frame without a hit between
      // them counts as active. Both are worked out again at each later hit.
      fd.startup = t.firstHit - 1;
      fd.active = t.lastHit - t.firstHit + 1;
    }
    // The move connected: the defender was hit, or guarded, this frame.
    const bool lostLife = other.status.life < t.lifeBefore;
    const bool newlyGuarding =
        other.status.state == kStateBlocking && t.stateBefore != kStateBlocking;
    // Any one sign is enough: the landed flag, lost life, or a guard that began in this step. A
    // guard already up before the step doesn't count by itself.
    if (w.status.hit_landed != 0 || lostLife || newlyGuarding) {
      fd.outcome = other.status.state == kStateBlocking ? FrameData::Outcome::Guarded
                                                        : FrameData::Outcome::Hit;
      // A further hit cancels a recovery noted earlier, so the advantage is measured from the
      // defender's recovery after the last one.
      t.defenderFreeAt = 0;
    } else if (fd.outcome != FrameData::Outcome::None && otherFree && t.defenderFreeAt == 0) {
      t.defenderFreeAt = t.moveFrame;
    }
    // Taking commands again ends the move (a firing frame may give them at once).
    if (free && t.moveFrame > 1) {
      fd.ended = true;
      t.inMove = false;
      t.freeAt = t.moveFrame;
      // If the last hit is on frame 8 and commands return on frame 20, recovery is 20 - 8 - 1 =
      // 11. The lower limit of 0 covers a frame that hits and gives control at once.
      fd.recovery = t.lastHit > 0 ? std::max(0, t.moveFrame - t.lastHit - 1) : 0;
      if (fd.outcome != FrameData::Outcome::None) {
        if (t.defenderFreeAt > 0) {
          fd.advantageKnown = true;
          // The defender recovered first or on the same frame, so this is zero or negative: free
          // at 18 against 20 gives -2.
          fd.advantage = t.defenderFreeAt - t.freeAt;
        } else {
          t.waitingDefender = true;
        }
      }
    }
  }
  t.wasFree = free;
  t.nextShot = w.next_shot;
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
