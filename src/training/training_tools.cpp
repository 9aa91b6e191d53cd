// Training's tools: settings, keys, the dummy and the recording, and what they draw.
#include "training/training_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "graphics/display.h"
#include "input/keyboard.h"
#include "platform/safe_file.h"
#include "shell/user_files.h"
#include "training/overlay_canvas.h"

namespace {

constexpr const char* kSettingsName = "training.cfg";

// Ties a word of the settings file to the member it sets. ReadTrainingSettings and
// WriteTrainingSettings both walk the same table, so one new row makes a switch both read and
// saved.
struct Switch {
  const char* name;
  bool TrainingSettings::*field;
};
// These words are what stands in saved files. If one is renamed, an older file's line for it no
// longer matches and that switch keeps its default.
constexpr Switch kSwitches[] = {
    {"boxes", &TrainingSettings::boxes},
    {"inputs", &TrainingSettings::inputs},
    {"frame_data", &TrainingSettings::frameData},
    {"damage", &TrainingSettings::damage},
    {"move_list", &TrainingSettings::moveList},
    {"lines", &TrainingSettings::lines},
    {"loop", &TrainingSettings::loop},
    {"hint", &TrainingSettings::hint},
};

// Indexed by the value of DummyMode, for the settings file: the order must follow the enum and
// there must be an entry for each value below Count.
constexpr const char* kDummyNames[] = {"player_two", "stand",    "crouch",   "jump",
                                       "guard_all",  "computer", "recording"};
// The same index as kDummyNames, but for the screen. A new mode needs an entry in both tables at
// the same place.
constexpr const char* kDummyShown[] = {"PLAYER TWO", "STAND",    "CROUCH",   "JUMP",
                                       "GUARD ALL",  "COMPUTER", "RECORDING"};

// Colours of the overlay.
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kGrey = Rgb565(160, 160, 170);
constexpr uint16_t kYellow = Rgb565(255, 230, 60);
constexpr uint16_t kBody = Rgb565(60, 230, 90);
constexpr uint16_t kStrike = Rgb565(255, 60, 50);
constexpr uint16_t kSpecial = Rgb565(255, 150, 30);
constexpr uint16_t kBeam = Rgb565(230, 70, 255);
constexpr uint16_t kShotLive = Rgb565(255, 240, 90);
constexpr uint16_t kShotSpent = Rgb565(140, 140, 140);
constexpr uint16_t kRed = Rgb565(255, 90, 80);
constexpr uint16_t kGreen = Rgb565(110, 255, 120);

// The overlay's places on the 320 by 200 fight, between the gauges above and below.
constexpr int32_t kHelpY = 50;

// The kBind values are bit positions, not masks, so they must go through here before they are
// tested against or stored in keys.
constexpr uint16_t kBindBit(int b) {
  return uint16_t(1u << b);
}

// Left and right exchanged, on the keys and the joystick: a recording made facing one way plays
// the other way.
SideInput mirrored(SideInput in) {
  // Both bits are read before either is cleared, so the exchange loses nothing. With left and
  // right held together, both stay held.
  const bool left = (in.keys & kBindBit(kBindLeft)) != 0;
  const bool right = (in.keys & kBindBit(kBindRight)) != 0;
  in.keys = uint16_t(in.keys & ~(kBindBit(kBindLeft) | kBindBit(kBindRight)));
  if (left) in.keys |= kBindBit(kBindRight);
  if (right) in.keys |= kBindBit(kBindLeft);
  // The second test has to be an else: otherwise a left just turned to right would be turned back
  // to left. Other directions pass unchanged.
  if (in.joy_direction == kJoyLeft) {
    in.joy_direction = kJoyRight;
  } else if (in.joy_direction == kJoyRight) {
    in.joy_direction = kJoyLeft;
  }
  return in;
}

// The first side threatens: its shown frame attacks, or one of its shots is live.
bool threatens(const Warrior& w) {
  const char e = w.status.current_frame.event;
  if (e == 'A' || e == 'H') return true;
  // A shot has to be both active and live to count. One that is still active but spent, drawn grey
  // by drawBoxes, is no threat.
  for (const Shot& s : w.status.shots)
    if (s.active != 0 && s.live != 0) return true;
  return false;
}

// to_string writes the minus itself, so only a plus is added: 3 gives "+3", -2 gives "-2" and 0
// stays "0".
std::string signedNumber(int32_t v) {
  return (v > 0 ? "+" : "") + std::to_string(v);
}

// Names are joined in table order, whatever order the buttons went down in: 5 (fist and ki shot)
// gives "FIST+KI". No buttons gives an empty text, which drawInputs leaves out.
std::string buttonsText(uint8_t b) {
  static const struct {
    uint8_t bit;
    const char* name;
  } kNames[] = {{kButtonFist, "FIST"},     {kButtonFoot, "FOOT"},     {kButtonKiShot, "KI"},
                {kButtonPowerup, "POWER"}, {kButtonTravel, "TRAVEL"}, {kButtonFlickstep, "FLICK"}};
  std::string out;
  for (const auto& n : kNames) {
    if ((b & n.bit) == 0) continue;
    if (!out.empty()) out += '+';
    out += n.name;
  }
  return out;
}

void drawBoxes(OverlayCanvas& c, const Warrior& w) {
  c.Outline(w.status.dst_rect, kBody);
  const FrameRecord& f = w.status.current_frame;
  // A frame whose hit class is 'x' gets no attack outline, even though its event is an attacking
  // one.
  if ((f.event == 'A' || f.event == 'H') && f.hit_class != 'x') {
    const int32_t k = w.status.attack_kind;
    // Kinds 0 and 1 are drawn as plain strikes and 2 as a special; 3 and above share the beam
    // colour, so big ki attacks and Meteo combos look alike here.
    const uint16_t colour = k <= 1 ? kStrike : k == 2 ? kSpecial : kBeam;
    // The attack outline uses the same rectangle as the body, drawn one pixel further in. Without
    // the inset it would cover the body's outline.
    platform::Rect r = w.status.dst_rect;
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
    c.Outline(r, colour);
  }
  for (const Shot& s : w.status.shots) {
    // A negative image means the shot shows nothing this frame, so there is no picture to put a
    // box around.
    if (s.active == 0 || s.shown_image < 0) continue;
    c.Outline(s.dst_rect, s.live != 0 ? kShotLive : kShotSpent);
  }
}

// A panel of lines with a darkened backing.
void panel(OverlayCanvas& c, int32_t x, int32_t y, const std::vector<std::string>& lines,
           uint16_t colour) {
  int32_t w = 0;
  for (const std::string& l : lines) w = std::max(w, OverlayCanvas::TextWidth(l));
  // Callers may pass no lines at all, as Draw does for a side with nothing to show. Leaving here
  // keeps a thin strip of darkened backing off the screen.
  if (lines.empty()) return;
  // The backing reaches one pixel past the text to the left, right and top, and is as wide as the
  // widest line.
  c.Darken(x - 1, y - 1, w + 2, int32_t(lines.size()) * kTextLine + 1);
  for (const std::string& l : lines) {
    c.Text(x, y, l, colour);
    y += kTextLine;
  }
}

void drawInputs(OverlayCanvas& c, const SideView& v, int32_t x, bool human) {
  std::vector<std::string> lines;
  lines.push_back(human ? "INPUT" : "INPUT: COMPUTER");
  // For a side that no person plays, the human test ends the loop at once and only the heading is
  // shown.
  for (int32_t i = 0; i < std::min(v.inputCount, kInputLinesShown) && human; ++i) {
    const InputEntry& e = v.inputs[i];
    std::string line = std::to_string(std::min(e.frames, 999));
    // Pads the count to three places so the arrows line up: 7 becomes "  7" and 42 becomes " 42".
    // The inner min keeps the unsigned subtraction from wrapping round for a longer text.
    line.insert(0, 3 - std::min<size_t>(line.size(), 3), ' ');
    line += ' ';
    line += e.arrow != 0 ? std::string(1, e.arrow) : std::string(".");
    const std::string b = buttonsText(e.buttons);
    if (!b.empty()) line += " " + b;
    lines.push_back(line);
  }
  panel(c, x, kPanelTop, lines, kWhite);
}

std::vector<std::string> damageLines(const DamageReadout& d) {
  // A landed hit counts itself in comboHits, so zero can only mean that this side has not hit yet.
  if (d.comboHits == 0) return {"DAMAGE: NO HIT YET"};
  return {"HIT " + std::to_string(d.last) + (d.lastGuarded ? " GUARDED" : ""),
          "COMBO " + std::to_string(d.comboHits) + (d.comboHits == 1 ? " HIT " : " HITS ") +
              std::to_string(d.comboDamage)};
}

std::string stateLine(const TrainingSwitches& sw, const TrainingSettings& s, bool recording,
                      bool playing, int32_t recorded) {
  std::string line = "KI " + std::to_string(sw.ki) + "  LIFE " + (sw.life > 0 ? "MAX" : "OFF") +
                     "  METEO " + (sw.meteo > 0 ? "MAX" : "OFF") + "  P2 ";
  // When human2 is 0 the fight's computer plays the second side and Adjust leaves the dummy alone,
  // so the dummy's mode is not the one to show.
  line += sw.human2 == 0 ? "COMPUTER" : DummyModeName(s.dummy);
  if (s.loop) line += " LOOP";
  if (recording) {
    // Frames become milliseconds, then whole seconds and one digit of tenths, cut off and not
    // rounded: 2350 ms gives 2350 / 1000 = 2 and 2350 / 100 % 10 = 3, shown as "2.3S".
    line += "  REC " + std::to_string(recorded * int32_t(kFrameMs) / 1000) + "." +
            std::to_string(recorded * int32_t(kFrameMs) / 100 % 10) + "S";
  } else if (playing) {
    line += "  PLAYING";
  }
  return line;
}

}  // namespace

