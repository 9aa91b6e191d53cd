// Replays played back: the battle's start made again, then its frames stepped from the stored
// input, with the viewer's keys in the window.
#include "replay/replay_play.h"

#include <algorithm>
#include <memory>

#include "audio/music.h"
#include "audio/sound.h"
#include "battle/fight.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/keyboard.h"
#include "platform/paths.h"
#include "replay/replay_record.h"
#include "replay/replay_scrub.h"
#include "battle/training.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

namespace {

constexpr uint8_t kKeyPause = 0x19;  // P
constexpr uint8_t kKeySpace = 0x39;  // Space pauses too
constexpr uint8_t kKeyStep = 0xCD;   // Right: one frame while paused
constexpr uint8_t kKeyFast = 0x21;   // F: four frames a frame
constexpr uint8_t kKeySlow = 0x1F;   // S: a frame every four
constexpr uint8_t kKeyBack = 0xCB;      // Left: a frame back while paused; a second playing
constexpr uint8_t kKeyTenBack = 0xC9;   // Page Up: ten seconds back
constexpr uint8_t kKeyTenOn = 0xD1;     // Page Down: ten seconds on
constexpr uint8_t kKeyStart = 0xC7;     // Home
constexpr uint8_t kKeyEnd = 0xCF;       // End
constexpr uint8_t kKeyTakeLeft = 0x02;  // 1: take the left fighter over
constexpr uint8_t kKeyTakeRight = 0x03; // 2: the right
constexpr uint8_t kKeyClip = 0x2F;      // V: a clip of what was watched
constexpr int32_t kFastSteps = 4;
constexpr int32_t kSlowFrames = 4;
constexpr int32_t kTimelineTop = 197;
constexpr int32_t kTimelineHeight = 3;
constexpr int32_t kTimelineWidth = 320;
constexpr uint32_t kTimelinePlayed = 0x40D0F0;  // blue, green, red: a warm yellow
constexpr uint32_t kTimelineRest = 0x404040;
constexpr int64_t kSecondFrames = (1000 + kFrameMs / 2) / kFrameMs;
constexpr uint32_t kNoteFrames = uint32_t(3000 / kFrameMs);  // the hint at the start, a note

// The viewer's keys: each press counts once.
struct ViewerKeys {
  uint8_t held[256] = {};
  // Asking updates held, so a key has to be asked about each frame, even when the answer is not
  // needed, or a press held from earlier would later look fresh.
  bool pressed(uint8_t code) {
    const bool down = (input.keyState[code] & 0x80) != 0;
    const bool fresh = down && !held[code];
    held[code] = down;
    return fresh;
  }
};

}  // namespace

ReplayClips replayClips;

const char* ReplayModeText(bool paused, bool fast, bool slow) {
  return kReplayModeTexts[paused ? 1 : fast ? 2 : slow ? 3 : 0];
}

bool LoadReplay(const std::string& path, Replay& replay, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadReplayFile(path, bytes, error)) return false;
  std::string why;
  if (!DecodeReplay(bytes, replay, why)) {
    error = "\"" + Printable(path) + "\": " + why;
    return false;
  }
  if (replay.header.character1 >= roster.count || replay.header.character2 >= roster.count) {
    error = "\"" + Printable(path) + "\": its fighters are not in this roster";
    return false;
  }
  return true;
}

bool StartRecordedFight(const ReplayHeader& h, FightKeep& keep, Fight& fight,
                        std::string& error) {
  FightSetup setup;
  setup.first = h.character1;
  setup.second = h.character2;
  setup.humans = h.humans;
  setup.random = h.random;
  setup.computer[0] = h.computer[0];
  setup.computer[1] = h.computer[1];
  setup.controls = false;
  switch (fight.Start(setup, keep.battleEffects)) {
    case FightStart::Started:
      return true;
    case FightStart::Mode:
      error = "the display mode could not be set";
      return false;
    case FightStart::Font:
      error = "the battle font could not be read";
      return false;
    case FightStart::Fighters:
      error = "the fighters could not be loaded (see the error log)";
      return false;
    default:
      error = "the gauges could not be loaded";
      return false;
  }
}

bool StepRecordedFrame(Fight& fight, const FrameInput& input, bool present) {
  FrameEvents events;
  const bool more = fight.Step(input, events);
  if (present) PlayFrameEvents(events, fight.state);
  return more;
}

bool StartReplayFight(const Replay& replay, FightKeep& keep, Fight& fight, std::string& error) {
  if (!StartRecordedFight(replay.header, keep, fight, error)) return false;
  // The content must be what the replay was made from, or the battle would go another way.
  const std::vector<std::string> differences =
      ReplayContentDifferences(replay.header, fight.loadingFrom());
  if (differences.empty()) return true;
  error = "made from other content: ";
  for (size_t i = 0; i < differences.size(); ++i) error += (i ? ", " : "") + differences[i];
  return false;
}

