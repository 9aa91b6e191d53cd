// Every row a fighter plays, posed frame by frame, and its attack file. Poses are bent by the
// fighter's manner (guard, stance, lean, kick height) so each fights in its own way.
#include "fighter_anim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979;

// Shot rows and the first row of the specials and big ki attacks.
constexpr int kShotRow = 40, kShotBurstRow = 41, kAimedShotRow = 42, kBigShotRow = 43,
              kBigBurstRow = 44, kFirstSpecialRow = 50, kBigKiRow = 80, kKnockedOutHold = 301;

class Builder {
 public:
  explicit Builder(const FighterDef& d) : def_(d), f_(d.fight), u_(d.forms[0].height / 68.0) {}

  int sprite(const Pose& p) {
    content.sprites.push_back({nextSprite_, SpriteKind::kFigure, p, 0});
    return nextSprite_++;
  }
  int extra(SpriteKind kind, int variant) {
    content.sprites.push_back({nextSprite_, kind, Pose{}, variant});
    return nextSprite_++;
  }
  void reactionSprite(int number, const Pose& p) {
    content.sprites.push_back({number, SpriteKind::kFigure, p, 0});
  }

  // Frames 200 to 299 belong to the reactions; own frames use the rest. Only those hundred go
  // to the opponent with the reaction rows, so the rows share every frame they can.
  int frame(bool reaction, int sprite, int dx, int dy, const std::string& letters, const std::string& numbers) {
    int n;
    if (reaction) {
      std::string key = std::to_string(sprite) + " " + std::to_string(dx) + " " + std::to_string(dy) +
                        " " + letters + " " + numbers;
      auto known = reactionFrames_.find(key);
      if (known != reactionFrames_.end()) return known->second;
      n = nextReactionFrame_++;
      reactionFrames_[key] = n;
    } else {
      n = nextFrame_++;
      if (nextFrame_ == 200) nextFrame_ = 300;
    }
    frames_ += std::to_string(n) + " " + std::to_string(sprite) + " " + std::to_string(dx) + " " +
               std::to_string(dy) + " " + letters + " " + numbers + "\n";
    return n;
  }
  int plain(int sprite, int dx = 0, int dy = 0, int control = 0, char vulnerable = 'v') {
    return frame(false, sprite, dx, dy, std::string("MN") + vulnerable, std::to_string(control));
  }
  int hit(int sprite, int dx, int dy, char cls, char reaction, int damage) {
    return frame(false, sprite, dx, dy, std::string("A") + cls + reaction + "Nv", std::to_string(damage) + " 0");
  }
  int guard(int sprite, int dx) { return frame(false, sprite, dx, 0, "DNv", "1"); }
  int fire(int sprite, int count, char aim) { return frame(false, sprite, 0, 0, std::string("F") + aim + "v", std::to_string(count)); }
  void row(int n, const std::vector<int>& values, int next) {
    std::string line = std::to_string(n);
    for (int v : values) line += " " + std::to_string(v);
    rows_ += line + " " + std::to_string(next) + " -1\n";
  }
  void cue(int row, int position, std::vector<std::string> sounds) { content.cues.push_back({row, position, std::move(sounds)}); }