namespace {

// ShotResult::None falls to the default and gives an empty text; FrameDataLines tests for it
// first, so no blank line is added.
const char* shotText(ShotResult r) {
  switch (r) {
    case ShotResult::Flying:
      return "SHOT FLYING";
    case ShotResult::Hit:
      return "SHOT HIT";
    case ShotResult::Guarded:
      return "SHOT GUARDED";
    case ShotResult::PutOut:
      return "SHOT PUT OUT";
    case ShotResult::Missed:
      return "SHOT MISSED";
    case ShotResult::Unsettled:
      return "SHOT STILL OUT";
    default:
      return "";
  }
}

}  // namespace

// Builds the lines from whatever is known so far, so the panel grows while a move runs: the
// recovery appears only once the move has ended, and the advantage stands as "..." until it is
// known.
std::vector<std::string> FrameDataLines(const FrameData& fd) {
  if (!fd.started) return {"FRAMES: NO MOVE YET"};
  std::vector<std::string> lines;
  lines.push_back("FRAMES ROW " + std::to_string(fd.row));
  if (!fd.hits) {
    lines.push_back("NO HIT FRAME");
  } else {
    lines.push_back("START " + std::to_string(fd.startup));
    lines.push_back((fd.fires ? "FIRES " : "ACTIVE ") + std::to_string(fd.active));
    // A move cut short by a hit has no recovery of its own to measure, so this line takes the
    // place of the recovery count.
    if (fd.cancelled) {
      lines.push_back("CUT BY A HIT");
    } else if (fd.ended) {
      lines.push_back("RECOVER " + std::to_string(fd.recovery));
    }
  }
  if (fd.shot != ShotResult::None) lines.push_back(shotText(fd.shot));
  if (fd.outcome != FrameData::Outcome::None) {
    const char* on = fd.outcome == FrameData::Outcome::Hit ? "ON HIT " : "ON GUARD ";
    // An outcome can be known well before the advantage, which has to wait until both fighters are
    // free again.
    lines.push_back(on + (fd.advantageKnown ? signedNumber(fd.advantage) : std::string("...")));
  } else if (fd.ended && fd.hits && !fd.cancelled && fd.shot == ShotResult::None) {
    // Only for moves that fired nothing. A move with a shot says how it went through shotText, and
    // may end while its shot is still flying.
    lines.push_back("MISSED");
  }
  return lines;
}

