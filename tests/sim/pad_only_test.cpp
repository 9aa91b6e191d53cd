// A player with a gamepad and no keyboard: from the title screen through each mode's screens
// and fights and back, the whole program on the kit's data, the pad pressed as a player does
// it: looking at the screen, one press at a time.
#include <string>
#include <vector>

#include "sim/sim_run_fixture.h"
#include "shell/program.h"

namespace {

constexpr uint32_t kA = 1u, kB = 2u, kStart = 1u << 6;

// One press on the first pad: a direction (x, y) and buttons.
struct PadPress {
  uint32_t x = 0x7FFF, y = 0x7FFF, buttons = 0;
};
constexpr PadPress kDown{0x7FFF, 0xFFFF, 0};
constexpr PadPress kUp{0x7FFF, 0, 0};
constexpr PadPress kButtonA{0x7FFF, 0x7FFF, kA};
constexpr PadPress kButtonB{0x7FFF, 0x7FFF, kB};
constexpr PadPress kStartButton{0x7FFF, 0x7FFF, kStart};

// What the player does on a screen: its presses in turn, 250 ms apart, each held 70 ms; with
// again, over and over for as long as the screen stays up.
struct OnScreen {
  std::string screen;
  std::vector<PadPress> presses;
  bool again = false;
};

// Plays the plan: a step's presses start once its screen is up, and the next step's once its
// screen follows. The screens seen in turn (each once in a row) come back.
class PadPlayer {
 public:
  explicit PadPlayer(std::vector<OnScreen> plan) : plan_(std::move(plan)) {}

  void afterFrame(platform::HeadlessBackend& b) {
    const std::string now = currentScreen;
    if (seen_.empty() || seen_.back() != now) seen_.push_back(now);
    if (step_ + 1 < plan_.size() && now == plan_[step_ + 1].screen && now != plan_[step_].screen) {
      ++step_;
      next_ = 0;
      at_ = b.tickCount() + 250;
    }
    const OnScreen& s = plan_[step_];
    if (now != s.screen || s.presses.empty() || int32_t(b.tickCount() - at_) < 0) return;
    if (next_ == s.presses.size()) {
      if (!s.again) return;
      next_ = 0;
    }
    const PadPress& p = s.presses[next_++];
    b.holdJoystick(0, platform::JoystickReading{p.x, p.y, p.buttons}, b.tickCount(),
                   b.tickCount() + 70);
    at_ = b.tickCount() + 250;
  }
  const std::vector<std::string>& seen() const { return seen_; }
  size_t step() const { return step_; }

 private:
  std::vector<OnScreen> plan_;
  size_t step_ = 0;
  size_t next_ = 0;
  uint32_t at_ = 0;
  std::vector<std::string> seen_;
};

class PadOnlyTest : public SimRunTest {
 protected:
  // The program played by the plan; the screens seen and whether it ended by itself.
  std::vector<std::string> play(const std::vector<OnScreen>& plan, bool& endedItself,
                                int& status) {
    PadPlayer player(plan);
    sim::Options o;
    std::string error;
    EXPECT_TRUE(sim::ParseArguments({"--seed", "3", "--max-frames", "30000", "--program"}, o,
                                    error))
        << error;
    o.afterFrame = [&player](platform::HeadlessBackend& b, int32_t) { player.afterFrame(b); };
    sim::Outcome outcome;
    EXPECT_TRUE(sim::Run(o, outcome, error)) << error;
    platform::installBackend(&backend);
    endedItself = !outcome.stopped;
    status = outcome.status;
    EXPECT_EQ(player.step(), plan.size() - 1) << "the plan's last step was not reached";
    return player.seen();
  }
};

// Title: A opens the menu, the pad's directions move the highlight, A chooses; B on the title
// picture ends the program.
std::vector<PadPress> choose(std::vector<PadPress> moves) {
  std::vector<PadPress> presses = {kButtonA};
  presses.insert(presses.end(), moves.begin(), moves.end());
  presses.push_back(kButtonA);
  return presses;
}
const OnScreen kLeave = {"title", {kButtonB}, true};
// Character select: A joins on the left and Start fights; in a fight Start opens the battle
// (or training) menu, where B quits.
const OnScreen kPick = {"select", {kButtonA, kStartButton}, true};
const OnScreen kQuitFight = {"battle", {kStartButton, kButtonB}, true};

TEST_F(PadOnlyTest, EveryModeFromTheTitleAndBack) {
  struct Case {
    const char* mode;
    std::vector<OnScreen> plan;
    std::vector<std::string> screens;
  };
  const std::vector<Case> cases = {
      {"tournament",
       // A quit fight is lost: the ladder's pick comes back, where B leaves.
       {{"title", choose({})}, kPick, kQuitFight, {"select", {kButtonB}, true}, kLeave},
       {"title", "select", "battle", "select", "title"}},
      {"exhibition",
       {{"title", choose({kDown})}, kPick, kQuitFight, kLeave},
       {"title", "select", "battle", "title"}},
      {"demonstration",
       // The computer picks and fights both sides; the pad quits its fight.
       {{"title", choose({kDown, kDown})}, {"select", {}}, kQuitFight, kLeave},
       {"title", "select", "battle", "title"}},
      {"training",
       // Leaving training goes back to the pick, where B leaves.
       {{"title", choose({kDown, kDown, kDown})}, kPick,
        {"training", {kStartButton, kButtonB}, true}, {"select", {kButtonB}, true}, kLeave},
       {"title", "select", "training", "select", "title"}},
      {"options",
       // Down twice to Save and Exit.
       {{"title", choose({kUp})}, {"options", {kDown, kDown, kButtonA}}, kLeave},
       {"title", "options", "title"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    bool endedItself = false;
    int status = -1;
    std::vector<std::string> seen = play(c.plan, endedItself, status);
    // The sim names no screen before the title and after the program's end.
    std::erase(seen, std::string("none"));
    EXPECT_EQ(seen, c.screens);
    EXPECT_TRUE(endedItself) << "the pad's last B did not end the program";
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
