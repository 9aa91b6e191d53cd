// The builder of a fighter's rows and frames: its poses, frame and row writers, shared by the
// basic rows and the move rows.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fighter_anim.h"

namespace kit {

constexpr double kPi = 3.14159265358979;

// Rows of the basic ki shot; moves and their shots take rows from kFirstMoveRow up.
constexpr int kShotRow = 40, kShotBurstRow = 41, kFirstMoveRow = 42, kKnockedOutHold = 301;
constexpr int kJumpFrames = 20;
constexpr int kGatherFrames = 22;
// A first opponent's ki shot: frames it flies before it can hit, and its damage over a strike's.
constexpr int kShotArmingFrames = 8, kArmedShotPower = 3;
// How much lighter a first opponent's crouching strikes and rising kick are.
constexpr int kLightLowStrike = 4, kLightRisingKick = 5;

class Builder {
 public:
  explicit Builder(const FighterDef& d) : def_(d), f_(d.fight), u_(d.forms[0].height / 68.0) {}

  int sprite(const Pose& p) {
    content.sprites.push_back({nextSprite_, SpriteKind::kFigure, p, 0});
    return nextSprite_++;
  }
  // A pose drawn in the picture of an earlier sprite, of the same size at the same place: a
  // frame may show it instead without moving the fighter's box by a pixel.
  int sprite(const Pose& p, int boxOf) {
    content.sprites.push_back({nextSprite_, SpriteKind::kFigure, p, 0, boxOf});
    return nextSprite_++;
  }
  // What a first opponent's strikes show while they leave it open: its own off-balance pose in
  // the box of the still picture it stands for; everyone else's just that still picture.
  int openSprite(const Pose& p, int still) { return f_.firstOpponent ? sprite(p, still) : still; }
  // A move's own crouch, as a strike ending in it shows it.
  int crouchedOpen(int own) const { return f_.firstOpponent ? crouchOpen_ : own; }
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
      n = ownFrame();
    }
    frames_ += std::to_string(n) + " " + std::to_string(sprite) + " " + std::to_string(dx) + " " +
               std::to_string(dy) + " " + letters + " " + numbers + "\n";
    return n;
  }
  int ownFrame() {
    int n = nextFrame_++;
    if (nextFrame_ == 200) nextFrame_ = 300;
    return n;
  }
  void frameLine(const std::string& line) { frames_ += line; }
  // An attack frame of any event ('A', 'H') and vulnerability ('v', 'P', 'x').
  int strike(int sprite, int dx, int dy, char event, char cls, char reaction, int damage, char vulnerable = 'v') {
    return frame(false, sprite, dx, dy, std::string(1, event) + cls + reaction + "N" + vulnerable,
                 std::to_string(damage) + " 0");
  }
  int plain(int sprite, int dx = 0, int dy = 0, int control = 0, char vulnerable = 'v') {
    return frame(false, sprite, dx, dy, std::string("MN") + vulnerable, std::to_string(control));
  }
  int hit(int sprite, int dx, int dy, char cls, char reaction, int damage) {
    return frame(false, sprite, dx, dy, std::string("A") + cls + reaction + "Nv", std::to_string(damage) + " 0");
  }
  // A wind-up: an attack frame that does not hit yet ('x'). It already threatens, so a held
  // guard comes up before the blow that follows it.
  int lead(int sprite, int dx = 0, int dy = 0, char vulnerable = 'v') {
    return frame(false, sprite, dx, dy, std::string("AxN") + vulnerable, "0");
  }
  // A plain strike's frames with the fighter's extra recovery held on its last frame.
  std::vector<int> recovering(std::vector<int> values) const {
    values.insert(values.end(), size_t(f_.recovery), values.back());
    return values;
  }
  int guard(int sprite, int dx) { return frame(false, sprite, dx, 0, "DNv", "1"); }
  int fire(int sprite, int count, char aim) { return frame(false, sprite, 0, 0, std::string("F") + aim + "v", std::to_string(count)); }
  void row(int n, const std::vector<int>& values, int next) {
    std::string line = std::to_string(n);
    for (int v : values) line += " " + std::to_string(v);
    rows_ += line + " " + std::to_string(next) + " -1\n";
  }
  void cue(int row, int position, std::vector<std::string> sounds) { content.cues.push_back({row, position, std::move(sounds)}); }
  // A big ki attack's gathering, the length of its sound: the opponent stays frozen until the
  // sound ends, and the shot fired after it must still be on its way then.
  std::vector<int> gathering(int sprite) { return std::vector<int>(kGatherFrames, plain(sprite)); }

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
  // Off balance after a blow, open: leaning in, head down, the guard dropped (the front arm hangs
  // where the blow left it, the back one behind), the knees giving.
  Pose overreached() const {
    Pose p = stance(0);
    p.lean = f_.lean + 0.2;
    p.headTilt = 0.3;
    p.armF = -0.15, p.elbowF = 0.35;
    p.armB = -0.2, p.elbowB = 0.5;
    p.legB += 0.15;
    p.kneeF = 0.75, p.kneeB = 0.5;
    p.dropHips = 2 * u_;
    return p;
  }
  // The same in a crouch: hunched over, head down, both arms hanging.
  Pose overreachedLow() const {
    Pose p = crouch();
    p.headTilt = 0.35;
    p.armF = -0.2, p.elbowF = 0.3;
    p.armB = -0.3, p.elbowB = 0.5;
    return p;
  }
  // Carried past the blow in the air: hunched over the knees, the arms hanging open.
  Pose overreachedAir() const {
    Pose p = tuck();
    p.lean = f_.lean + 0.2;
    p.headTilt = 0.3;
    p.armF = -0.1, p.elbowF = 0.2;
    p.armB = -0.3, p.elbowB = 0.4;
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

  // A move's entry in the attack file and the move table; gives its animation row.
  int addMove(MoveEntry::Section section, const std::string& pressed, char kind, const std::string& name,
              int cost = 0);
  int newRow() { return nextRow_++; }
  // A frame that raises or lowers the form, then goes on at row, position; the top form's
  // file gets a plain frame in its place, having no form above it.
  int formStep(int step, int row, int position);
  // Shots: a row of count frames of a ball or beam flying dx a frame, ending in a burst.
  int shotRow(int ballSprite, int burstSprite, int dx, int dy, char cls, char reaction, int damage, int count);
  // A shot picture, made once: balls 0 to 3, bursts 10 to 12, beams 21 and 22.
  int ball(int variant);

 private:
  void basicRows();
  void reactionRows();
  void moveRows();
  void specialMove(MoveKind k);
  void bigKiMove(MoveKind k);
  void meteoMove(MoveKind k);
  const FighterDef& def_;
  const FightStyle& f_;
  double u_;
  int nextSprite_ = 0;
  int nextFrame_ = 0;
  int nextRow_ = kFirstMoveRow;
  int stanceSprite_ = 0;
  // The pictures a strike shows while the striker cannot act yet: standing, crouching, in the air.
  int standOpen_ = 0, crouchOpen_ = 0, airOpen_ = 0;
  std::map<int, int> shotSprites_;
  std::vector<std::pair<std::string, std::string>> topFormLines_;  // frame line, its stand-in
  int nextReactionFrame_ = 200;
  std::map<std::string, int> reactionFrames_;  // a reaction frame's line, after its number
  std::string rows_, frames_;
};

}  // namespace kit