// A value outside the enum's range, Count included, gives an empty text and never reads past the
// table.
const char* DummyModeName(DummyMode mode) {
  const int32_t i = int32_t(mode);
  return i >= 0 && i < int32_t(DummyMode::Count) ? kDummyShown[i] : "";
}

// loop and hint are left out on purpose: loop only adds a word to the state line, and Draw deals
// with the hint by itself when no tool is on.
bool TrainingSettings::anyShown() const {
  return boxes || inputs || frameData || damage || moveList || lines;
}

// Starts from the defaults and changes only what the file states clearly. A file that cannot be
// opened yields no lines, so the defaults come back whole.
TrainingSettings ReadTrainingSettings(const std::string& path) {
  TrainingSettings s;
  std::ifstream in(path);
  std::string line;
  // At most 100 lines are read, which bounds the work on a file that is not really a settings
  // file.
  for (int32_t n = 0; n < 100 && std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string name, value;
    // A line needs two words; further words are ignored. The heading line written by
    // WriteTrainingSettings starts with "#", which matches no name and so is passed over.
    if (!(words >> name >> value)) continue;
    for (const Switch& sw : kSwitches)
      if (name == sw.name && (value == "on" || value == "off")) s.*sw.field = value == "on";
    // An unknown mode name leaves the mode as it was. When a setting appears twice, the last valid
    // line wins.
    if (name == "dummy") {
      for (int32_t i = 0; i < int32_t(DummyMode::Count); ++i)
        if (value == kDummyNames[i]) s.dummy = DummyMode(i);
    }
  }
  return s;
}

