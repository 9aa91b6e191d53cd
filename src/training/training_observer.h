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
// which counts as the active frame. A move that fires is followed on after the attacker takes
// commands again, until each of its shots has hit, been guarded, been put out by a shot of the
// opponent's or left the screen (or vanished); its advantage is counted from its last hit, the
// attacker then counting as free from the later of its own recovery and that hit.
enum class ShotResult {
  None,       // no shot fired
  Flying,     // one is still out
  Hit,        // one hit the opponent
  Guarded,    // one was guarded (and none hit)
  PutOut,     // met a shot of the opponent's (and none connected)
  Missed,     // each left the screen or ended without touching anyone
  Unsettled,  // still out when the observer stopped following it
};
// How long a move is followed at most, from its first frame.
constexpr int32_t kFollowFrames = 1200;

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
  ShotResult shot = ShotResult::None;
  bool shotsOut = false;   // a shot of the move is still followed
  bool following = false;  // the observer still follows the move or its shots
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
  // One of the move's shots, by its slot.
  struct ShotWatch {
    bool out = false;  // still followed
    ShotResult result = ShotResult::None;
  };
  // The move followed, from its first frame.
  struct Move {
    bool inMove = false;     // the attacker has not taken commands again (nor been hit)
    bool following = false;  // in the move, its shots out or the defender's recovery due
    int32_t frame = 0;       // frames of the move shown so far
    int32_t firstHit = 0;    // its frame of the first hitting frame (0: none yet)
    int32_t lastHit = 0;
    int32_t freeAt = 0;  // the frame the attacker took commands again
    int32_t hitAt = 0;   // the frame of its last hit (or guarded hit)
    int32_t defenderFreeAt = 0;
    ShotWatch watch[kShots];
  };
  struct Track {
    int32_t shownAnim = -1;
    int32_t attackKind = 0;
    bool wasFree = true;
    int32_t lifeBefore = 0;
    int32_t stateBefore = 0;
    bool defenderRecovered = true;  // since this side's last hit on it
    int32_t nextShot = 0;           // the fighter's next shot slot after the last frame
    Shot shotsBefore[kShots];       // the fighter's shots before the step
    Move move;
  };
  bool followShots(Track& t, FrameData& fd, const Warrior& w, const Warrior& other,
                   int32_t firedFrom);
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
