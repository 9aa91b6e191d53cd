// The battle loop: start steps, the frame in its order, the phases, the end steps.
#include "battle/battle.h"

#include <cstring>
#include <new>
#include <string_view>

#include "audio/music.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/pause_menu.h"
#include "battle/stage.h"
#include "content/image_cache.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

BattleView battleView = {};

namespace {

constexpr int32_t kCentreX = 160;
constexpr int32_t kTextY = 100;

Warrior warrior1;
Warrior warrior2;
Stage stage;
Face face;
// Built at the first battle, after its mode switch, and kept for the rest of the run.
alignas(Effects) unsigned char effectsStorage[sizeof(Effects)];
Effects* effects = nullptr;

// Releases what a battle loaded. Also used when a battle fails after loading, so the next
// battle does not load over surfaces and sounds nobody holds any more.
void releaseAll(Font& font) {
  face.Release();
  warrior1.free_images();
  warrior2.free_images();
  warrior1.Free_Sound_Bank();
  warrior2.Free_Sound_Bank();
  stage.Release();
  effects->ReleaseImages();
  Free_Font(font);
}

bool validEntry(int32_t index) { return index >= 0 && index < roster.count; }

// The identity file of a roster entry; an entry the roster does not hold loads nothing.
bool loadFighter(Warrior& w, int32_t index, const char* failure) {
  if (!validEntry(index) || !w.get_data(roster.entries[index].idPath)) {
    LogError(failure);
    return false;
  }
  return true;
}

bool defined(const char* path) { return path[0] != '\0' && std::string_view(path) != "undefined"; }

// The second fighter's music, else the first fighter's, else none.
const char* battleMusic() {
  if (defined(warrior2.id.bgm)) return warrior2.id.bgm;
  if (defined(warrior1.id.bgm)) return warrior1.id.bgm;
  return nullptr;
}

void drawWinner(const Font& font) {
  const int32_t half = font.max_width / 2;
  if (warrior1.status.alive != 0) Put_Text(kCentreX - half, kTextY, warrior1.status.name, 'r', font);
  if (warrior2.status.alive != 0) Put_Text(kCentreX - half, kTextY, warrior2.status.name, 'r', font);
  Put_Text(kCentreX + half, kTextY, "WINS", 'l', font);
}

enum class FrameEnd { Next, Quit, Failed, Message };

}  // namespace

Warrior& BattleWarrior1() { return warrior1; }
Warrior& BattleWarrior2() { return warrior2; }

void ForgetBattleEffects() {
  if (effects != nullptr) effects->ReleaseImages();
  effects = nullptr;
}

void ForgetBattles() {
  ForgetBattleEffects();
  // As at program start: the fighters are zero-filled static records.
  std::memset(static_cast<void*>(&warrior1), 0, sizeof warrior1);
  std::memset(static_cast<void*>(&warrior2), 0, sizeof warrior2);
  stage = Stage{};
  face = Face{};
  battleView = {};
}