// The whole file is written anew from the settings, so lines added by hand that are not settings
// do not survive. s.dummy must be below Count, since it indexes the name table directly.
bool WriteTrainingSettings(const std::string& path, const TrainingSettings& s) {
  std::string text = "# Training's tools, as they were last left; vantorel writes this file.\n";
  for (const Switch& sw : kSwitches)
    text += std::string(sw.name) + ' ' + (s.*sw.field ? "on" : "off") + '\n';
  text += std::string("dummy ") + kDummyNames[int32_t(s.dummy)] + '\n';
  std::string error;
  return platform::saveFile(path, text, error);
}

std::string TrainingSettingsPath() {
  return WritableFilePath(kSettingsName);
}

// Sets the tools up for a new training fight. An empty path means defaults that are never saved.
// recorded_ is left alone, so an earlier recording can still be played, and it starts by itself
// when the saved mode is Recording.
void TrainingTools::Begin(const std::string& settingsPath) {
  path_ = settingsPath;
  settings_ = path_.empty() ? TrainingSettings() : ReadTrainingSettings(path_);
  observer_.Reset();
  recording_ = false;
  playing_ = settings_.dummy == DummyMode::Recording && !recorded_.empty();
  playAt_ = 0;
  moveListPage_ = 0;
  // Dropping the cached names makes namesFor read the names again, so changed names are picked up.
  names_.clear();
  // With all keys taken as up, a key already held when training begins counts as a fresh press on
  // the first look.
  std::fill(std::begin(held_), std::end(held_), uint8_t(0));
}

