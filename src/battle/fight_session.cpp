// A fight stepped by its owner.
#include "battle/fight_session.h"

#include <cstring>

// Runs one whole fight in an object that owns all its parts. The set member points at those parts,
// so they have to outlive it and the object cannot be copied. Start must succeed before Step
// advances the state and Draw shows it; the destructor releases whatever was loaded, even after a
// failed Start.
FightSession::FightSession()
    : content(std::make_unique<FighterContent[]>(2)),
      stage{},
      face{},
      effects(std::make_unique<Effects>()),
      set{&content[0], &content[1], &stage, &face, effects.get()},
      state{},
      events{} {}

FightSession::~FightSession() {
  ReleaseFight(set);
}

bool FightSession::Start(int32_t first, int32_t second, uint32_t seed) {
  // Clearing comes first, as it would wipe the seeded generator and the fighters' bindings.
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  state.random = SeededRandom(seed);
  if (!LoadFight(set, state, first, second)) return false;
  ResetFight(set, state);
  if (!face.Init(1)) return false;
  effects->Reset(state.sparks);
  state.phase = BattlePhase::Fight;
  return true;
}

namespace {

// A fight in full: every gauge and spark, the controls on, the computer on both sides.
constexpr StepRules kSessionRules = {true, true, true, 1, 0, 0};

}  // namespace

bool FightSession::Step() {
  return Step(kSessionRules, {IdleInput(), IdleInput()});
}

bool FightSession::Step(const StepRules& rules, const FrameInput& input) {
  StepBattle(state, set, rules, input, events);
  PlayFrameEvents(events, state);
  return state.warriors[0].status.alive && state.warriors[1].status.alive;
}

bool FightSession::Draw() const {
  return DrawBattle(state, set, kSessionRules);
}
