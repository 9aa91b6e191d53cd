// The rows of a fighter's specials, big ki attacks and Meteo combos, posed in its own manner,
// with their shots. Damage grows with what a move costs: a special a little over a strike, a big
// ki attack by its ki, a Meteo combo most of all.
#include "fighter_builder.h"

namespace kit {

namespace {

// The pressed order of every fighter's ki blast, and of the moves that share it by situation.
constexpr const char* kBlastInput = "bdf3";

}  // namespace

// One number packs kind and look: below 10 is a ball, 10 to 19 a burst, 20 and up a beam, and the
// last digit goes to extra as the look. So ball(2) is ball 2, ball(12) is burst 2 and ball(21) is
// beam 1.
int Builder::ball(int variant) {
  auto known = shotSprites_.find(variant);
  // Moves share variants (burst 12 serves the Ki blast, Falling star and others), so a picture
  // once made is handed out again and extra runs once per variant.
  if (known != shotSprites_.end()) return known->second;
  SpriteKind kind = variant < 10 ? SpriteKind::kBall : variant < 20 ? SpriteKind::kBurst : SpriteKind::kBeam;
  return shotSprites_[variant] = extra(kind, variant % 10);
}

// Goes through def_.moves three times, so specials come first, then big ki attacks, then Meteo
// combos, whatever order the definition lists them in. The split rests on the order of MoveKind: a
// new kind must be declared on the right side of kSunfire and kMeteorRush, or it reaches a method
// whose switch ignores it.
void Builder::moveRows() {
  for (MoveKind k : def_.moves)
    if (k < MoveKind::kSunfire) specialMove(k);
  // Every fighter's first big ki attack: a long gather, then a heavy ball.
  {
    int r = addMove(MoveEntry::kBigKi, kBlastInput, 'N', "Ki blast", 1);
    Pose charge = powerUp(2, 0);
    charge.orb = true;
    int ch = sprite(charge), rel = sprite(punch(1));
    // Three times the fighter's power in a single shot: 60 at power 20.
    int shot = shotRow(ball(2), ball(12), 6, 0, 'M', 'F', f_.power * 3, 56);
    std::vector<int> v = gathering(ch);
    // The shot's row number stands directly behind the fire frame, and the count given to fire
    // equals the number of shot rows that follow it. The other shooting moves keep the same rule,
    // so adding a shot means changing both.
    v.insert(v.end(), {fire(rel, 1, 'N'), shot, plain(rel), plain(rel), plain(rel), plain(rel)});
    row(r, v, 1);
    // Sounds from the first entry, while the ki is still gathering. The length of "blast" matters
    // here: fighterSound keeps it at 0.32 s because the opponent is held until it ends.
    cue(r, 0, {"blast"});
  }
  for (MoveKind k : def_.moves)
    if (k >= MoveKind::kSunfire && k < MoveKind::kMeteorRush) bigKiMove(k);
  for (MoveKind k : def_.moves)
    if (k >= MoveKind::kMeteorRush) meteoMove(k);
}

// Each case takes its row from addMove, turns poses into sprites and fills the row with entries in
// playing order. An entry is a frame or, right behind some frames, the number of another row. The
// last argument of row is 1 for most, 8 for the moves begun in flight and 4 for the slide.
void Builder::specialMove(MoveKind k) {
  const int p = f_.power;
  switch (k) {
    case MoveKind::kRush: {
      int r = addMove(MoveEntry::kSpecial, "df1", 'N', "Rushing fist");
      Pose q = punch(1);
      q.lean += 0.4;
      int a = sprite(punch(0)), b = sprite(q);
      // The forward steps fade after the blow, 9, 8, 6, 2 and then none, so the rush slides to a
      // stop with the fist still out before the arm comes back.
      row(r,
          {lead(a), lead(a), lead(a), hit(b, 9, 0, 'M', 'D', p + 6), plain(b, 8), plain(b, 6),
           plain(b, 2), plain(b), plain(b), plain(b), plain(a), plain(a), plain(a)},
          1);
      break;
    }
    case MoveKind::kRisingKick: {
      // Untouchable while crouching into it (a first opponent's can be stopped there), and not
      // to be hit (though pushed) on the way up.
      int r = addMove(MoveEntry::kSpecial, "df2", 'N', "Rising kick");
      Pose q = kick(1, 2.6);
      q.lean = -0.5;
      int a = sprite(crouch()), b = sprite(q);
      // The letter is the only difference in the crouch: 'x' marks frames that cannot be touched,
      // as it does in the other moves, and 'v' leaves the first opponent open to being stopped.
      const char crouching = f_.firstOpponent ? 'v' : 'x';
      const int damage = f_.firstOpponent ? p + 8 - kLightRisingKick : p + 8;
      // The vertical steps are -8, -6, -3 going up and 3, 6, 8 coming down. They add up to zero,
      // so changing one calls for a matching change on the other side. The 'P' of the climb ends
      // with the last upward step.
      row(r,
          {lead(a, 0, 0, crouching), lead(a, 0, 0, crouching), lead(a, 0, 0, crouching),
           strike(b, 2, -8, 'A', 'H', 'E', damage, 'P'), plain(b, 2, -6, 0, 'P'),
           plain(b, 1, -3, 0, 'P'), plain(b, 0, 3), plain(b, 0, 6), plain(crouchedOpen(a), 0, 8),
           plain(crouchedOpen(a))},
          1);
      break;
    }
    case MoveKind::kSpinKick: {
      int r = addMove(MoveEntry::kSpecial, "db2", 'N', "Spinning heel");
      Pose q = kick(1, 1.6), turned = q;
      turned.spin = 0.5;
      int a = sprite(q), b = sprite(turned);
      // Two hits with a turn between them, p + 2 and then p + 3: at power 20 that is 22 and 23, or
      // 45 if both land.
      row(r,
          {lead(a, 1), lead(a, 1), lead(a, 1), hit(b, 3, 0, 'M', 'B', p + 2), lead(a, 3), lead(a),
           hit(b, 3, 0, 'M', 'D', p + 3), plain(b, 1), plain(a), plain(a), plain(a),
           plain(standOpen_)},
          1);
      break;
    }
    case MoveKind::kDiveKick: {
      int r = addMove(MoveEntry::kSpecial, "d2", 'J', "Diving kick");
      Pose q = kick(1, 0.7);
      q.lean = -0.2;
      const int qs = sprite(q);
      // A single frame entered five times in the row, so the leg stays out for the whole fall. Its
      // damage is small for that reason: 12 at power 20.
      int h = hit(qs, 5, 6, 'H', 'E', p / 2 + 2);
      row(r, {lead(qs, 2, 1), lead(qs, 2, 1), lead(qs, 3, 2), h, h, h, h, h}, 1);
      break;
    }
    case MoveKind::kTripleShot: {
      // Begun by a ki shot: it spends the burst, or 20 ki once the burst is spent.
      int r = addMove(MoveEntry::kSpecial, "3b3", 'N', "Three seekers");
      Pose g = powerUp(1, 0);
      g.orb = true;
      int a = sprite(g), b = sprite(punch(1));
      // Three shots of p / 2 each, differing in speed (5, 6, 7) and in their last value (60, 50,
      // 44). The division drops the remainder: power 15 gives 7 a shot, 21 together.
      int s1 = shotRow(ball(0), ball(10), 5, 1, 'a', 'A', p / 2, 60), s2 = shotRow(ball(1), ball(10), 6, 2, 'a', 'A', p / 2, 50),
          s3 = shotRow(ball(0), ball(10), 7, 0, 'a', 'A', p / 2, 44);
      row(r, {lead(a), lead(a), lead(a), fire(b, 3, 'V'), s1, s2, s3, plain(b), plain(b), plain(b)},
          1);
      // The second argument of cue counts entries from 0, and 3 is the fire frame behind three
      // leads. Putting an entry in front of it means raising this number too.
      cue(r, 3, {"kishot"});
      break;
    }
    case MoveKind::kWarp: {
      // Vanish, and strike from right in front of the opponent, at its height.
      int r = addMove(MoveEntry::kSpecial, "fb1", 'A', "Flash strike");
      int a = sprite(guardPose(0)), b = sprite(punch(1));
      // The first 1 brings the fighter out in front of the opponent; Talon swoop passes -1 in that
      // place to come out behind.
      int w = frame(false, -1, 1, 1, "@Nx", "0");
      // Untouchable while vanishing and for two frames after arriving. The third lead has no 'x',
      // which leaves one open frame before the blow.
      row(r,
          {plain(a, 0, 0, 0, 'x'), w, lead(b, 0, 0, 'x'), lead(b, 0, 0, 'x'), lead(b),
           hit(b, 2, 0, 'M', 'D', p + 4), plain(b), plain(b), plain(b), plain(a), plain(a)},
          1);
      break;
    }
    case MoveKind::kGrabSlam: {
      // A grab that only goes on to the slam when it catches.
      int r = addMove(MoveEntry::kSpecial, "bf1", 'N', "Bull grab");
      // Reserved before it is filled, because the grab's row must name it.
      int slam = newRow();
      Pose reach = punch(1);
      reach.armB = 1.5, reach.elbowB = 0.3;
      Pose lift = powerUp(0, 0);
      lift.armF = 2.8, lift.armB = 2.6, lift.elbowF = lift.elbowB = 0.4, lift.lean = -0.3;
      Pose down = punch(1);
      down.lean = 0.8, down.armF = 1.2;
      int a = sprite(reach), l = sprite(lift), d = sprite(down);
      // The row number behind an 'H' strike is where a catch leads; on a miss the row runs on
      // through the open frames. The grab itself does only 4, the slam p + 10, so a catch at power
      // 20 costs the opponent 34.
      row(r,
          {lead(a, 2), lead(a, 2), lead(a, 2), strike(a, 1, 0, 'H', 'M', 'B', 4), slam, plain(a),
           plain(a), plain(a), plain(a), plain(standOpen_)},
          1);
      row(slam, {plain(l, 0, 0, 0, 'x'), plain(l, 0, 0, 0, 'x'), plain(l, 0, 0, 0, 'x'), hit(d, 2, 0, 'L', 'E', p + 10),
                 plain(d), plain(d), plain(standOpen_)}, 1);
      cue(slam, 3, {"hit", "hit2"});
      break;
    }
    case MoveKind::kFlurry: {
      // Three jabs, then a finisher the fighter picks on a whim: a high kick or a low sweep.
      int r = addMove(MoveEntry::kSpecial, "db1", 'N', "Wild flurry");
      int high = newRow(), low = newRow();
      int j0 = sprite(punch(0.3)), j1 = sprite(punch(1));
      int jab = hit(j1, 1, 0, 'M', 'A', p / 2);
      // Picks one of the two rows at random. Both numbers must exist by now, though the rows are
      // filled further down.
      int branch = frame(false, -1, high, low, "RNv", "0");
      // At power 20 the jabs do 10 each, and the finisher 22 if high or 20 if low: 52 or 50 when
      // everything lands.
      row(r,
          {lead(j0), lead(j0), lead(j0), jab, lead(j0), lead(j0), jab, lead(j0), lead(j0), jab,
           branch, plain(standOpen_)},
          1);
      int k0 = sprite(kick(0.3, 2.4)), k1 = sprite(kick(1, 2.4));
      row(high,
          {lead(k0), lead(k0), hit(k1, 2, 0, 'H', 'E', p + 2), plain(k1), plain(k1), plain(k0),
           plain(k0)},
          1);
      Pose sweep = crouch();
      sweep.legF = 1.5, sweep.kneeF = 0.05;
      int c = sprite(crouch()), sw = sprite(sweep);
      row(low,
          {lead(c), lead(c), hit(sw, 2, 0, 'L', 'E', p), plain(sw), plain(sw), plain(crouchedOpen(c)),
           plain(crouchedOpen(c))},
          1);
      break;
    }
    case MoveKind::kSwoop: {
      // In flight: gone, then clawing from behind the opponent.
      int r = addMove(MoveEntry::kSpecial, "df2", 'F', "Talon swoop");
      Pose claw = kick(1, 1.9);
      claw.spin = 0.3;
      int a = sprite(fly(1.0)), c = sprite(claw);
      int w = frame(false, -1, -1, 1, "@Nx", "0");
      // Entered three times in the row: at power 20 three clawings of 11, 33 in all.
      int h = hit(c, 1, 0, 'M', 'B', p / 2 + 1);
      row(r,
          {plain(a, 0, 0, 0, 'x'), w, lead(c, 0, 0, 'x'), lead(c, 0, 0, 'x'), lead(c), h, h, h,
           plain(c), plain(c), plain(a)},
          8);
      break;
    }
    case MoveKind::kSkyPalm: {
      int r = addMove(MoveEntry::kSpecial, "df1", 'F', "Sky palm");
      Pose palm = punch(1);
      palm.fistF = false, palm.orb = true;
      int a = sprite(fly(0.3)), b = sprite(palm);
      int shot = shotRow(ball(1), ball(11), 6, 1, 'M', 'B', p + 4, 40);
      row(r, {lead(a), lead(b), lead(b), fire(b, 1, 'N'), shot, plain(b), plain(b), plain(a)}, 8);
      cue(r, 3, {"kishot"});
      break;
    }
    case MoveKind::kIronWall: {
      // Hits on the wall do nothing; then a palm with the whole weight behind it.
      int r = addMove(MoveEntry::kSpecial, "bd1", 'N', "Iron wall");
      int g = sprite(guardPose(0.5)), b = sprite(punch(1));
      int wall = frame(false, g, 0, 0, "DNv", "0");
      row(r,
          {wall, wall, wall, wall, wall, wall, wall, wall, lead(b, 2), lead(b), lead(b),
           hit(b, 3, 0, 'M', 'D', p + 6), plain(b), plain(b), plain(b), plain(g), plain(g)},
          1);
      // Entry 11 is the palm: eight walls and three leads come before it.
      cue(r, 11, {"swing"});
      break;
    }
    case MoveKind::kSlide: {
      // Low and fast: it cannot be hit, only pushed, until it comes up.
      int r = addMove(MoveEntry::kSpecial, "df2", 'N', "Shadow slide");
      Pose slide = crouch();
      slide.legF = 1.5, slide.kneeF = 0.1, slide.lean = -0.4, slide.dropHips = 6 * u_;
      int s = sprite(slide), c = sprite(crouch());
      // The 'P' lasts from the first crouch through the frame after the strike; from plain(s, 3)
      // on the slide can be hit.
      row(r,
          {lead(c, 2, 0, 'P'), lead(s, 4, 0, 'P'), lead(s, 4, 0, 'P'),
           strike(s, 6, 0, 'A', 'L', 'E', p + 4, 'P'), plain(s, 5, 0, 0, 'P'), plain(s, 3),
           plain(crouchedOpen(c)), plain(crouchedOpen(c))},
          4);
      break;
    }
    case MoveKind::kMeditate: {
      // A long, open rest that gives back a little life and some ki.
      int r = addMove(MoveEntry::kSpecial, "db4", 'N', "Meditation");
      Pose sit = crouch();
      sit.headTilt = 0.3, sit.armF = 0.9, sit.elbowF = 2.2, sit.armB = 0.8, sit.elbowB = 2.2;
      Pose glow = sit;
      glow.aura = 2;
      int a = sprite(sit), b = sprite(glow);
      int gain = frame(false, -1, 10, 30, "pNv", "0");
      // The gain stands at entry 12, behind twelve frames of sitting, so a rest broken off earlier
      // gives nothing.
      std::vector<int> v(12, plain(a));
      v.push_back(gain);
      for (int i = 0; i < 8; ++i) v.push_back(plain(b));
      row(r, v, 1);
      cue(r, 12, {"charge"});
      break;
    }
    default:
      break;
  }
}

// Big ki attacks share the gathering pose made here, except Awakening, which builds its own. Most
// put the frames from gathering() first; Sunfire lays out its own gather because it has to lead
// into a hold row.
void Builder::bigKiMove(MoveKind k) {
  const int p = f_.power;
  Pose gather = powerUp(2, 0);
  gather.orb = true;
  switch (k) {
    case MoveKind::kSunfire: {
      // Chargeable: the gather, then a hold while Ki Shot stays down; what comes out depends on
      // the ki charged.
      int r = addMove(MoveEntry::kBigKi, "fdb3", 'C', "Sunfire", 1);
      int hold = newRow();
      int g = sprite(gather), h1 = sprite(powerUp(3, 0)), h2 = sprite(powerUp(3, 1)), rel = sprite(punch(1));
      auto locked = [&](int s) { return plain(s, 0, 0, 0); };
      // Goes on to the hold row instead of back to 1; the hold row is the one that closes with 1.
      row(r, {locked(g), locked(g), locked(g), locked(g)}, hold);
      row(hold, {locked(h1), locked(h1), locked(h2), locked(h2)}, 1);
      cue(hold, 0, {"charge"});
      int small = shotRow(ball(1), ball(11), 7, 0, 'M', 'B', 2 * p, 46);
      int large = shotRow(ball(3), ball(12), 6, 0, 'M', 'F', 4 * p, 56);
      // The beam carries only 4 where the balls carry 2 * p and 4 * p (40 and 80 at power 20), as
      // a beam goes on burning while it touches.
      int beam = shotRow(ball(21), ball(12), 8, 0, 'C', 'A', 4, 40);
      // This is Sunfire's own entry only because addMove was the last to add one. Another addMove
      // between the two would send the charge rows to the wrong move.
      MoveEntry& m = content.moves.back();
      m.charge[0] = newRow(), m.charge[1] = newRow(), m.charge[2] = newRow();
      const int shots[3] = {small, large, beam};
      for (int i = 0; i < 3; ++i) {
        row(m.charge[i], {plain(rel), fire(rel, 1, 'N'), shots[i], plain(rel), plain(rel), plain(rel)}, 1);
        cue(m.charge[i], 1, {"blast"});
      }
      break;
    }
    case MoveKind::kFallingStar: {
      int r = addMove(MoveEntry::kBigKi, "df3", 'J', "Falling star", 1);
      Pose throwDown = punch(1);
      throwDown.armF = 1.0, throwDown.orb = false;
      int g = sprite(gather), t = sprite(throwDown);
      // Two shots of p * 3 / 2: at power 20 that is 30 each, together as much as one Ki blast.
      // Multiplying first keeps the half: power 15 gives 22, not 15.
      int s1 = shotRow(ball(2), ball(12), 6, 3, 'M', 'E', p * 3 / 2, 36), s2 = shotRow(ball(3), ball(12), 4, 3, 'M', 'E', p * 3 / 2, 36);
      std::vector<int> v = gathering(g);
      v.insert(v.end(), {fire(t, 2, 'N'), s1, s2, plain(t, 0, 1), plain(t, 0, 1)});
      row(r, v, 1);
      cue(r, 0, {"blast"});
      break;
    }
    case MoveKind::kFeatherStorm: {
      // In flight: five seekers at five speeds.
      int r = addMove(MoveEntry::kBigKi, kBlastInput, 'F', "Feather storm", 1);
      int g = sprite(gather), t = sprite(punch(1));
      std::vector<int> v = gathering(g);
      v.push_back(fire(t, 5, 'V'));
      // The first seeker has speed 4 and a last value of 70, the fifth speed 8 and 46. The fourth
      // argument runs 1, 2, 3, 1, 2. Each does 15 at power 20, 75 in all.
      for (int i = 0; i < 5; ++i) v.push_back(shotRow(ball(i % 2), ball(10), 4 + i, 1 + i % 3, 'a', 'B', p * 3 / 4, 70 - 6 * i));
      for (int i = 0; i < 4; ++i) v.push_back(plain(t));
      row(r, v, 8);
      cue(r, 0, {"blast", "kishot"});
      break;
    }
    case MoveKind::kSpiritLance: {
      // Anywhere: a beam that stops at the opponent and burns on while it touches.
      int r = addMove(MoveEntry::kBigKi, "fb3", 'A', "Spirit lance", 2);
      Pose push = punch(1);
      push.fistF = false, push.armB = 1.4, push.elbowB = 0.3;
      int g = sprite(gather), t = sprite(push);
      int beam = shotRow(ball(22), ball(12), 8, 0, 'C', 'A', 3, 44);
      std::vector<int> v = gathering(g);
      v.insert(v.end(), {fire(t, 1, 'N'), beam, plain(t), plain(t), plain(t), plain(t), plain(t)});
      row(r, v, 1);
      cue(r, 0, {"blast"});
      break;
    }
    case MoveKind::kAwakening: {
      // The ki turns into the next form; the top form has none above it and just stands.
      int r = addMove(MoveEntry::kBigKi, "bdf4", 'N', "Awakening", 2);
      std::vector<int> v;
      for (int level = 1; level <= 3; ++level) {
        int s = sprite(powerUp(level, level % 2));
        v.insert(v.end(), 8, plain(s, 0, 0, 0, 'x'));
      }
      // Stands behind 24 untouchable frames, three levels of eight, so no blow can cut the move
      // off before the form changes.
      v.push_back(formStep(1, 0, -1));
      row(r, v, 1);
      cue(r, 0, {"rise"});
      content.moves.back().raisesForm = true;
      break;
    }
    default:
      break;
  }
}

// Works like specialMove, but the damage adds up over chains of small fixed blows closed by a
// finisher that grows with power. A stronger fighter therefore gains mostly on the last blow.
void Builder::meteoMove(MoveKind k) {
  const int p = f_.power;
  switch (k) {
    case MoveKind::kMeteorRush: {
      // A dash that, if its first blow lands, runs into a chain of blows and an uppercut.
      int r = addMove(MoveEntry::kMeteo, "dfP", 'N', "Meteor rush");
      int chain = newRow();
      Pose dash = fly(0.9);
      dash.dropHips = 3 * u_;
      Pose upper = punch(1);
      upper.armF = 2.7, upper.lean = -0.2;
      int d = sprite(dash), j = sprite(punch(1)), j0 = sprite(punch(0.4)), u = sprite(upper);
      row(r, {plain(d, 8), plain(d, 8), strike(j, 4, 0, 'H', 'M', 'B', 8), chain, plain(j, 2), plain(j0), plain(standOpen_)}, 1);
      int blow = hit(j, 2, 0, 'M', 'A', 6);
      // Four blows of 6 and an uppercut of p + 8, after the 8 of the opening strike: 60 at power
      // 20. The frames between the blows are untouchable up to the fourth; the one before the
      // uppercut is not.
      row(chain, {plain(j0, 0, 0, 0, 'x'), blow, plain(j0, 1, 0, 0, 'x'), blow, plain(j0, 1, 0, 0, 'x'), blow, plain(j0, 1, 0, 0, 'x'),
                  blow, plain(j0), hit(u, 2, -2, 'H', 'E', p + 8), plain(u, 0, 2), plain(standOpen_)}, 1);
      cue(chain, 9, {"hit", "hit2"});
      break;
    }
    case MoveKind::kAscend:
    case MoveKind::kBlaze: {
      // Raises the form (the timed one lasts until a hit ends it, then row 298 plays).
      bool timed = k == MoveKind::kBlaze;
      // The two moves share their frames and differ in input, situation letter and name. Unlike
      // Awakening, the row holds no formStep.
      int r = addMove(MoveEntry::kMeteo, timed ? "dbK" : "dbP", timed ? 'S' : 'L', timed ? "Blaze form" : "Ascension");
      std::vector<int> v;
      for (int level = 1; level <= 3; ++level) {
        int s = sprite(powerUp(level, 1 - level % 2));
        v.insert(v.end(), 8, plain(s, 0, 0, 0, 'x'));
      }
      v.push_back(plain(stanceSprite_));
      row(r, v, 1);
      cue(r, 0, {"rise"});
      break;
    }
    case MoveKind::kWhirlwind: {
      int r = addMove(MoveEntry::kMeteo, "bfK", 'N', "Whirlwind");
      Pose a = kick(1, 1.5), b = a;
      b.spin = 0.6;
      int sa = sprite(a), sb = sprite(b);
      std::vector<int> v;
      // Odd turns hit, so the row opens with a harmless one: four hits of 6, then the finisher, 50
      // in all at power 20.
      for (int i = 0; i < 8; ++i) v.push_back(i % 2 ? hit(sb, 3, 0, 'M', 'B', 6) : plain(sa, 3));
      v.push_back(hit(sb, 2, 0, 'H', 'E', p + 6));
      v.push_back(plain(sa));
      row(r, v, 1);
      break;
    }
    case MoveKind::kHundredPalms: {
      int r = addMove(MoveEntry::kMeteo, "bfP", 'N', "Hundred palms");
      Pose palm = punch(1), palm2 = punch(0.7);
      palm.fistF = palm2.fistF = false;
      palm2.armF = 1.3;
      int a = sprite(palm), b = sprite(palm2);
      int h1 = hit(a, 1, 0, 'M', 'A', 4), h2 = hit(b, 1, 0, 'H', 'A', 4);
      std::vector<int> v;
      // Ten hits of 4, alternating middle and high, with no frame of preparation in front. With
      // the finisher that makes 64 at power 20.
      for (int i = 0; i < 10; ++i) v.push_back(i % 2 ? h2 : h1);
      v.push_back(hit(a, 3, 0, 'M', 'D', p + 4));
      v.push_back(plain(a));
      v.push_back(plain(standOpen_));
      row(r, v, 1);
      break;
    }
    case MoveKind::kEarthsplitter: {
      // Up, and down on the opponent with both fists: the floor shakes twice.
      int r = addMove(MoveEntry::kMeteo, "bdK", 'N', "Earthsplitter");
      Pose up = powerUp(0, 0);
      up.armF = 2.9, up.armB = 2.8, up.elbowF = up.elbowB = 0.2;
      Pose down = crouch();
      down.armF = 1.3, down.elbowF = 0.1, down.fistF = true;
      int u = sprite(up), d = sprite(down);
      // The steps up (-6, -5, -3) and down (3, 5, 6) cancel out, as in the rising kick. The
      // falling blow does 2 * p + 4 and the one on the floor p + 4: 44 and 24 at power 20.
      row(r, {plain(u, 2, -6, 0, 'P'), plain(u, 2, -5, 0, 'P'), plain(u, 1, -3, 0, 'P'), plain(u, 1, 3), plain(d, 1, 5),
              hit(d, 0, 6, 'L', 'E', 2 * p + 4), hit(d, 0, 0, 'L', 'E', p + 4), plain(d), plain(d), plain(standOpen_)}, 1);
      cue(r, 5, {"blast"});
      break;
    }
    case MoveKind::kSecondWind: {
      int r = addMove(MoveEntry::kMeteo, "dbP", 'N', "Second wind");
      Pose flex = powerUp(3, 0);
      flex.armF = 1.4, flex.elbowF = 2.6, flex.armB = 1.2, flex.elbowB = 2.6;
      int a = sprite(powerUp(2, 1)), b = sprite(flex);
      std::vector<int> v(6, plain(a, 0, 0, 0, 'x'));
      // Comes after six untouchable frames, so unlike Meditation the gain cannot be interrupted;
      // the six frames after it are open.
      v.push_back(frame(false, -1, 60, 40, "pNv", "0"));
      v.insert(v.end(), 6, plain(b));
      row(r, v, 1);
      break;
    }
    case MoveKind::kCometKicks: {
      int r = addMove(MoveEntry::kMeteo, "dfK", 'J', "Comet kicks");
      Pose a = kick(1, 0.9), b = kick(0.6, 1.2);
      int sa = sprite(a), sb = sprite(b);
      std::vector<int> v;
      // Even turns hit here, so the kicks start at once: three of 7 and a last one of p, 41 at
      // power 20. Every step also moves down, as the move begins in the air.
      for (int i = 0; i < 6; ++i) v.push_back(i % 2 ? plain(sb, 2, 2) : hit(sa, 3, 3, 'H', 'B', 7));
      v.push_back(hit(sa, 3, 4, 'M', 'E', p));
      row(r, v, 1);
      break;
    }
    case MoveKind::kNightTalons: {
      int r = addMove(MoveEntry::kMeteo, "dfP", 'F', "Night talons");
      Pose claw = kick(1, 1.9), claw2 = punch(1);
      claw.spin = 0.3;
      int a = sprite(fly(1.0)), c = sprite(claw), c2 = sprite(claw2);
      // The same arrival behind the opponent as Talon swoop, but with no lead frames: the claws
      // hit on the next entry. The input is also that of Meteor rush, told apart by 'F' against
      // 'N'.
      std::vector<int> v = {plain(a, 0, 0, 0, 'x'), frame(false, -1, -1, 1, "@Nx", "0")};
      for (int i = 0; i < 8; ++i) v.push_back(i % 2 ? hit(c2, 1, 0, 'M', 'A', 5) : hit(c, 1, 0, 'H', 'B', 5));
      v.push_back(hit(c, 2, 0, 'M', 'F', p + 6));
      v.push_back(plain(a));
      row(r, v, 8);
      break;
    }
    case MoveKind::kOblivion: {
      // Anywhere: in front of the opponent at once, then, at a whim, a beating or a blast.
      int r = addMove(MoveEntry::kMeteo, "dbP", 'A', "Oblivion");
      int beat = newRow(), blast = newRow();
      int a = sprite(guardPose(0)), j = sprite(punch(1)), k1 = sprite(kick(1, 1.6));
      // Arrives in front as Flash strike does, then picks one of the two rows at random, as Wild
      // flurry does.
      row(r, {plain(a, 0, 0, 0, 'x'), frame(false, -1, 1, 1, "@Nx", "0"), plain(a, 0, 0, 0, 'x'),
              frame(false, -1, beat, blast, "RNv", "0"), plain(a)}, 1);
      std::vector<int> v;
      // Four punches of 5 and four kicks of 6, then p + 8: 72 at power 20. The blast does 4 * p +
      // 10, or 90, in one shot, but needs two frames of gathering first. At power 14 both come to
      // 66.
      for (int i = 0; i < 8; ++i) v.push_back(i % 2 ? hit(k1, 1, 0, 'M', 'B', 6) : hit(j, 1, 0, 'H', 'A', 5));
      v.push_back(hit(k1, 2, 0, 'M', 'E', p + 8));
      row(beat, v, 1);
      Pose g = powerUp(3, 0);
      g.orb = true;
      int gs = sprite(g);
      int shot = shotRow(ball(3), ball(12), 5, 0, 'M', 'F', 4 * p + 10, 40);
      row(blast, {plain(gs), plain(gs), fire(j, 1, 'N'), shot, plain(j), plain(j), plain(j)}, 1);
      cue(blast, 2, {"blast"});
      break;
    }
    default:
      break;
  }
}

}  // namespace kit