// Move names are read once for each attack file and kept in names_, as Draw asks for them on each
// frame the list is shown. The result points into that cache, so it must not be kept past Begin,
// which clears it.
const MoveNames& TrainingTools::namesFor(const Warrior& w) const {
  static const MoveNames kNone;
  // Without content or with a form outside the table there is no file to look up. The empty names
  // make MoveListLines fall back to list and number.
  if (w.content == nullptr || w.attacks_form < 0 || w.attacks_form >= kFormRows) return kNone;
  const std::string attacks = w.content->forms[size_t(w.attacks_form)].files.attacks;
  auto found = names_.find(attacks);
  if (found == names_.end()) {
    MoveNames names;
    ReadMoveNames(attacks, names);
    found = names_.emplace(attacks, std::move(names)).first;
  }
  return found->second;
}

void TrainingTools::save() const {
  if (!path_.empty()) WriteTrainingSettings(path_, settings_);
}

// True only on the call where the key goes from up to down; holding it does not ask again. It has
// its own place in held_, apart from the keys HandleKeys looks at.
bool TrainingTools::ReloadAsked(const uint8_t* keyState) {
  const bool down = (keyState[kKeyReload] & 0x80) != 0;
  const bool was = held_[kKeyReload] != 0;
  held_[kKeyReload] = down ? 1 : 0;
  return down && !was;
}

// Acts on the tool keys and returns true only when F8 asks for the starting places, which the
// caller has to carry out. The other keys are dealt with here, and the settings are saved at most
// once a call.
bool TrainingTools::HandleKeys(const uint8_t* keyState, const BattleState& state) {
  bool used = false;
  // Compares the key's high bit with its state at the last call, then stores the new state. Each
  // call uses up the press, so a key must be asked about only once in a pass.
  auto pressed = [&](uint8_t code) {
    const bool down = (keyState[code] & 0x80) != 0;
    const bool was = held_[code] != 0;
    held_[code] = down ? 1 : 0;
    used = used || (down && !was);
    return down && !was;
  };
  bool changed = false, places = false;
  auto flip = [&](bool& b) {
    b = !b;
    changed = true;
  };
  if (pressed(kKeyF1)) flip(settings_.boxes);
  if (pressed(kKeyF2)) flip(settings_.inputs);
  if (pressed(kKeyF3)) flip(settings_.frameData);
  if (pressed(kKeyF4)) flip(settings_.damage);
  if (pressed(kKeyF5)) {
    // On, then through the pages of a long list, then off.
    if (!settings_.moveList) {
      settings_.moveList = true;
      moveListPage_ = 0;
    } else if (++moveListPage_ >= MoveListPages(MoveListLines(state.warriors[0]))) {
      // Past the last page the list closes and the page goes back to the first. With two pages,
      // four presses give page 1, page 2, off, page 1.
      settings_.moveList = false;
      moveListPage_ = 0;
    }
    changed = true;
  }
  if (pressed(kKeyF6)) {
    if (recording_) {
      // Stopping keeps the frames taken so far; only starting a new recording throws the old one
      // away.
      recording_ = false;
    } else {
      recorded_.clear();
      recording_ = true;
      playing_ = false;
    }
  }
  // The key is tested first so that its held state is kept up to date even while recording. The
  // other way round, a press held through the end of a recording would count as new.
  if (pressed(kKeyF7) && !recording_) {
    // Starts the recording, or stops it when it is already playing as the dummy's mode. With
    // nothing recorded, playing_ stays false and the dummy's mode is not touched.
    playing_ = !recorded_.empty() && !(playing_ && settings_.dummy == DummyMode::Recording);
    playAt_ = 0;
    if (playing_ && settings_.dummy != DummyMode::Recording) {
      settings_.dummy = DummyMode::Recording;
      changed = true;
    }
  }
  if (pressed(kKeyF8)) places = true;
  if (pressed(kKeyF9)) {
    // Steps to the next mode and wraps from the last to the first. Arriving at Recording starts
    // playback from its first frame if there is one.
    settings_.dummy = DummyMode((int32_t(settings_.dummy) + 1) % int32_t(DummyMode::Count));
    playing_ = settings_.dummy == DummyMode::Recording && !recorded_.empty();
    playAt_ = 0;
    changed = true;
  }
  if (pressed(kKeyF10)) flip(settings_.loop);
  if (pressed(kKeyF11)) flip(settings_.lines);
  // The first tool key used: the hint has done its work.
  if (used && settings_.hint) {
    settings_.hint = false;
    changed = true;
  }
  if (changed) save();
  return places;
}

