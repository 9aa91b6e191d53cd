// Writing a frame of the run as JSON.
#include "trace.h"

#include <cstdio>

namespace sim {

namespace {

// Builds one line of JSON for a frame, appending to a string as it goes. TraceLine opens the
// object, writes the frame, screen, phase and floor, and adds both fighters and a checksum when
// there is a fight; warrior and rect write the nested parts through the same Json. Nesting is not
// checked: callers must pair each open with a close and put a key before each value in an object.
// The flag fresh_ says whether the next item goes without a comma. Call take last, since it moves
// the text out.
class Json {
 public:
  void key(const char* k) {
    comma();
    out_ += '"';
    out_ += k;
    out_ += "\":";
    // Raised so that the value right after the key gets no comma: in {"x":1,"y":2} the only one
    // stands before "y".
    fresh_ = true;
  }
  void value(int64_t v) {
    comma();
    out_ += std::to_string(v);
  }
  void field(const char* k, int64_t v) {
    key(k);
    value(v);
  }
  void text(const char* k, const std::string& s) {
    key(k);
    comma();
    out_ += '"';
    for (char c : s) {
      unsigned char u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (u < 0x20 || u >= 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        out_ += buf;
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }
  void open(char bracket) {
    comma();
    out_ += bracket;
    fresh_ = true;
  }
  void close(char bracket) {
    out_ += bracket;
    // After a closed part the next item needs a comma, even if that part was empty.
    fresh_ = false;
  }
  std::string take() { return std::move(out_); }

 private:
  void comma() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }
  std::string out_;
  bool fresh_ = true;
};

void rect(Json& j, const char* k, const platform::Rect& r) {
  j.key(k);
  j.open('[');
  for (int32_t v : {r.left, r.top, r.right, r.bottom}) j.value(v);
  j.close(']');
}

void warrior(Json& j, const char* k, const Warrior& w) {
  const WarriorStatus& s = w.status;
  j.key(k);
  j.open('{');
  j.field("x", s.x);
  j.field("y", s.y);
  j.field("facing_left", s.facing_left);
  j.field("state", s.state);
  j.field("anim", s.anim);
  j.field("anim_pos", s.anim_pos);
  j.field("shown_anim", w.shown_anim);
  j.field("shown_pos", w.shown_pos);
  j.field("air_anim", w.air_anim);
  j.field("air_pos", w.air_pos);
  j.field("life", s.life);
  j.field("ki", s.ki);
  j.field("meteo", s.meteo);
  j.field("alive", s.alive);
  j.field("form", w.form);
  j.field("attack_kind", s.attack_kind);
  j.field("hit_landed", s.hit_landed);
  j.field("charging", s.charging);
  j.field("guarding", s.guarding);
  j.field("falling", s.falling);
  j.field("freeze_opponent", s.freeze_opponent);
  j.field("timed_form", s.timed_form);
  j.text("command", w.commands[0] == '\0' ? std::string() : std::string(1, w.commands[0]));
  rect(j, "dst_rect", s.dst_rect);
  j.key("shots");
  j.open('[');
  for (int32_t i = 0; i < kShots; ++i) {
    const Shot& shot = s.shots[i];
    // Idle slots are left out, so the slot field is what tells which shot an entry belongs to;
    // with none active the array is empty.
    if (shot.active == 0) continue;
    j.open('{');
    j.field("slot", i);
    j.field("x", shot.x);
    j.field("y", shot.y);
    j.field("anim", shot.anim);
    j.field("pos", shot.pos);
    j.field("live", shot.live);
    j.close('}');
  }
  j.close(']');
  j.close('}');
}

}  // namespace

const char* PhaseName(BattlePhase phase) {
  switch (phase) {
    case BattlePhase::Start:
      return "start";
    case BattlePhase::Entrance:
      return "entrance";
    case BattlePhase::GetReady:
      return "get_ready";
    case BattlePhase::Fight:
      return "fight";
    case BattlePhase::Wins:
      return "wins";
    case BattlePhase::End:
      return "end";
  }
  return "?";
}

std::string TraceLine(int32_t frame, const char* screen, const BattleState* fight,
                      int32_t& groundY) {
  Json j;
  j.open('{');
  j.field("frame", frame);
  j.text("screen", screen);
  j.text("phase", fight != nullptr ? PhaseName(fight->phase) : "");
  // Outside a fight the floor stays where the last one left it.
  if (fight != nullptr) groundY = fight->camera.ground_y;
  j.field("ground_y", groundY);
  if (fight != nullptr) {
    warrior(j, "w1", fight->warriors[0]);
    warrior(j, "w2", fight->warriors[1]);
    j.field("crc", int64_t(BattleChecksum(*fight)));
  }
  j.close('}');
  return j.take();
}

}  // namespace sim
