// What training's tools show, worked out from the fight frame by frame: each side's inputs as
// its fighter received them and the last listed move it started, the frame data of its last
// move, and the damage of its hits and combos. It only reads the fight's state (before and after
// each step) and never changes it.
#pragma once

#include <cstdint>
#include <string>

#include "battle/battle_state.h"

constexpr int32_t kInputLogLength = 20;

// A fighter's buttons, as bits of InputEntry::buttons.
enum InputButton : uint8_t {
  kButtonFist = 1,
  kButtonFoot = 2,
  kButtonKiShot = 4,
  kButtonPowerup = 8,
  kButtonTravel = 16,
  kButtonFlickstep = 32,
};

// One command held for a run of frames: its screen direction (an ArrowGlyph, 0 for none) and
// buttons.
struct InputEntry {
  char arrow = 0;
  uint8_t buttons = 0;
  int32_t frames = 0;
};

// The frame data of one move, in frames of the fight. Start-up: frames shown before its first
// hitting frame (or the frame that fires its shot); active: from that frame to its last hitting
// frame; recovery: from there until the fighter takes commands again. The advantages: how many
// frames the attacker takes commands before the defender, after a hit or a guarded hit.
// A firing frame is an event, never shown: its shots leave on the tick of the frame after it,
// which counts as the active frame.
struct FrameData {
  bool started = false;
  bool ended = false;      // the attacker takes commands again (or was hit)
  bool cancelled = false;  // a hit on the attacker ended the move
  bool hits = false;       // it has a hitting or firing frame
  bool fires = false;      // its active frame fires a shot
  int32_t row = 0;         // the animation row it started with
  int32_t startup = 0, active = 0, recovery = 0;
  enum class Outcome { None, Hit, Guarded } outcome = Outcome::None;
  bool advantageKnown = false;
  int32_t advantage = 0;
};

// The hits a side landed on the other.
struct DamageReadout {
  int32_t last = 0;          // life the last hit took
  bool lastGuarded = false;  // it was guarded
  int32_t comboHits = 0;     // hits while the defender had not recovered, this one included
  int32_t comboDamage = 0;
};

struct SideView {
  InputEntry inputs[kInputLogLength];  // newest first
  int32_t inputCount = 0;
  std::string lastMove;  // "SPECIAL 2", "BIG KI 1", "METEO 1" and its command, or empty
  FrameData frames;
  DamageReadout damage;
};

// The listed move (special, big ki attack, Meteo combo) a fighter's command started this frame:
// its kind (2 special, 3 big ki attack, 4 Meteo, 0 none) and index in its table.
struct ListedMove {
  int32_t kind = 0;
  int32_t index = -1;
};

class TrainingObserver {
 public:
  void Reset();
  // Around every step of the fight phase.
  void Before(const BattleState& state);
  void After(const BattleState& state);
  const SideView& side(int32_t s) const { return view_[s]; }

 private:
  struct Track {
    int32_t shownAnim = -1;
    int32_t attackKind = 0;
    bool wasFree = true;
    bool inMove = false;
    int32_t moveFrame = 0;  // frames of the move shown so far
    int32_t firstHit = 0;   // its frame of the first hitting frame (0: none yet)
    int32_t lastHit = 0;
    int32_t freeAt = 0;  // the frame the attacker took commands again
    int32_t defenderFreeAt = 0;
    bool waitingDefender = false;
    int32_t lifeBefore = 0;
    int32_t stateBefore = 0;
    bool defenderRecovered = true;  // since this side's last hit on it
    int32_t nextShot = 0;           // the fighter's next shot slot after the last frame
  };
  void observeInputs(int32_t s, const Warrior& w);
  void observeMove(int32_t s, const Warrior& w, const Warrior& other);
  void observeDamage(int32_t s, const Warrior& defender);

  SideView view_[2];
  Track track_[2];
};

// Takes commands: its shown frame gives control and it is neither in the air on a jump nor
// being hit.
bool TakesCommands(const Warrior& w);
// A row with a frame that hits or fires a shot.
bool RowAttacks(const Warrior& w, int32_t anim);
// Which listed move of the fighter's attack table starts the row, for a fighter whose
// attack_kind is 2, 3 or 4; none when no entry of that list does.
ListedMove FindListedMove(const Warrior& w, int32_t anim);
// A command sequence (newest command first, as the attack files write them) as the player enters
// it, oldest first: arrows for the fighter's facing and button names, e.g. "<down><right> FIST".
std::string CommandText(const char* seq, int32_t len, bool facingLeft);