bool ReplayChecks::matches(const BattleState& state, uint32_t frames) {
  if (frames <= last_) next_ = 0;  // back from a saved state
  last_ = frames;
  bool same = true;
  for (; next_ < replay_.checks.size() && replay_.checks[next_].frame <= frames; ++next_) {
    const StateCheck& check = replay_.checks[next_];
    if (check.frame != frames) continue;
    // A replay of format 1 sums the state as its builds laid it out; its first checksum gives
    // what its key bindings added to every one (see Format1Checksum).
    uint32_t crc = BattleChecksum(state);
    if (replay_.header.version < 2) {
      crc = Format1Checksum(state);
      if (!offsetKnown_) offset_ = crc ^ check.crc, offsetKnown_ = true;
      crc ^= offset_;
    }
    same = same && crc == check.crc;
  }
  return same;
}

bool ShowRecordedFrame(const Fight& fight, const FightKeep& keep, const char* line,
                       const TextFont& font, std::string& error, const char* above, bool stepped,
                       double timeline) {
  if (!stepped) {
    DDClearSurface(display.back);
  } else if (keep.draw && !fight.Draw()) {
    error = "a picture could not be drawn";
    return false;
  }
  if (timeline >= 0) {
    // A thin bar along the foot: the part played bright, the rest dim.
    const int32_t played = int32_t(std::clamp(timeline, 0.0, 1.0) * kTimelineWidth + 0.5);
    platform::Rect r{0, kTimelineTop, kTimelineWidth, kTimelineTop + kTimelineHeight};
    platform::BltFx fx;
    fx.fillColor = DDNativeColor(display.back, kTimelineRest);
    display.back->Blt(&r, nullptr, nullptr, platform::DDBLT_COLORFILL, &fx);
    r.right = played;
    fx.fillColor = DDNativeColor(display.back, kTimelinePlayed);
    if (played > 0) display.back->Blt(&r, nullptr, nullptr, platform::DDBLT_COLORFILL, &fx);
  }
  if (line != nullptr && line[0] != '\0') Put_Text(160, 186, line, 'c', font);
  if (above != nullptr && above[0] != '\0') Put_Text(160, 174, above, 'c', font);
  if (!FlipOrLog()) {
    error = "the screen could not be flipped";
    return false;
  }
  return true;
}

std::string ReplayTimeLine(const char* mode, uint32_t frame, uint32_t frames) {
  return std::string(mode) + "  " + ReplayClock(frame) + " / " + ReplayClock(frames);
}

