// One fight: its start sequence, the phase machine, the step and the picture.
#include "battle/fight.h"

#include <cstring>

#include "audio/music.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "platform/paths.h"
#include "shell/content_failure.h"

namespace {

constexpr int32_t kCentreX = 160;
constexpr int32_t kTextY = 100;

// The phase and the frame of it that a step runs in; over when no frame is left.
struct PhaseAt {
  BattlePhase phase;
  int32_t frame;
  bool over;
};

// Where the frame after the last one run falls: the last one counted, and the phase moved on
// when it has run its course (the entrance when both fighters stand in their stance, "GET
// READY" after its frames, the fight when a fighter is knocked out, the winner's phase after its
// frames, which ends a battle).
PhaseAt nextPhase(const BattleState& s, FightKind kind, BattlePhase begin) {
  if (s.phase == BattlePhase::Start) return {begin, 0, false};
  const Warrior& w1 = s.warriors[0];
  const Warrior& w2 = s.warriors[1];
  const int32_t shown = s.phase_frames + 1;
  switch (s.phase) {
    case BattlePhase::Entrance:
      if (w1.status.anim == 1 && w2.status.anim == 1)
        return {kind == FightKind::Training ? BattlePhase::Fight : BattlePhase::GetReady, 0, false};
      break;
    case BattlePhase::GetReady:
      if (shown >= kGetReadyFrames) return {BattlePhase::Fight, 0, false};
      break;
    case BattlePhase::Fight:
      if (kind == FightKind::Battle && (w1.status.alive == 0 || w2.status.alive == 0))
        return {BattlePhase::Wins, 0, false};
      break;
    case BattlePhase::Wins:
      if (shown >= kWinsFrames) return {s.phase, s.phase_frames, true};
      break;
    default:
      return {s.phase, s.phase_frames, true};
  }
  return {s.phase, shown, false};
}

void drawWinner(const BattleState& state, const Font& font) {
  const int32_t half = font.max_width / 2;
  for (const Warrior& w : state.warriors)
    if (w.status.alive != 0) Put_Text(kCentreX - half, kTextY, w.status.name, 'r', font);
  Put_Text(kCentreX + half, kTextY, "WINS", 'l', font);
}

void readControls(SideControls& c, int32_t side) {
  ReadKeyCodes(kPlayerKeyFiles[side], c.keys, kKeyBindings);
  c.joystick_id = side + 1;
}

void resetFighters(const FightSet& set, BattleState& state, SideControls (&controls)[2],
                   bool readKeys) {
  Warrior& w1 = state.warriors[0];
  Warrior& w2 = state.warriors[1];
  w1.Reset(0, w2.status);
  if (readKeys) readControls(controls[0], 0);
  w2.Reset(1, w1.status);
  if (readKeys) readControls(controls[1], 1);
  set.stage->ResetCamera(state.camera);
}

void applyChoices(Warrior& w, const ComputerChoices& c) {
  w.ai_move = c.move;
  w.ai_guard = c.guard;
  w.ai_attack = c.attack;
  w.ai_special_ok = c.special_ok;
  w.ai_bka_ok = c.bka_ok;
  w.ai_charge = c.charge;
  w.ai_meteo_ok = c.meteo_ok;
  w.ai_last_facing = c.last_facing;
}

}  // namespace

int32_t HumanSide(int32_t humans, int32_t side) {
  return side == 0 ? (humans == 1 || humans == 3 ? 1 : 0) : (humans == 2 || humans == 3 ? 1 : 0);
}

Fight::Fight()
    : set{nullptr, nullptr, &stage_, &face_, nullptr},
      content_(std::make_unique<FighterContent[]>(2)) {
  // Zero to the last byte, so equal fights have equal checksums.
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  set.content1 = &content_[0];
  set.content2 = &content_[1];
}

Fight::~Fight() {
  Release();
}

void Fight::Release() {
  if (!loaded_) return;
  loaded_ = false;
  ReleaseFight(set);
  Free_Font(font_);
  font_ = {};
}

FightStart Fight::Start(const FightSetup& setup, std::unique_ptr<Effects>& effects) {
  Release();
  setup_ = setup;
  if (setup.modeSwitch && !DDSwitchMode(320, 200, ModeSwitchCaller::Battle))
    return FightStart::Mode;
  if (!effects) effects = std::make_unique<Effects>();
  set.effects = effects.get();
  loaded_ = true;
  // Only the battle shows texts over the fight.
  if (setup.kind == FightKind::Battle && !Get_Font(font_, kBattleFontPath)) return FightStart::Font;

  std::memset(static_cast<void*>(&state), 0, sizeof state);
  state.random = setup.random;
  loadingFrom_ = platform::openedFileCount();
  ClearContentFailure();
  if (!LoadFight(set, state, setup.first, setup.second)) return FightStart::Fighters;
  // The battle puts its fighters on their sides before it sets up the gauges; training sets up
  // the gauges first, and puts the fighters on their sides at each restart.
  if (setup.kind == FightKind::Battle) resetFighters(set, state, controls, setup_.controls);
  if (!face_.Init(1)) return FightStart::Face;
  set.effects->Reset(state.sparks);
  if (setup.music != FightSetup::Music::Off && !StartMusic() &&
      setup.music == FightSetup::Music::Required)
    return FightStart::Music;
  if (setup.kind == FightKind::Training) resetFighters(set, state, controls, setup_.controls);
  for (int32_t side = 0; side < 2; ++side) applyChoices(state.warriors[side], setup.computer[side]);
  state.phase = BattlePhase::Start;
  state.phase_frames = 0;
  return FightStart::Started;
}