// Input for the modes that need no memory of earlier frames. Those not listed, such as Stand, stay
// idle; Adjust handles PlayerTwo, Computer and Recording before coming here.
SideInput TrainingTools::dummyInput(const BattleState& state) const {
  const Warrior& dummy = state.warriors[1];
  SideInput in = IdleInput();
  switch (settings_.dummy) {
    case DummyMode::Crouch:
      in.keys = kBindBit(kBindDown);
      break;
    case DummyMode::Jump:
      in.keys = kBindBit(kBindUp);
      break;
    case DummyMode::GuardAll:
      // Holds the direction away from where the dummy faces, and only while player one threatens:
      // facing left, it holds right. Once the attacking frame or live shot is gone it is idle
      // again.
      if (threatens(state.warriors[0]))
        in.keys = kBindBit(dummy.status.facing_left != 0 ? kBindRight : kBindLeft);
      break;
    default:
      break;
  }
  return in;
}

// Rewrites the inputs and rules of one step before the fight uses them. Recording comes first and
// overrides the dummy's mode; with the training rules off nothing is touched.
void TrainingTools::Adjust(const BattleState& state, StepRules& rules, FrameInput& input) {
  if (rules.enabled == 0) return;
  const bool facingRight = state.warriors[1].status.facing_left == 0;
  if (recording_) {
    // Player one plays the second side; the first stands still.
    SideInput played = input.sides[0];
    input.sides[0] = IdleInput();
    // The second side must count as human for the recorded keys to move it, even when the menu
    // gave it to the computer.
    rules.human2 = 1;
    input.sides[1] = played;
    // Frames are stored as if the fighter faced left. Forward pressed while facing right is stored
    // as left; playback gives left when facing left and turns it back to right when facing right,
    // so forward stays forward.
    recorded_.push_back(facingRight ? mirrored(played) : played);
    // A full recording ends by itself, its last frame included.
    if (int32_t(recorded_.size()) >= kRecordFrames) recording_ = false;
    return;
  }
  if (rules.human2 == 0) return;  // the training menu's computer
  switch (settings_.dummy) {
    case DummyMode::PlayerTwo:
      return;
    case DummyMode::Computer:
      rules.human2 = 0;
      return;
    case DummyMode::Recording:
      input.sides[1] = IdleInput();
      // The rewind comes before the read, so a loop goes from the last frame to the first with no
      // idle frame between them.
      if (playing_ && playAt_ >= recorded_.size() && settings_.loop) playAt_ = 0;
      if (playing_ && playAt_ < recorded_.size()) {
        // Facing is looked at afresh for each frame, so the moves turn round when the fighters
        // change sides during playback.
        const SideInput in = recorded_[playAt_++];
        input.sides[1] = facingRight ? mirrored(in) : in;
      } else {
        // Reached at the end without a loop, or when nothing was recorded. The dummy then stands
        // idle, as its input was cleared above.
        playing_ = false;
      }
      return;
    default:
      input.sides[1] = dummyInput(state);
      return;
  }
}