bool RunReplay(const Replay& replay, const ReplayView& view, FightKeep& keep, ReplayOutcome& out,
               std::string& error) {
  out = {};
  const ReplayHeader& h = replay.header;
  auto fight = std::make_unique<Fight>();
  // The viewer's font is read before the fight begins loading, so it is none of the files the
  // fight stands on. Without it the viewer shows no line.
  static TextFont viewerFont;
  if (view.present && view.viewerKeys)
    LoadTextFont(viewerFont, kBattleTextFontPath, kBattleFontPath);
  bool soundsHeld = false;  // by the viewer's pause
  auto hold = [&](bool held) {
    if (view.present && held != soundsHeld) DSPauseSounds(soundsHeld = held);
  };
  auto finish = [&](bool ok) {
    if (replayClips.poll) replayClips.poll(true);
    hold(false);
    Free_TextFont(viewerFont);
    fight->Release();
    keep.inView = nullptr;
    return ok;
  };
  if (!StartReplayFight(replay, keep, *fight, error)) return finish(false);
  if (view.present) fight->StartMusic();

  keep.inView = &fight->state;
  const std::vector<FrameInput> inputs = replay.Inputs();
  // Only the viewer goes back and forth; a replay played straight through saves nothing.
  ReplayScrubber scrub(*fight, inputs, view.viewerKeys ? kScrubSaveEvery : 0);
  bool running = true, paused = false, fast = false, slow = false;
  int32_t slowWait = 0;
  ViewerKeys keys;
  out.reproduced = true;
  // Every frame stepped, forward or in a jump, is checked against its stored checksum; the
  // first that differs ends the replay there.
  ReplayChecks checks(replay);
  scrub.onStep = [&](uint32_t frame, const BattleState& state) {
    if (!checks.matches(state, frame) && out.firstBad == 0) {
      out.reproduced = false;
      out.firstBad = frame;
    }
    return out.firstBad == 0;
  };
  auto step = [&]() {
    FrameEvents events;
    const bool more = scrub.Step(events);
    if (view.present) PlayFrameEvents(events, fight->state);
    return more;
  };
  uint32_t notice = 0;  // frames left of the viewer's note
  const char* note = "";
  // A clip runs from the first frame watched, or the frame last jumped to, to the one shown.
  uint32_t clipFrom = 0;
  std::string clipLine;
  // A jump: the fighters' sounds stop with it, and the note goes; back at the start the music
  // starts again.
  auto jump = [&](int64_t target) {
    notice = 0;
    scrub.Seek(uint32_t(std::clamp<int64_t>(target, 0, scrub.end())));
    clipFrom = scrub.frame();
    running = out.firstBad == 0;  // a checksum passed on the way differed: the replay ends
    if (scrub.frame() == 0 && view.present) fight->StartMusic();
  };
  uint32_t shown = 0;   // frames the viewer has shown

  while (running) {
    BeginFrame();
    int32_t steps = 1;
    if (view.viewerKeys) {
      DIReadKeys();
      if ((input.keyState[DIK_ESCAPE] & 0x80) != 0) {
        out.left = true;
        break;
      }
      if (keys.pressed(kKeyPause) || keys.pressed(kKeySpace)) {
        paused = !paused;
        // The fight's sounds hold while it does, as they do in the battle's own pause.
        hold(paused);
      }
      if (keys.pressed(kKeyFast)) fast = !fast, slow = false;
      if (keys.pressed(kKeySlow)) slow = !slow, fast = false;
      const bool stepOnce = keys.pressed(kKeyStep);
      const bool back = keys.pressed(kKeyBack);
      // The clip's first picture is the one shown at its start (frame 1's at the very start).
      const uint32_t clipStart = clipFrom > 0 ? clipFrom - 1 : 0;
      if (keys.pressed(kKeyClip) && replayClips.start && scrub.frame() > clipStart) {
        // A clip being made keeps its line until it is done.
        const bool started = replayClips.start(replay, clipStart, scrub.frame(), clipLine);
        note = clipLine.c_str();
        notice = started ? UINT32_MAX : kNoteFrames;
      }
      if (replayClips.poll) {
        const std::string done = replayClips.poll(false);
        if (!done.empty()) clipLine = done, note = clipLine.c_str(), notice = kNoteFrames;
      }
      steps = paused ? (stepOnce ? 1 : 0) : fast ? kFastSteps : 1;
      if (!paused && slow) steps = (slowWait++ % kSlowFrames == 0) ? 1 : 0;
      // Paused, Left and Right go a frame; playing, a second.
      const int64_t at = scrub.frame();
      if (back) jump(at - (paused ? 1 : kSecondFrames));
      if (stepOnce && !paused) jump(at + kSecondFrames), steps = 0;
      if (keys.pressed(kKeyTenBack)) jump(at - 10 * kSecondFrames), steps = 0;
      if (keys.pressed(kKeyTenOn)) jump(at + 10 * kSecondFrames), steps = 0;
      if (keys.pressed(kKeyStart)) jump(0), steps = 0;
      // The end is shown paused: played on, the replay ends as it always has.
      if (keys.pressed(kKeyEnd)) jump(scrub.end()), steps = 0, paused = true, hold(true);
      if (!running) break;
      const bool left = keys.pressed(kKeyTakeLeft), right = keys.pressed(kKeyTakeRight);
      if (left || right) {
        const BattlePhase phase = fight->state.phase;
        if (phase == BattlePhase::Wins || phase == BattlePhase::End) {
          note = kReplayScrubTexts[kScrubOver];
          notice = kNoteFrames;
        } else {
          TakeOver take;
          take.side = right ? 1 : 0;
          take.otherHuman = HumanSide(h.humans, 1 - take.side) != 0;
          take.inputs = &inputs;
          take.from = scrub.frame();
          take.start = fight->state;
          take.line = kReplayScrubTexts[right ? kScrubTakenRight : kScrubTakenLeft];
          take.font = &viewerFont;
          hold(false);
          StopFighterSounds(fight->state);
          // The number keys are player one's too: the fight begins once they are let go.
          WaitForKeysUp(kKeyTakeLeft, kKeyTakeRight);
          int32_t exitCode = 0;
          const TakeOverEnd ended = RunTakeOver(*fight, take, keep, exitCode);
          // Back at the moment taken over, paused there.
          StopFighterSounds(fight->state);
          fight->state = take.start;
          keep.inView = &fight->state;
          if (ended == TakeOverEnd::Closed) {
            out.exitCode = exitCode;
            out.left = true;
            break;
          }
          if (ended == TakeOverEnd::Failed) {
            error = "the take-over could not go on";
            return finish(false);
          }
          paused = true;
          hold(true);
          steps = 0;
        }
      }
    }
    for (int32_t i = 0; i < steps && running; ++i) running = step();
    if (!view.present) continue;
    std::string line;
    const char* above = "";
    if (view.viewerKeys) {
      line = ReplayTimeLine(ReplayModeText(paused, fast, slow), scrub.frame(), scrub.frames());
      if (notice > 0) --notice, above = note;
      else if (paused || shown < kNoteFrames) above = kReplayScrubTexts[kScrubHint];
    }
    ++shown;
    if (!ShowRecordedFrame(*fight, keep, line.c_str(), viewerFont, error, above,
                           scrub.frame() > 0,
                           view.viewerKeys ? double(scrub.frame()) / std::max(scrub.frames(), 1u)
                                           : -1))
      return finish(false);
    if (!FrameWait(out.exitCode)) {
      out.left = true;
      break;
    }
  }
  out.frames = scrub.frame();
  if (view.present) DMStopMusic();
  out.result = fight->Winner();
  out.life1 = fight->state.warriors[0].status.life;
  out.life2 = fight->state.warriors[1].status.life;
  if (out.frames < inputs.size() && out.firstBad == 0 && !out.left) out.reproduced = true;
  return finish(true);
}
