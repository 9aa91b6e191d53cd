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
};

enum class SpecialKind { kRush, kRisingKick, kSpinKick, kDiveKick, kTripleShot, kWarp };

struct FighterDef {
  CharacterLook look;
  BodyStyle forms[3];  // base form, then forms 1 and 2 (race 1 fighters only)
  FightStyle fight;
  std::vector<SpecialKind> specials;
  uint32_t shotColour;
  double voicePitch;
};

// The nine fighters, in roster order.
std::vector<FighterDef> fighterDefs();

}  // namespace kit