  // Poses, all facing right.
  Pose stance(double breath) const {
    Pose p;
    p.lean = f_.lean + 0.02 * breath;
    p.armF = 0.7 + 0.45 * f_.guard;
    p.elbowF = 1.5 * f_.guard + 0.1 * breath;
    p.armB = 0.3 + 0.4 * f_.guard;
    p.elbowB = 1.7 * f_.guard;
    p.legF = 0.28 * f_.stance;
    p.kneeF = 0.3 + 0.06 * breath;
    p.legB = -0.3 * f_.stance;
    p.kneeB = 0.25 + 0.06 * breath;
    return p;
  }
  Pose walk(double t) const {
    Pose p = stance(0);
    double s = std::sin(2 * kPi * t);
    p.legF = 0.1 + 0.45 * s;
    p.legB = 0.1 - 0.45 * s;
    p.kneeF = 0.25 + 0.6 * std::max(0.0, -s);
    p.kneeB = 0.25 + 0.6 * std::max(0.0, s);
    p.armB += 0.2 * s;
    return p;
  }
  Pose crouch() const {
    Pose p = stance(0);
    p.lean = f_.lean + 0.3;
    p.legF = 1.35;
    p.kneeF = 2.4;
    p.legB = 0.55;
    p.kneeB = 2.2;
    return p;
  }
  Pose tuck() const {
    Pose p = stance(0);
    p.legF = 1.3;
    p.kneeF = 2.2;
    p.legB = 0.7;
    p.kneeB = 2.1;
    p.armF = 1.9;
    p.elbowF = 1.2;
    return p;
  }
  Pose fly(double lean) const {
    Pose p = stance(0);
    p.lean = lean;
    p.legF = 0.05 - lean * 0.3;
    p.kneeF = 0.6;
    p.legB = -0.3 - lean * 0.3;
    p.kneeB = 0.5;
    return p;
  }
  Pose punch(double reach) const {
    Pose p = stance(0);
    p.lean = f_.lean + 0.15 * reach;
    p.armF = 0.8 + 0.85 * reach;
    p.elbowF = 1.9 * (1 - reach);
    p.fistF = reach > 0.8;
    p.armB = 0.3;
    p.elbowB = 2.0;
    p.shiftX = 2 * reach * u_;
    return p;
  }
  Pose kick(double reach, double height) const {
    Pose p = stance(0);
    p.lean = f_.lean - 0.45 * reach;
    p.legF = 1.1 + (height - 1.1) * reach;
    p.kneeF = 1.9 * (1 - reach) + 0.05;
    p.legB = -0.15;
    p.kneeB = 0.1;
    p.armF = 1.3;
    p.elbowF = 1.6;
    return p;
  }
  Pose guardPose(double push) const {
    Pose p = stance(0);
    p.lean = -0.05 - 0.2 * push;
    p.armF = 1.85;
    p.elbowF = 2.4;
    p.armB = 1.6;
    p.elbowB = 2.5;
    p.headTilt = 0.25;
    return p;
  }
  Pose powerUp(int level, double breath) const {
    Pose p;
    p.lean = -0.05;
    p.headTilt = -0.2 - 0.05 * breath;
    p.armF = 0.4;
    p.elbowF = 0.6;
    p.armB = -0.4;
    p.elbowB = 0.6;
    p.fistF = true;
    p.legF = 0.35 * f_.stance;
    p.kneeF = 0.35;
    p.legB = -0.35 * f_.stance;
    p.kneeB = 0.35;
    p.aura = level;
    return p;
  }
  Pose hurt(double lean, double head) const {
    Pose p = stance(0);
    p.lean = lean;
    p.headTilt = head;
    p.armF = lean < 0 ? -0.4 : 0.9;
    p.elbowF = lean < 0 ? 0.5 : 1.8;
    p.armB = lean < 0 ? -0.8 : 0.6;
    p.elbowB = 0.6;
    return p;
  }
  Pose lying() const {
    Pose p;
    p.spin = -kPi / 2;
    p.armF = 0.6;
    p.elbowF = 0.3;
    p.armB = -0.3;
    p.elbowB = 0.4;
    p.legF = 0.25;
    p.kneeF = 0.6;
    p.legB = 0.0;
    p.kneeB = 0.1;
    return p;
  }

  void build();
  FighterContent content;

 private:
  void basicRows();
  void reactionRows();
  void specialRows();
  const FighterDef& def_;
  const FightStyle& f_;
  double u_;
  int nextSprite_ = 0;
  int nextFrame_ = 0;
  int nextReactionFrame_ = 200;
  std::map<std::string, int> reactionFrames_;  // a reaction frame's line, after its number
  std::string rows_, frames_, specials_;
};

