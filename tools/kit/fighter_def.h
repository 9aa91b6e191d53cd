// A fighter of the default roster as the kit builds it: looks per form, fighting manner,
// and the moves its animation and attack files get.
#pragma once

#include <string>
#include <vector>

#include "figure.h"
#include "roster.h"

namespace kit {

// How a fighter stands and strikes; the poses of every row are bent by these.
struct FightStyle {
  double guard = 1.0;      // hands: 0.6 low and loose .. 1.3 high boxer's guard
  double stance = 1.0;     // feet apart
  double lean = 0.1;       // forward lean of the stance
  double kickHeight = 1.4; // hip swing of the kick
  int power = 10;          // damage of plain strikes
  int recovery = 0;        // extra frames a missed or blocked strike leaves the fighter open
  // A first tournament opponent, made for a new player to beat: its crouching strikes and rising
  // kick are light and the rising kick can be stopped as it crouches into it, while its ki shot
  // needs room: harmless for its first frames of flight, then three times as hard. A player who
  // walks in and fights up close meets the light side, another fighter at range the hard one.
  // For as long as a strike leaves it unable to act it shows an open, off-balance pose, never its
  // plain stance, crouch or jump, so the opening can be seen.
  bool firstOpponent = false;
};

// The moves a fighter can be given. Specials, big ki attacks (the ki blast is everyone's) and
// Meteo combos (at most two a fighter: the attack file has room for no more).
enum class MoveKind {
  // Specials.
  kRush, kRisingKick, kSpinKick, kDiveKick, kTripleShot, kWarp, kGrabSlam, kFlurry, kSwoop,
  kSkyPalm, kIronWall, kSlide, kMeditate,
  // Big ki attacks.
  kSunfire, kFallingStar, kFeatherStorm, kSpiritLance, kAwakening,
  // Meteo combos.
  kMeteorRush, kAscend, kBlaze, kWhirlwind, kHundredPalms, kEarthsplitter, kSecondWind, kCometKicks,
  kNightTalons, kOblivion,
};

struct FighterDef {
  CharacterLook look;
  BodyStyle forms[3];  // base form, then forms 1 and 2 (race 1 fighters only)
  FightStyle fight;
  std::vector<MoveKind> moves;  // in attack-file order within each section
  uint32_t shotColour;
  double voicePitch;
  int meteoRule = 0;       // how the Meteo gauge fills, 1 to 5
  bool alwaysFly = false;  // flies whenever off the floor
};

// The nine fighters, in roster order.
std::vector<FighterDef> fighterDefs();

}  // namespace kit