// The first line is always the heading, which MoveListPages and MoveListPage rely on; the moves
// follow one to a line. A fighter without content gives no lines at all, not even the heading.
std::vector<std::string> MoveListLines(const Warrior& w, const MoveNames& names) {
  std::vector<std::string> lines;
  if (w.content == nullptr) return lines;
  lines.push_back(std::string(w.status.name) + " MOVES");
  const bool left = w.status.facing_left != 0;
  const AttackTable& t = w.Attacks();
  auto where = [](char kind) -> const char* {
    switch (kind) {
      case 'N':
        return "GROUND";
      case 'J':
        return "JUMP";
      case 'F':
        return "FLYING";
      case 'A':
        return "ANYWHERE";
      case 'C':
        return "GROUND, HOLD KI TO CHARGE";
      case 'L':
        return "GROUND, FORM UP";
      case 'S':
        return "GROUND, FORM UP FOR A WHILE";
      default:
        return "?";
    }
  };
  auto command = [&](const char* seq, int32_t len, size_t room) {
    // The stored length is held between 0 and one less than the array's size, so a wrong length
    // cannot lead the reading past the sequence.
    return CommandText(seq, std::clamp<int32_t>(len, 0, int32_t(room) - 1), left);
  };
  // The move's name when the names file gives one, else its list and number.
  auto title = [](const std::vector<std::string>& list, int32_t i, const char* kind) {
    std::string name = MoveName(list, i);
    if (name.empty()) return kind + std::to_string(i + 1) + ": ";
    // Goes through unsigned char because toupper is undefined for negative values, which a plain
    // char can hold for letters outside ASCII.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    return name + ": ";
  };
  // Bounded by the table's size as well as its count, so a count that is too large does not run
  // off the array. The lists below do the same.
  for (int32_t i = 0; i < t.special_count && i < kMaxSpecials; ++i) {
    const SpecialEntry& e = t.specials[i];
    lines.push_back(title(names.specials, i, "SPECIAL ") + command(e.seq, e.len, sizeof e.seq) +
                    "  " + where(e.kind));
  }
  // The ki shown is 100 * cost - 5, never below zero: cost 2 shows "195 KI" and cost 0 shows "0
  // KI". Kind 'C' is charged by holding, so it shows "ALL KI" instead.
  for (int32_t i = 0; i < t.bigkiattack_count && i < kMaxBigKiAttacks; ++i) {
    const bigkiattack& e = t.bigkiattacks[i];
    lines.push_back(title(names.bigKiAttacks, i, "BIG KI ") + command(e.seq, e.len, sizeof e.seq) +
                    "  " + where(e.kind) + "  " +
                    (e.kind == 'C' ? std::string("ALL KI")
                                   : std::to_string(std::max(0, 100 * e.cost - 5)) + " KI"));
  }
  for (int32_t i = 0; i < t.meteo_count && i < kMaxMeteos; ++i) {
    const MeteoEntry& e = t.meteos[i];
    lines.push_back(title(names.meteos, i, "METEO ") + command(e.seq, e.len, sizeof e.seq) + "  " +
                    where(e.kind) + "  FULL METEO");
  }
  // A size of one means that only the heading was added.
  if (lines.size() == 1) lines.push_back("NO LISTED MOVES");
  return lines;
}

int32_t MoveListPages(const std::vector<std::string>& lines) {
  // The heading is not counted, since it is repeated on each page.
  const int32_t moves = std::max<int32_t>(0, int32_t(lines.size()) - 1);
  // Rounds up, so one move more than a full page makes a second page. An empty list still has one
  // page.
  return std::max<int32_t>(1, (moves + kMoveListPageLines - 1) / kMoveListPageLines);
}

std::vector<std::string> MoveListPage(const std::vector<std::string>& lines, int32_t page) {
  if (lines.empty()) return {};
  const int32_t pages = MoveListPages(lines);
  // The page asked for may lie past the end when the list has become shorter, as with another
  // form's attacks; the last page is shown then.
  page = std::clamp(page, 0, pages - 1);
  std::vector<std::string> shown = {lines[0]};
  if (pages > 1) shown[0] += "  " + std::to_string(page + 1) + "/" + std::to_string(pages) + " F5";
  // Index 0 is the heading, so moves start at 1. If a page held 10 moves, page 1 (the second)
  // would run from 11 to 20.
  for (int32_t i = 1 + page * kMoveListPageLines;
       i < int32_t(lines.size()) && i <= (page + 1) * kMoveListPageLines; ++i)
    shown.push_back(lines[size_t(i)]);
  return shown;
}