void Builder::basicRows() {
  int power = f_.power;
  int s[4];
  for (int i = 0; i < 4; ++i) s[i] = sprite(stance(std::sin(i * kPi / 2)));
  // Entrance: power flaring up, then settling into the stance.
  int e1 = sprite(powerUp(1, 0)), e2 = sprite(powerUp(2, 1));
  row(0, {plain(e1), plain(e1), plain(e2), plain(e2), plain(e1), plain(s[0]), plain(s[1]), plain(s[0])}, 1);
  cue(0, 2, {"charge"});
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
  row(4, {plain(c, 0, 0, 1), plain(c, 0, 0, 1)}, 4);
  // Jumps rise and fall by the same amount, so they land where they took off.
  int t1 = sprite(tuck());
  Pose rise = stance(0);
  rise.legF = 0.2, rise.legB = -0.1, rise.kneeF = rise.kneeB = 0.1, rise.armF = 2.4, rise.elbowF = 0.5;
  int t0 = sprite(rise);
  const int dys[10] = {-9, -7, -5, -3, -1, 1, 3, 5, 7, 9};
  for (int r = 5; r <= 7; ++r) {
    int dx = r == 5 ? 0 : r == 6 ? 3 : -3;
    std::vector<int> j;
    for (int i = 0; i < 10; ++i) j.push_back(plain(i < 2 || i > 7 ? t0 : t1, dx, dys[i], 1));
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
  int p0 = sprite(punch(0)), p1 = sprite(punch(1)), p2 = sprite(punch(0.5));
  row(15, {plain(p0), hit(p1, 1, 0, 'M', 'A', power), plain(p1), plain(p2), plain(s[0])}, 1);
  cue(15, 0, {"swing"});
  int k0 = sprite(kick(0, f_.kickHeight)), k1 = sprite(kick(1, f_.kickHeight));
  row(16, {plain(k0), plain(k0), hit(k1, 1, 0, 'H', 'B', power + 3), plain(k1), plain(k0), plain(s[0])}, 1);
  cue(16, 1, {"swing"});
  // Ki shot: a ball gathered in the hand, then thrown.
  Pose gather = punch(0);
  gather.orb = true;
  int g = sprite(gather);
  int throwP = sprite(punch(1));
  row(17, {plain(g), plain(g), fire(throwP, 1, 'N'), kShotRow, plain(throwP), plain(throwP), plain(p2)}, 1);
  cue(17, 2, {"kishot"});
  int ball0 = extra(SpriteKind::kBall, 0), ball1 = extra(SpriteKind::kBall, 1);
  std::vector<int> shot;
  int sf0 = hit(ball0, 7, 0, 'M', 'A', power), sf1 = hit(ball1, 7, 0, 'M', 'A', power);
  for (int i = 0; i < 48; ++i) shot.push_back(i % 2 ? sf1 : sf0);
  row(kShotRow, shot, kShotBurstRow);
  int b0 = extra(SpriteKind::kBurst, 0), b1 = extra(SpriteKind::kBurst, 1);
  row(kShotBurstRow, {plain(b0), plain(b1), plain(b1)}, 1);
  // Ki power-up: the aura grows with each hundred of ki.
  for (int level = 1; level <= 3; ++level) {
    int a = sprite(powerUp(level, 0)), b = sprite(powerUp(level, 1));
    row(17 + level, {plain(a, 0, 0, 1), plain(a, 0, 0, 1), plain(b, 0, 0, 1), plain(b, 0, 0, 1)}, 17 + level);
    cue(17 + level, 0, {"charge"});
  }
  // Crouching strikes return to the crouch.
  Pose cp = crouch();
  cp.armF = 1.6, cp.elbowF = 0.05, cp.fistF = true;
  int cps = sprite(cp);
  row(21, {plain(c), hit(cps, 1, 0, 'L', 'C', power - 2), plain(cps), plain(c)}, 4);
  cue(21, 0, {"swing"});
  Pose sweep = crouch();
  sweep.legF = 1.5, sweep.kneeF = 0.05, sweep.lean = f_.lean + 0.1;
  int sw = sprite(sweep);
  row(22, {plain(c), hit(sw, 0, 0, 'L', 'E', power), plain(sw), plain(c)}, 4);
  cue(22, 0, {"swing"});
  // Air strikes, played over the jump.
  Pose jp = tuck();
  jp.armF = 2.0, jp.elbowF = 0.05, jp.fistF = true;
  int jps = sprite(jp);
  row(23, {hit(jps, 0, 0, 'H', 'A', power), plain(jps), plain(jps), plain(t1)}, 1);
  cue(23, 0, {"swing"});
  Pose jk = tuck();
  jk.legF = 1.0, jk.kneeF = 0.0, jk.lean = -0.2;
  int jks = sprite(jk);
  row(24, {hit(jks, 0, 0, 'M', 'B', power + 2), plain(jks), plain(jks), plain(t1)}, 1);
  cue(24, 0, {"swing"});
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
    v.push_back(rf(5, 0, 0, 'x'));
    v.push_back(rf(5, 0, 0, 'x'));
    return v;
  };
  // Rows by reaction letter: A high, B body, C low, D heavy push, E knock-down, F blast,
  // G dazed; the later letters repeat these with growing force.
  for (int r = 0; r < 26; ++r) {
    int kind = r % 7, force = 1 + r / 7;
    std::vector<int> v;
    switch (kind) {
      case 0: v = {rf(0, -2 * force, 0), rf(0, -force, 0), rf(0, 0, 0)}; break;
      case 1: v = {rf(1, -2 * force, 0), rf(1, -force, 0), rf(1, 0, 0), rf(1, 0, 0)}; break;
      case 2: v = {rf(2, -force, 0), rf(2, -force, 0), rf(2, 0, 0)}; break;
      case 3: v = {rf(0, -4 - force, 0), rf(1, -3 - force, 0), rf(1, -2, 0), rf(1, -1, 0), rf(1, 0, 0)}; break;
      case 4: v = knockDown(2 + force, 6 + 2 * force, 3); break;
      case 5: v = knockDown(3 + force, 8, 7); break;
      default:
        for (int i = 0; i < 8 + 4 * force; ++i) v.push_back(rf(6, i % 4 < 2 ? 1 : -1, 0));
        break;
    }
    row(200 + r, v, 1);
    if (r < 12) cue(200 + r, 0, {"hit", "hit2"});
  }
}

