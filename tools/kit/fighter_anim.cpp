// Every row a fighter plays, posed frame by frame, and its attack file. Poses are bent by the
// fighter's manner (guard, stance, lean, kick height) so each fights in its own way.
#include "fighter_builder.h"


namespace kit {

void Builder::basicRows() {
  int power = f_.power;
  int s[4];
  for (int i = 0; i < 4; ++i) s[i] = sprite(stance(std::sin(i * kPi / 2)));
  stanceSprite_ = s[0];
  // Entrance: power flaring up, then settling into the stance.
  // A form rising plays it again and freezes the opponent until its sound has ended, so the
  // sound ends within the row.
  int e1 = sprite(powerUp(1, 0)), e2 = sprite(powerUp(2, 1));
  std::vector<int> entrance(6, plain(e1));
  entrance.insert(entrance.end(), 8, plain(e2));
  entrance.insert(entrance.end(), 6, plain(e1));
  entrance.insert(entrance.end(), {plain(s[0]), plain(s[1]), plain(s[0])});
  row(0, entrance, 1);
  cue(0, 0, {"rise"});
  row(1, {plain(s[0], 0, 0, 1), plain(s[1], 0, 0, 1), plain(s[2], 0, 0, 1), plain(s[3], 0, 0, 1)}, 1);
  std::vector<int> fwd, back;
  for (int i = 0; i < 6; ++i) {
    int w = sprite(walk(i / 6.0));
    fwd.push_back(plain(w, 2, 0, 1));
    back.push_back(plain(w, -2, 0, 1));
  }
  row(2, fwd, 2);
  std::reverse(back.begin(), back.end());
  row(3, back, 3);
  int c = sprite(crouch());
  standOpen_ = openSprite(overreached(), s[0]);
  crouchOpen_ = openSprite(overreachedLow(), c);
  row(4, {plain(c, 0, 0, 1), plain(c, 0, 0, 1)}, 4);
  // Jumps rise and fall by the same amount, so they land where they took off.
  int t1 = sprite(tuck());
  airOpen_ = openSprite(overreachedAir(), t1);
  Pose rise = stance(0);
  rise.legF = 0.2, rise.legB = -0.1, rise.kneeF = rise.kneeB = 0.1, rise.armF = 2.4, rise.elbowF = 0.5;
  int t0 = sprite(rise);
  // A 0.28 s arc, 30 pixels high, that a player can aim.
  const int dys[kJumpFrames] = {-6, -5, -5, -4, -3, -3, -2, -1, -1, 0,
                                0,  1,  1,  2,  3,  3,  4,  5,  5,  6};
  for (int r = 5; r <= 7; ++r) {
    int dx = r == 5 ? 0 : r == 6 ? 2 : -2;
    std::vector<int> j;
    for (int i = 0; i < kJumpFrames; ++i)
      j.push_back(plain(i < 3 || i > 16 ? t0 : t1, dx, dys[i], 1));
    row(r, j, 1);
  }
  // Flight: a hovering stance and four directions.
  int h1 = sprite(fly(0.3)), h2 = sprite(fly(0.35));
  row(8, {plain(h1, 0, 0, 1), plain(h1, 0, 0, 1), plain(h2, 0, 0, 1), plain(h2, 0, 0, 1)}, 8);
  Pose upP = fly(0.05);
  upP.armF = 2.9, upP.elbowF = 0.1, upP.legF = 0.05, upP.legB = -0.05;
  Pose downP = fly(0.2);
  downP.armF = 0.5, downP.armB = -0.5, downP.elbowF = downP.elbowB = 0.3, downP.legF = 0.6, downP.kneeF = 1.4;
  Pose fwdP = fly(1.2);
  fwdP.armF = 2.6, fwdP.elbowF = 0.3;
  Pose backP = fly(-0.35);
  backP.armF = 1.2, backP.elbowF = 0.4;
  const Pose dirs[4] = {upP, downP, fwdP, backP};
  for (int r = 9; r <= 12; ++r) {
    int sp = sprite(dirs[r - 9]);
    row(r, {plain(sp, 0, 0, 1), plain(sp, 0, 0, 1)}, r);
  }
  // Travel: a low dash.
  Pose dash = fly(0.9);
  dash.dropHips = 4 * u_;
  int d = sprite(dash);
  Pose dashBack = fly(-0.4);
  int db = sprite(dashBack);
  row(13, {plain(d, 8), plain(d, 8), plain(d, 8), plain(d, 8)}, 1);
  row(14, {plain(db, -8), plain(db, -8), plain(db, -8), plain(db, -8)}, 1);
  // Punch and kick.
  // Every strike winds up for three frames a held guard sees coming, shows its blow for four
  // and takes its time to recover, longer than the blow's reaction lasts on the opponent.
  int p0 = sprite(punch(0)), p1 = sprite(punch(1)), p2 = sprite(punch(0.5));
  row(15,
      recovering({lead(p0), lead(p0), lead(p2), hit(p1, 1, 0, 'M', 'A', power), plain(p1),
                  plain(p1), plain(p1), plain(p1), plain(p2), plain(p2), plain(p2), plain(p0),
                  plain(p0), plain(p0), plain(standOpen_)}),
      1);
  cue(15, 1, {"swing"});
  int k0 = sprite(kick(0, f_.kickHeight)), k1 = sprite(kick(1, f_.kickHeight));
  int kh = sprite(kick(0.5, f_.kickHeight));
  row(16,
      recovering({lead(k0), lead(k0), lead(kh), hit(k1, 1, 0, 'M', 'B', power + 3), plain(k1),
                  plain(k1), plain(k1), plain(k1), plain(kh), plain(kh), plain(kh), plain(k0),
                  plain(k0), plain(k0), plain(standOpen_)}),
      1);
  cue(16, 2, {"swing"});
  // Ki shot: a ball gathered in the hand, then thrown.
  Pose gather = punch(0);
  gather.orb = true;
  int g = sprite(gather);
  int throwP = sprite(punch(1));
  row(17,
      {lead(g), lead(g), lead(g), fire(throwP, 1, 'N'), kShotRow, plain(throwP), plain(throwP),
       plain(p2)},
      1);
  cue(17, 3, {"kishot"});
  int ball0 = extra(SpriteKind::kBall, 0), ball1 = extra(SpriteKind::kBall, 1);
  std::vector<int> shot;
  const int shotDamage = f_.firstOpponent ? kArmedShotPower * power : power;
  const int armed0 = f_.firstOpponent ? extra(SpriteKind::kBall, 2) : ball0;
  const int armed1 = f_.firstOpponent ? extra(SpriteKind::kBall, 3) : ball1;
  int sf0 = hit(armed0, 7, 0, 'M', 'A', shotDamage), sf1 = hit(armed1, 7, 0, 'M', 'A', shotDamage);
  // A first opponent's ball gathers as it flies: its first frames threaten but cannot hit.
  const int arming = f_.firstOpponent ? kShotArmingFrames : 0;
  int u0 = lead(ball0, 7, 0), u1 = lead(ball1, 7, 0);
  for (int i = 0; i < 48; ++i) shot.push_back(i < arming ? (i % 2 ? u1 : u0) : (i % 2 ? sf1 : sf0));
  row(kShotRow, shot, kShotBurstRow);
  int b0 = extra(SpriteKind::kBurst, 0), b1 = extra(SpriteKind::kBurst, 1);
  row(kShotBurstRow, {plain(b0), plain(b1), plain(b1)}, 1);
  // Ki power-up: the aura grows with each hundred of ki.
  for (int level = 1; level <= 3; ++level) {
    int a = sprite(powerUp(level, 0)), b = sprite(powerUp(level, 1));
    row(17 + level, {plain(a, 0, 0, 1), plain(a, 0, 0, 1), plain(b, 0, 0, 1), plain(b, 0, 0, 1)}, 17 + level);
    cue(17 + level, 0, {"charge"});
  }
  // Crouching strikes settle back into the crouch for seven frames.
  auto settling = [&](std::vector<int> v) {
    for (int i = 0; i < 7; ++i) v.push_back(plain(crouchOpen_));
    return recovering(std::move(v));
  };
  Pose cp = crouch();
  cp.armF = 1.6, cp.elbowF = 0.05, cp.fistF = true;
  int cps = sprite(cp);
  const int light = f_.firstOpponent ? kLightLowStrike : 0;
  row(21,
      settling({lead(c), lead(c), lead(c), hit(cps, 1, 0, 'L', 'C', power - 2 - light), plain(cps),
                plain(cps), plain(cps), plain(cps)}),
      4);
  cue(21, 1, {"swing"});
  Pose sweep = crouch();
  sweep.legF = 1.5, sweep.kneeF = 0.05, sweep.lean = f_.lean + 0.1;
  int sw = sprite(sweep);
  row(22,
      settling({lead(c), lead(c), lead(c), hit(sw, 0, 0, 'L', 'E', power - light), plain(sw), plain(sw),
                plain(sw), plain(sw)}),
      4);
  cue(22, 1, {"swing"});
  // Air strikes, played over the jump.
  Pose jp = tuck();
  jp.armF = 2.0, jp.elbowF = 0.05, jp.fistF = true;
  int jps = sprite(jp);
  row(23,
      {lead(t1), lead(t1), lead(jps), hit(jps, 0, 0, 'H', 'A', power), plain(jps), plain(jps),
       plain(jps), plain(airOpen_)},
      1);
  cue(23, 1, {"swing"});
  Pose jk = tuck();
  jk.legF = 1.0, jk.kneeF = 0.0, jk.lean = -0.2;
  int jks = sprite(jk);
  row(24,
      {lead(t1), lead(t1), lead(jks), hit(jks, 0, 0, 'M', 'B', power + 2), plain(jks), plain(jks),
       plain(jks), plain(airOpen_)},
      1);
  cue(24, 1, {"swing"});
  // Fist+Foot stance: a show of strength.
  Pose flex = powerUp(0, 0);
  flex.armF = 1.4, flex.elbowF = 2.6, flex.armB = 1.2, flex.elbowB = 2.6, flex.headTilt = -0.3;
  int fl = sprite(flex);
  row(27, {plain(s[0]), plain(fl), plain(fl), plain(fl), plain(fl), plain(s[0])}, 1);
  // Guards: defending frames, held while the guard is.
  int gs = sprite(guardPose(0)), gh = sprite(guardPose(1));
  Pose cg = crouch();
  Pose gp = guardPose(0);
  cg.armF = gp.armF, cg.elbowF = gp.elbowF, cg.armB = gp.armB, cg.elbowB = gp.elbowB;
  int gc = sprite(cg);
  row(30, {guard(gs, 0), guard(gs, 0)}, 30);
  row(31, {guard(gc, 0), guard(gc, 0)}, 31);
  row(32, {guard(gh, -3), guard(gh, -2), guard(gs, -1)}, 30);
  row(33, {guard(gc, -3), guard(gc, -2), guard(gc, -1)}, 31);
  cue(32, 0, {"guard"});
  cue(33, 0, {"guard"});
  // The end of a timed form: the power drains away on one knee.
  Pose kneel = crouch();
  kneel.lean = 0.5, kneel.headTilt = 0.4, kneel.armF = 0.3, kneel.elbowF = 0.4;
  Pose kneelAura = kneel;
  kneelAura.aura = 1;
  int kn = sprite(kneel), ka = sprite(kneelAura);
  row(298, {plain(ka), plain(ka), plain(kn), plain(ka), plain(kn), plain(kn), plain(kn), plain(s[0])}, 1);
  // Knocked out: thrown back, then lying still.
  Pose thrown = hurt(-0.6, -0.5);
  thrown.spin = -0.8;
  int th = sprite(thrown), ly = sprite(lying());
  row(300, {plain(th, -3, -4, 0, 'x'), plain(th, -3, -2, 0, 'x'), plain(th, -2, 2, 0, 'x'), plain(th, -2, 4, 0, 'x'),
            plain(ly, 0, 0, 0, 'x')},
      kKnockedOutHold);
  row(kKnockedOutHold, {plain(ly, 0, 0, 0, 'x'), plain(ly, 0, 0, 0, 'x')}, kKnockedOutHold);
  cue(300, 0, {"ko"});
}

void Builder::reactionRows() {
  const Pose poses[kReactionSprites] = {
      hurt(-0.45, -0.5), hurt(0.7, 0.3), [&] { Pose p = crouch(); p.headTilt = 0.5; p.lean = 0.6; return p; }(),
      [&] { Pose p = hurt(-0.6, -0.5); p.spin = -0.8; return p; }(), lying(),
      [&] { Pose p = crouch(); p.legB = -0.2; p.kneeB = 2.6; p.lean = 0.3; return p; }(),
      [&] { Pose p = hurt(0.2, 0.5); p.armF = 0.1; p.armB = -0.1; p.elbowF = p.elbowB = 0.2; return p; }(),
      [&] { Pose p = hurt(-0.5, -0.6); p.armF = 2.2; p.armB = -2.0; p.elbowF = p.elbowB = 0.2; return p; }(),
  };
  for (int i = 0; i < kReactionSprites; ++i) reactionSprite(kReactionSprite + i, poses[i]);
  auto rf = [&](int which, int dx, int dy, char vulnerable = 'v') {
    return frame(true, kReactionSprite + which, dx, dy, std::string("MN") + vulnerable, "0");
  };
  // A knock-down: up and back, lying, rising; the climb and the fall even out.
  auto knockDown = [&](int push, int lieFrames, int first) {
    std::vector<int> v = {rf(first, -push, -5), rf(3, -push, -4), rf(3, -push, -2), rf(3, -push, 2),
                          rf(3, -push, 4), rf(3, -push, 5)};
    for (int i = 0; i < lieFrames; ++i) v.push_back(rf(4, 0, 0, 'x'));
    for (int i = 0; i < 4; ++i) v.push_back(rf(5, 0, 0, 'x'));
    return v;
  };
  // Rows by reaction letter: A high, B body, C low, D heavy push, E knock-down, F blast,
  // G dazed; the later letters repeat these with growing force. A standing reaction lasts about
  // a fifth of a second (12 or 13 frames), one frame longer than a strike's recovery after its
  // blow, so a blow that lands leaves neither side free to strike first; a knock-down lasts
  // over half a second.
  auto held = [&](std::vector<int> v, int which, int frames) {
    v.insert(v.end(), size_t(frames), rf(which, 0, 0));
    return v;
  };
  for (int r = 0; r < 26; ++r) {
    int kind = r % 7, force = 1 + r / 7;
    std::vector<int> v;
    switch (kind) {
      case 0:
        v = held({rf(0, -2 * force, 0), rf(0, -force, 0)}, 0, 10);
        break;
      case 1:
        v = held({rf(1, -2 * force, 0), rf(1, -force, 0)}, 1, 11);
        break;
      case 2:
        v = held({rf(2, -force, 0), rf(2, -force, 0)}, 2, 10);
        break;
      case 3:
        v = held({rf(0, -4 - force, 0), rf(1, -3 - force, 0), rf(1, -2, 0), rf(1, -1, 0)}, 1, 12);
        break;
      case 4:
        v = knockDown(2 + force, 14 + 2 * force, 3);
        break;
      case 5:
        v = knockDown(3 + force, 16, 7);
        break;
      default:
        for (int i = 0; i < 16 + 4 * force; ++i) v.push_back(rf(6, i % 4 < 2 ? 1 : -1, 0));
        break;
    }
    row(200 + r, v, 1);
    // The sound list has room for 40 cues; the seven common reactions get theirs.
    if (r < 7) cue(200 + r, 0, {"hit", "hit2"});
  }
}

int Builder::addMove(MoveEntry::Section section, const std::string& pressed, char kind, const std::string& name,
                     int cost) {
  MoveEntry m;
  m.section = section;
  m.pressed = pressed;
  m.kind = kind;
  m.row = newRow();
  m.cost = cost;
  m.name = name;
  m.raisesForm = kind == 'L' || kind == 'S';
  content.moves.push_back(m);
  if (section == MoveEntry::kSpecial) cue(m.row, 0, {"special", "swing"});
  // A Meteo combo that raises the form freezes the opponent: its own cue ("rise") ends in time.
  if (section == MoveEntry::kMeteo && !m.raisesForm) cue(m.row, 0, {"special", "blast", "hit"});
  return m.row;
}

int Builder::formStep(int step, int row, int position) {
  // The sprite field carries the step.
  int n = ownFrame();
  std::string withStep = std::to_string(n) + " " + std::to_string(step) + " " + std::to_string(row) + " " +
                         std::to_string(position) + " lNv 0\n";
  frameLine(withStep);
  topFormLines_.push_back({withStep, std::to_string(n) + " " + std::to_string(stanceSprite_) + " 0 0 MNv 0\n"});
  return n;
}

int Builder::shotRow(int ballSprite, int burstSprite, int dx, int dy, char cls, char reaction, int damage,
                     int count) {
  int r = newRow(), burst = newRow();
  int f = hit(ballSprite, dx, dy, cls, reaction, damage);
  row(r, std::vector<int>(size_t(count), f), burst);
  row(burst, {plain(burstSprite), plain(burstSprite)}, 1);
  return r;
}

namespace {

// The attack file: specials, big ki attacks, Meteo combos; sequences are written newest first.
std::string attackText(const std::vector<MoveEntry>& moves, bool topForm) {
  std::string out;
  const char* markers[3] = {"=special=", "=bka=", "=meteo="};
  for (int section = 0; section < 3; ++section) {
    out += std::string(markers[section]) + "\n";
    for (const MoveEntry& m : moves) {
      if (m.section != section || (topForm && m.raisesForm)) continue;
      std::string seq(m.pressed.rbegin(), m.pressed.rend());
      out += seq + " " + std::to_string(m.row) + " " + m.kind;
      if (section == MoveEntry::kBigKi) {
        out += " " + std::to_string(m.cost);
        if (m.kind == 'C')
          for (int r : m.charge) out += " " + std::to_string(r);
      }
      out += "\n";
    }
    out += std::string("end -1 N") + (section == MoveEntry::kBigKi ? " 0" : "") + "\n";
  }
  return out;
}

// The names file beside the attack file: each move's name by its list and place there.
std::string namesText(const std::vector<MoveEntry>& moves, bool topForm, const std::string& attackFile) {
  std::string out = "# The move names of " + attackFile + ", by list and place; vantorel-kit writes this file.\n";
  const char* lists[3] = {"special", "bigki", "meteo"};
  for (int section = 0; section < 3; ++section) {
    int number = 0;
    for (const MoveEntry& m : moves) {
      if (m.section != section || (topForm && m.raisesForm)) continue;
      out += std::string(lists[section]) + " " + std::to_string(++number) + " " + m.name + "\n";
    }
  }
  return out;
}

}  // namespace

std::string moveNamesText(const FighterContent& content, bool topForm, const std::string& attackFile) {
  return namesText(content.moves, topForm, attackFile);
}

void Builder::build() {
  basicRows();
  reactionRows();
  moveRows();
  content.ani = rows_ + "-1\n" + frames_ + "-1\n";
  content.aniTop = content.ani;
  for (const auto& [line, standIn] : topFormLines_) {
    size_t at = content.aniTop.find("\n" + line);
    if (at != std::string::npos) content.aniTop.replace(at + 1, line.size(), standIn);
  }
  content.atk = attackText(content.moves, false);
  content.atkTop = attackText(content.moves, true);
}

FighterContent buildFighter(const FighterDef& def) {
  Builder b(def);
  b.build();
  return b.content;
}

}  // namespace kit
