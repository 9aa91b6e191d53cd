// Who the nine fighters are: build, palette, hair, manner and moves.
#include "fighter_def.h"

namespace kit {
namespace {

BodyStyle style(double height, double bulk, double shoulders, uint32_t skin, uint32_t hair,
                uint32_t top, uint32_t pants, uint32_t boots, uint32_t gloves, uint32_t belt,
                Hair hairStyle, bool bareArms, bool scarf) {
  BodyStyle s;
  s.height = height;
  s.bulk = bulk;
  s.shoulders = shoulders;
  s.skin = skin;
  s.hair = hair;
  s.top = top;
  s.pants = pants;
  s.boots = boots;
  s.gloves = gloves;
  s.belt = belt;
  s.outline = rgb(24, 14, 28);
  s.hairStyle = hairStyle;
  s.bareArms = bareArms;
  s.scarf = scarf;
  return s;
}

// A raised form: hair and aura take the form's colour, the clothes brighten.
BodyStyle raised(BodyStyle s, uint32_t hair, uint32_t aura, double brighten) {
  s.hair = hair;
  s.aura = aura;
  s.top = shade(s.top, brighten);
  s.belt = shade(s.belt, brighten);
  return s;
}

}  // namespace

std::vector<FighterDef> fighterDefs() {
  const std::vector<CharacterLook>& looks = rosterLooks();
  const uint32_t tan = rgb(224, 172, 120), pale = rgb(246, 210, 176), dark = rgb(150, 96, 60),
                 ash = rgb(190, 200, 190), deep = rgb(110, 70, 46);
  std::vector<FighterDef> defs(9);
  // Korrin: balanced brawler in an orange tunic, spiky black hair; forms turn it gold, then white.
  defs[0].forms[0] = style(68, 1.0, 1.05, tan, rgb(40, 30, 40), rgb(230, 120, 40), rgb(60, 70, 140),
                           rgb(70, 40, 30), rgb(80, 90, 160), rgb(60, 70, 140), Hair::kSpiky, false, false);
  defs[0].forms[0].aura = rgb(250, 240, 160);
  defs[0].forms[1] = raised(defs[0].forms[0], rgb(255, 220, 70), rgb(255, 230, 90), 1.1);
  defs[0].forms[2] = raised(defs[0].forms[0], rgb(250, 250, 255), rgb(160, 230, 255), 1.25);
  // Korrin and Riven are the first tournament opponents (of players on fighters 4 to 7 and 0 to
  // 3): their strikes hit hard but swing wide, leaving them open for a while after a miss or a
  // guarded blow, so a new player who keeps punching finds the openings; up close they are light,
  // at range their ki shots hurt (FightStyle::firstOpponent).
  defs[0].fight = {1.0, 1.0, 0.12, 1.4, 12, 10, true};
  defs[0].moves = {MoveKind::kRush, MoveKind::kRisingKick, MoveKind::kSunfire, MoveKind::kMeteorRush, MoveKind::kAscend};
  // Vessa: slim and quick, long teal hair and a scarf, low open guard.
  defs[1].forms[0] = style(66, 0.85, 0.9, pale, rgb(40, 150, 170), rgb(60, 170, 200), rgb(40, 50, 70),
                           rgb(30, 30, 40), rgb(220, 220, 230), rgb(240, 90, 120), Hair::kLong, true, true);
  defs[1].fight = {0.7, 1.2, 0.05, 1.7, 12};
  defs[1].moves = {MoveKind::kSpinKick, MoveKind::kDiveKick, MoveKind::kSlide, MoveKind::kWhirlwind};
  // Taldo: tall monk in blue, bald, high guard.
  defs[2].forms[0] = style(74, 0.95, 1.0, dark, rgb(20, 20, 20), rgb(90, 110, 220), rgb(230, 220, 190),
                           rgb(120, 80, 50), rgb(230, 220, 190), rgb(250, 200, 60), Hair::kBald, true, false);
  defs[2].fight = {1.2, 0.9, 0.0, 1.2, 12};
  defs[2].moves = {MoveKind::kTripleShot, MoveKind::kSkyPalm, MoveKind::kMeditate, MoveKind::kSpiritLance,
                    MoveKind::kHundredPalms};
  // Grusk: heavy green bruiser with a mohawk, wide stance, big fists.
  defs[3].forms[0] = style(72, 1.4, 1.3, rgb(170, 150, 110), rgb(200, 60, 40), rgb(120, 150, 60), rgb(90, 70, 50),
                           rgb(50, 40, 30), rgb(140, 60, 40), rgb(200, 170, 60), Hair::kMohawk, true, false);
  defs[3].fight = {1.1, 1.4, 0.2, 1.0, 10};
  defs[3].moves = {MoveKind::kRush, MoveKind::kGrabSlam, MoveKind::kSpinKick, MoveKind::kEarthsplitter};
  // Riven: red-coated swordless duellist with a ponytail; forms burn crimson, then violet.
  defs[4].forms[0] =
      style(69, 0.95, 1.0, pale, rgb(120, 60, 34), rgb(200, 50, 60), rgb(112, 112, 128),
            rgb(52, 52, 60), rgb(112, 112, 128), rgb(230, 200, 80), Hair::kTail, false, false);
  defs[4].forms[0].aura = rgb(255, 120, 100);
  defs[4].forms[1] = raised(defs[4].forms[0], rgb(255, 70, 50), rgb(255, 90, 60), 1.15);
  defs[4].forms[2] = raised(defs[4].forms[0], rgb(200, 120, 255), rgb(210, 140, 255), 1.3);
  defs[4].fight = {0.9, 1.0, 0.15, 1.5, 11, 13, true};
  defs[4].moves = {MoveKind::kWarp, MoveKind::kRisingKick, MoveKind::kMeteorRush, MoveKind::kBlaze};
  // Fenna: short and springy in yellow, hooded, kicks high.
  defs[5].forms[0] = style(62, 0.9, 0.9, tan, rgb(240, 200, 60), rgb(240, 200, 60), rgb(70, 60, 50),
                           rgb(110, 60, 30), rgb(110, 60, 30), rgb(70, 160, 90), Hair::kHood, true, false);
  defs[5].fight = {0.8, 1.1, 0.05, 1.9, 14};
  defs[5].moves = {MoveKind::kDiveKick, MoveKind::kRisingKick, MoveKind::kFlurry, MoveKind::kFallingStar,
                    MoveKind::kCometKicks, MoveKind::kWhirlwind};
  // Corvo: lanky in a pale silver coat with a gold sash, steel-blue trousers and a crest of dark
  // feathers: bright against the night city, and nothing like Zerath's black and violet.
  defs[6].forms[0] =
      style(73, 0.85, 1.1, ash, rgb(30, 30, 60), rgb(205, 210, 222), rgb(92, 112, 150),
            rgb(36, 40, 52), rgb(230, 184, 60), rgb(230, 184, 60), Hair::kCrest, false, true);
  defs[6].fight = {1.0, 0.9, 0.25, 1.3, 10};
  defs[6].moves = {MoveKind::kSwoop, MoveKind::kWarp, MoveKind::kTripleShot, MoveKind::kFeatherStorm,
                    MoveKind::kNightTalons};
  // Brakka: stocky brown wrestler, bald, bare arms.
  defs[7].forms[0] = style(66, 1.3, 1.25, deep, rgb(20, 20, 20), rgb(170, 100, 60), rgb(120, 40, 40),
                           rgb(60, 30, 20), rgb(220, 180, 80), rgb(220, 180, 80), Hair::kBald, true, false);
  defs[7].fight = {1.2, 1.3, 0.25, 1.0, 11};
  defs[7].moves = {MoveKind::kRush, MoveKind::kIronWall, MoveKind::kGrabSlam, MoveKind::kSecondWind,
                    MoveKind::kEarthsplitter};
  // Zerath: the hidden one, pale in black and violet, crest of white spikes.
  defs[8].forms[0] = style(75, 1.05, 1.15, rgb(200, 200, 220), rgb(230, 230, 250), rgb(40, 30, 60), rgb(150, 60, 220),
                           rgb(20, 10, 30), rgb(150, 60, 220), rgb(150, 60, 220), Hair::kSpiky, false, true);
  defs[8].forms[0].aura = rgb(190, 120, 255);
  defs[8].forms[1] = raised(defs[8].forms[0], rgb(180, 80, 255), rgb(200, 100, 255), 1.2);
  defs[8].forms[2] = raised(defs[8].forms[0], rgb(255, 60, 90), rgb(255, 80, 120), 1.35);
  defs[8].fight = {1.0, 1.0, 0.1, 1.5, 10};
  defs[8].moves = {MoveKind::kWarp, MoveKind::kTripleShot, MoveKind::kRush, MoveKind::kSpiritLance,
                    MoveKind::kAwakening, MoveKind::kOblivion};
  const uint32_t shots[9] = {rgb(120, 200, 255), rgb(120, 255, 220), rgb(255, 230, 120),
                             rgb(160, 255, 90),  rgb(255, 110, 90),  rgb(255, 240, 110),
                             rgb(235, 240, 255), rgb(255, 170, 80),  rgb(220, 120, 255)};
  for (size_t i = 0; i < defs.size(); ++i) {
    defs[i].look = looks[i];
    if (defs[i].forms[0].aura == 0) defs[i].forms[0].aura = shots[i];
    if (looks[i].race == 0) defs[i].forms[1] = defs[i].forms[2] = defs[i].forms[0];
    defs[i].shotColour = shots[i];
    defs[i].voicePitch = 95 + 9 * double(i);
  }
  // Every Meteo rule is someone's. The one that fills only by guarding ki shots goes to a heavy
  // fighter without forms, so the fighters whose combos raise forms reach a full gauge.
  const int meteoRules[9] = {1, 2, 4, 5, 3, 1, 2, 3, 4};
  for (size_t i = 0; i < defs.size(); ++i) defs[i].meteoRule = meteoRules[i];
  defs[6].alwaysFly = true;
  return defs;
}

}  // namespace kit