bool Fight::Start(int32_t first, int32_t second, uint32_t seed, int32_t humans) {
  FightSetup setup;
  setup.first = first;
  setup.second = second;
  setup.humans = humans;
  setup.random = SeededRandom(seed);
  setup.begin = BattlePhase::Fight;
  setup.modeSwitch = false;
  return Start(setup, ownEffects_) == FightStart::Started;
}

bool Fight::StartMusic() const {
  const char* music = FightMusic(content_[0], content_[1]);
  return music == nullptr || DMStartMusic(music, kBattleMusicRepeats);
}

void Fight::Restart() {
  resetFighters(set, state, controls, setup_.controls);
  state.phase = BattlePhase::Start;
  state.phase_frames = 0;
}

bool Fight::Reload() {
  ClearContentFailure();
  auto fresh = std::make_unique<FighterContent[]>(2);
  Stage freshStage = {};
  FightSet next = {&fresh[0], &fresh[1], &freshStage, set.face, set.effects};
  bool loaded = LoadFightContent(next, setup_.first, setup_.second);
  if (loaded && freshStage.failed != 0) {
    // A fight starts on a black stage; a reload keeps the picture it had instead.
    NoteLoaderFailure(fresh[1].id.bmp);
    loaded = false;
  }
  if (!loaded) {
    ReleaseFightContent(next);
    return false;
  }
  ReleaseFightContent(set);
  content_ = std::move(fresh);
  stage_ = freshStage;
  set.content1 = &content_[0];
  set.content2 = &content_[1];
  state.warriors[0].Bind(content_[0], &content_[1]);
  state.warriors[1].Bind(content_[1], &content_[0]);
  Restart();
  return true;
}

void Fight::Retake(FightKind kind, int32_t humans, bool controls) {
  setup_.kind = kind;
  setup_.humans = humans;
  setup_.controls = controls;
  if (controls)
    for (int32_t side = 0; side < 2; ++side) readControls(this->controls[side], side);
}

BattlePhase Fight::NextPhase(const BattleState& s) const {
  return nextPhase(s, setup_.kind, setup_.begin).phase;
}

StepRules Fight::RulesIn(BattlePhase phase) const {
  const bool fight = phase == BattlePhase::Fight;
  const int32_t human1 = HumanSide(setup_.humans, 0);
  const int32_t human2 = HumanSide(setup_.humans, 1);
  if (setup_.kind == FightKind::Training) return {true, fight, true, fight ? 1 : 0, human1, human2};
  return {fight, phase != BattlePhase::Entrance, fight, fight ? 1 : 0, human1, human2};
}

StepRules Fight::Rules(const BattleState& s) const {
  return RulesIn(nextPhase(s, setup_.kind, setup_.begin).phase);
}

FrameInput Fight::ReadInput(const StepRules& rules) const {
  FrameInput input = {IdleInput(), IdleInput()};
  const int32_t human[2] = {rules.human1, rules.human2};
  for (int32_t i = 0; i < 2; ++i)
    if (human[i] && rules.enabled)
      input.sides[i] = ReadSideInput(controls[i].keys, controls[i].joystick_id);
  return input;
}

namespace {

// The phase moved on, then the frame run in it; false once the fight is over.
bool stepIn(const Fight& fight, const FightSetup& setup, BattleState& s, const FrameInput& input,
            FrameEvents& events, const StepRules& rules) {
  const PhaseAt at = nextPhase(s, setup.kind, setup.begin);
  if (at.over) {
    events.sound_count = events.sight_count = 0;
    return false;
  }
  s.phase = at.phase;
  s.phase_frames = at.frame;
  StepBattle(s, fight.set, rules, input, events);
  return !nextPhase(s, setup.kind, setup.begin).over;
}

}  // namespace

bool Fight::Step(const FrameInput& input, FrameEvents& events) {
  return stepIn(*this, setup_, state, input, events, Rules());
}

bool Fight::Step(const FrameInput& input, FrameEvents& events, const StepRules& rules) {
  return stepIn(*this, setup_, state, input, events, rules);
}

bool Fight::StepState(BattleState& s, const FrameInput& input, FrameEvents& events) const {
  return stepIn(*this, setup_, s, input, events, Rules(s));
}

bool Fight::Step() {
  return Step(Rules(), {IdleInput(), IdleInput()});
}

bool Fight::Step(const StepRules& rules, const FrameInput& input) {
  stepIn(*this, setup_, state, input, events, rules);
  PlayFrameEvents(events, state);
  return state.warriors[0].status.alive && state.warriors[1].status.alive;
}

bool Fight::Draw(const BattleState& s) const {
  // The rules of the frame last run: its phase is the state's.
  if (!DrawBattle(s, set, RulesIn(s.phase))) return false;
  if (setup_.kind != FightKind::Battle) return true;
  const bool fight = s.phase == BattlePhase::Fight;
  if (s.phase == BattlePhase::GetReady) Put_Text(kCentreX, kTextY, "GET READY", 'c', font_);
  if (fight && s.phase_frames < kFightTextFrames) Put_Text(kCentreX, kTextY, "FIGHT", 'c', font_);
  if (s.phase == BattlePhase::Wins) drawWinner(s, font_);
  return true;
}

bool Fight::Over() const {
  return nextPhase(state, setup_.kind, setup_.begin).over;
}

int32_t Fight::Winner() const {
  const int32_t life1 = state.warriors[0].status.life;
  const int32_t life2 = state.warriors[1].status.life;
  return life1 > life2 ? 1 : life2 > life1 ? 2 : 0;
}

ComputerChoices KeptChoices(const BattleState& s, int32_t side) {
  const Warrior& w = s.warriors[side];
  return {w.ai_move,   w.ai_guard,  w.ai_attack,   w.ai_special_ok,
          w.ai_bka_ok, w.ai_charge, w.ai_meteo_ok, w.ai_last_facing};
}