std::vector<std::string> HelpLines(const TrainingSettings& s) {
  auto onOff = [](bool b) { return b ? std::string("  ON") : std::string("  OFF"); };
  return {"TRAINING TOOLS",
          "F1  BOXES" + onOff(s.boxes),
          "F2  INPUTS" + onOff(s.inputs),
          "F3  FRAME DATA" + onOff(s.frameData),
          "F4  DAMAGE" + onOff(s.damage),
          "F5  MOVE LIST, AGAIN FOR ITS NEXT PAGE" + onOff(s.moveList),
          "F6  RECORD PLAYER TWO ON YOUR KEYS",
          "F7  PLAY THE RECORDING",
          "F8  BACK TO THE STARTING PLACES",
          std::string("F9  PLAYER TWO: ") + DummyModeName(s.dummy),
          "F10 PLAY THE RECORDING IN A LOOP" + onOff(s.loop),
          "F11 THIS HELP" + onOff(s.lines),
          "BACKSPACE  READ BOTH FIGHTERS AND THE STAGE AGAIN"};
}

std::vector<std::string> TrainingTools::MoveListShown(const BattleState& state) const {
  const Warrior& w = state.warriors[0];
  return MoveListPage(MoveListLines(w, namesFor(w)), moveListPage_);
}

void TrainingTools::Draw(const BattleState& state, const TrainingSwitches& switches) const {
  // Leaves before a canvas is made when there is nothing to draw. A running recording is always
  // shown, even with all tools off.
  if (!settings_.anyShown() && !recording_ && !settings_.hint) return;
  OverlayCanvas c(display.back);
  if (!c.ok()) return;
  if (!settings_.anyShown() && !recording_) {
    // Above the fighters, below the gauges, where the state line goes once a tool is on.
    panel(c, 2, kStateY, {kToolsHint}, kGrey);
    return;
  }
  if (settings_.boxes)
    for (const Warrior& w : state.warriors) drawBoxes(c, w);
  if (settings_.anyShown() || recording_) {
    panel(c, 2, kStateY, {stateLine(switches, settings_, recording_, playing_, recordedFrames())},
          recording_ ? kRed : kYellow);
    panel(c, 1, kHelpY,
          {"F1 BOX 2 IN 3 FRM 4 DMG 5 MOV 6 REC 7 PLAY 8 POS 9 P2 10 LOOP 11 HELP BKSP LOAD"},
          kGrey);
  }
  // The second side may be the computer's in two ways: by the training menu or by the dummy's
  // mode. While recording, player one's keys drive it, so its inputs are shown all the same.
  const bool human2 = switches.human2 != 0 && settings_.dummy != DummyMode::Computer;
  if (settings_.inputs) {
    drawInputs(c, observer_.side(0), 2, true);
    // The move list takes the middle and the right; the second side's column gives way to it.
    if (!settings_.moveList)
      drawInputs(c, observer_.side(1), 320 - kInputColumnWidth, human2 || recording_);
  }
  // The middle takes one thing: the help, else the move list, else the numbers.
  if (settings_.lines) {
    panel(c, 70, kPanelTop, HelpLines(settings_), kWhite);
  } else if (settings_.moveList) {
    panel(c, 70, kPanelTop, MoveListShown(state), kWhite);
  }
  // When the help or the move list holds the middle, the condition fails at once and neither
  // side's numbers are drawn.
  for (int32_t s = 0; s < 2 && !settings_.moveList && !settings_.lines; ++s) {
    std::vector<std::string> lines;
    const SideView& v = observer_.side(s);
    // The last move belongs to the inputs tool, but is shown here above the numbers and not in the
    // input column.
    if (settings_.inputs && !v.lastMove.empty()) lines.push_back(v.lastMove);
    if (settings_.frameData)
      for (const std::string& l : FrameDataLines(v.frames)) lines.push_back(l);
    if (settings_.damage)
      for (const std::string& l : damageLines(v.damage)) lines.push_back(l);
    const int32_t x = s == 0 ? 70 : 166;
    panel(c, x, kPanelTop, lines, s == 0 ? kGreen : kYellow);
  }
}