void Builder::specialRows() {
  int power = f_.power;
  int row = kFirstSpecialRow;
  auto addSpecial = [&](const char* seq, const char* inputs, char kind, const std::string& name) {
    specials_ += std::string(seq) + " " + std::to_string(row) + " " + kind + "\n";
    content.moveTable += "| " + name + " | " + inputs + " |\n";
    cue(row, 0, {"special"});
    return row++;
  };
  for (SpecialKind k : def_.specials) {
    switch (k) {
      case SpecialKind::kRush: {
        int r = addSpecial("1fd", "down, forward, Fist", 'N', "Rushing fist");
        Pose p = punch(1);
        p.lean += 0.4;
        int a = sprite(punch(0)), b = sprite(p);
        this->row(r, {plain(a), plain(a), hit(b, 9, 0, 'M', 'D', power + 6), plain(b, 8), plain(b, 6), plain(b, 2), plain(a)}, 1);
        break;
      }
      case SpecialKind::kRisingKick: {
        int r = addSpecial("2fd", "down, forward, Foot", 'N', "Rising kick");
        Pose p = kick(1, 2.6);
        p.lean = -0.5;
        int a = sprite(crouch()), b = sprite(p);
        this->row(r, {plain(a), hit(b, 2, -8, 'H', 'E', power + 8), plain(b, 2, -6), plain(b, 1, -3), plain(b, 0, 3),
                      plain(b, 0, 6), plain(a, 0, 8), plain(a)}, 1);
        break;
      }
      case SpecialKind::kSpinKick: {
        int r = addSpecial("2bd", "down, back, Foot", 'N', "Spinning heel");
        Pose p = kick(1, 1.6);
        Pose q = p;
        q.spin = 0.5;
        int a = sprite(p), b = sprite(q);
        this->row(r, {plain(a, 3), hit(b, 3, 0, 'M', 'B', power + 2), plain(a, 3), hit(b, 3, 0, 'M', 'D', power + 3),
                      plain(a, 1), plain(sprite(stance(0)))}, 1);
        break;
      }
      case SpecialKind::kDiveKick: {
        int r = addSpecial("2d", "in a jump: down, Foot", 'J', "Diving kick");
        Pose p = kick(1, 0.7);
        p.lean = -0.2;
        int b = sprite(p);
        std::vector<int> v;
        for (int i = 0; i < 6; ++i) v.push_back(hit(b, 5, 6, 'H', 'E', power + 4));
        this->row(r, v, 1);
        break;
      }
      case SpecialKind::kTripleShot: {
        int r = addSpecial("3bd", "down, back, Ki Shot", 'N', "Three seekers");
        Pose g = powerUp(1, 0);
        g.orb = true;
        int a = sprite(g), b = sprite(punch(1));
        this->row(r, {plain(a), plain(a), fire(b, 3, 'V'), kAimedShotRow, kAimedShotRow, kAimedShotRow, plain(b), plain(b), plain(b)}, 1);
        std::vector<int> v;
        int sf = hit(extra(SpriteKind::kBall, 0), 5, 0, 'a', 'A', power / 2);
        for (int i = 0; i < 60; ++i) v.push_back(sf);
        this->row(kAimedShotRow, v, 1);
        break;
      }
      case SpecialKind::kWarp: {
        int r = addSpecial("1bf", "forward, back, Fist", 'N', "Flash strike");
        int a = sprite(guardPose(0)), b = sprite(punch(1));
        int w = frame(false, -1, 0, 0, "@Nx", "0");
        this->row(r, {plain(a, 0, 0, 0, 'x'), w, plain(b, 0, 0, 0, 'x'), hit(b, 2, 0, 'M', 'D', power + 4), plain(b), plain(a)}, 1);
        break;
      }
    }
  }
  // The big ki attack: a long gather, then a heavy blast.
  Pose charge = powerUp(2, 0);
  charge.orb = true;
  int ch = sprite(charge), rel = sprite(punch(1));
  row = kBigKiRow;
  this->row(kBigKiRow, {plain(ch), plain(ch), plain(ch), plain(ch), fire(rel, 1, 'N'), kBigShotRow, plain(rel), plain(rel), plain(rel), plain(rel)}, 1);
  cue(kBigKiRow, 3, {"blast"});
  int big0 = extra(SpriteKind::kBall, 2), big1 = extra(SpriteKind::kBall, 3);
  std::vector<int> v;
  int bf0 = hit(big0, 6, 0, 'M', 'F', power * 3), bf1 = hit(big1, 6, 0, 'M', 'F', power * 3);
  for (int i = 0; i < 56; ++i) v.push_back(i % 2 ? bf1 : bf0);
  this->row(kBigShotRow, v, kBigBurstRow);
  int bb = extra(SpriteKind::kBurst, 2);
  this->row(kBigBurstRow, {plain(bb), plain(bb), plain(bb)}, 1);
  content.moveTable += "| Ki blast (costs 100 ki) | back, down, forward, Ki Shot |\n";
}

void Builder::build() {
  basicRows();
  reactionRows();
  specialRows();
  content.ani = rows_ + "-1\n" + frames_ + "-1\n";
  content.atk = "=special=\n" + specials_ + "end -1 N\n=bka=\n3fdb " + std::to_string(kBigKiRow) + " N 1\nend -1 N 0\n";
}

}  // namespace

FighterContent buildFighter(const FighterDef& def) {
  Builder b(def);
  b.build();
  return b.content;
}

}  // namespace kit