int32_t RunBattle(int32_t first, int32_t second, int32_t humans) {
  if (!DDSwitchMode(320, 200, ModeSwitchCaller::Battle)) return 0;
  if (effects == nullptr) effects = new (effectsStorage) Effects();

  static Font font;
  font = Font{};
  if (!Get_Font(font, kBattleFontPath)) {
    LogError("Unable to get battle font.");
    Free_Font(font);
    return 0;
  }
  const int32_t human1 = (humans == 1 || humans == 3) ? 1 : 0;
  const int32_t human2 = (humans == 2 || humans == 3) ? 1 : 0;
  bool warrior1First = false;

  auto fail = [&]() {
    releaseAll(font);
    battleView = {};
    return 0;
  };
  if (!loadFighter(warrior1, first, "warrior1 get_data failed!")) return fail();
  if (!loadFighter(warrior2, second, "warrior2 get_data failed!")) return fail();
  if (!warrior1.get_images()) {
    LogError("warrior1 get_images failed!");
    return fail();
  }
  if (!warrior2.get_images()) {
    LogError("warrior2 get_images failed!");
    return fail();
  }
  // Every picture the fighters use is a surface now; the decoded bitmaps can go.
  ClearImageCache();
  warrior1.Load_Sound_Bank();
  warrior2.Load_Sound_Bank();
  stage.Load(warrior2.id.bmp);
  effects->MakeImages();
  warrior1.Reset(0, warrior2.status);
  warrior2.Reset(1, warrior1.status);
  stage.ResetCamera();
  if (!face.Init(1)) {
    LogError("face init failed!");
    return fail();
  }
  effects->Reset();
  if (const char* music = battleMusic(); music != nullptr) {
    if (!DMStartMusic(music, kBattleMusicRepeats)) return fail();
  }

  battleView = {BattlePhase::Entrance, 0, 0, &warrior1, &warrior2};
  int32_t result = 0;
  bool quit = false;

  // One frame of the current phase; Next when it was flipped and waited out.
  int32_t exitCode = 0;
  auto frame = [&](BattlePhase phase, int32_t phaseFrame) -> FrameEnd {
    const bool fight = phase == BattlePhase::Fight;
    const int32_t enabled = fight ? 1 : 0;
    BeginFrame();
    if (!stage.Update(warrior1.status, warrior2.status)) return FrameEnd::Failed;
    if (fight && !face.DrawLifeMeteo(warrior1.status, warrior2.status)) return FrameEnd::Failed;
    // A fighter being hit is updated before its opponent; warrior 2 when both are.
    if (warrior1.status.state == 4) warrior1First = true;
    if (warrior2.status.state == 4) warrior1First = false;
    battleView.warrior1_first = warrior1First ? 1 : 0;
    Warrior& a = warrior1First ? warrior1 : warrior2;
    Warrior& b = warrior1First ? warrior2 : warrior1;
    const int32_t humanA = warrior1First ? human1 : human2;
    const int32_t humanB = warrior1First ? human2 : human1;
    if (!a.Update(enabled, humanA, b.status)) return FrameEnd::Failed;
    if (!b.Update(enabled, humanB, a.status)) return FrameEnd::Failed;
    if (!a.UpdateShots(b.status)) return FrameEnd::Failed;
    if (!b.UpdateShots(a.status)) return FrameEnd::Failed;
    if (phase != BattlePhase::Entrance && !effects->Update(warrior1.status, warrior2.status))
      return FrameEnd::Failed;
    if (fight && !face.DrawKi(warrior1.status, warrior2.status)) return FrameEnd::Failed;
    if (phase == BattlePhase::GetReady) Put_Text(kCentreX, kTextY, "GET READY", 'c', font);
    if (fight && phaseFrame < kFightTextFrames) Put_Text(kCentreX, kTextY, "FIGHT", 'c', font);
    if (phase == BattlePhase::Wins) drawWinner(font);
    if ((phase == BattlePhase::Entrance || fight) && !PauseCheck()) {
      if (BattleMenu() == kMenuQuitBattle) return FrameEnd::Quit;
    }
    if (display.primary == nullptr ||
        display.primary->Flip(nullptr, platform::DDFLIP_WAIT) != kOk) {
      LogError("FrontBuff Flip Failed!");
      return FrameEnd::Failed;
    }
    battleView.phase_frames = phaseFrame + 1;
    if (!FrameWait(exitCode)) return FrameEnd::Message;
    return FrameEnd::Next;
  };

  // Runs one phase until its end test holds after a frame; false when the battle is over.
  auto phase = [&](BattlePhase p, auto ended) -> FrameEnd {
    battleView.phase = p;
    battleView.phase_frames = 0;
    for (int32_t n = 0;; ++n) {
      FrameEnd e = frame(p, n);
      if (e != FrameEnd::Next) return e;
      if (ended(n + 1)) return FrameEnd::Next;
    }
  };

  FrameEnd e = phase(BattlePhase::Entrance, [&](int32_t) {
    return warrior1.status.anim == 1 && warrior2.status.anim == 1;
  });
  if (e == FrameEnd::Next)
    e = phase(BattlePhase::GetReady, [](int32_t shown) { return shown >= kGetReadyFrames; });
  if (e == FrameEnd::Next) {
    e = phase(BattlePhase::Fight, [&](int32_t) {
      return warrior1.status.alive == 0 || warrior2.status.alive == 0;
    });
  }
  if (e == FrameEnd::Next)
    e = phase(BattlePhase::Wins, [](int32_t shown) { return shown >= kWinsFrames; });

  switch (e) {
    case FrameEnd::Failed:
      return fail();
    case FrameEnd::Message:
      // The window is closing: nothing more is drawn, and what was loaded goes with the program.
      releaseAll(font);
      battleView = {};
      return exitCode;
    case FrameEnd::Quit:
      quit = true;
      break;
    case FrameEnd::Next:
      break;
  }
  if (!quit) {
    if (warrior1.status.life > warrior2.status.life) result = 1;
    if (warrior2.status.life > warrior1.status.life) result = 2;
  }
  battleView.phase = BattlePhase::End;
  if (!DMStopMusic()) return fail();
  releaseAll(font);
  battleView = {};
  return result;
}
