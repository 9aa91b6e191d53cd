// A fighter's picture: mirror mode, placing and clipping its sprite, the blit, the blinking
// after-image, and the sound cues tied to its frames.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/sound.h"
#include "fighter/fighter_math.h"
#include "fighter/warrior.h"
#include "graphics/display.h"
#include "shell/error_log.h"
#include "shell/random.h"

namespace {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;
constexpr int32_t kPowerUpRows[] = {kRowPowerUpLow, kRowPowerUpMid, kRowPowerUpHigh};
constexpr int32_t kHighJumpShadowTicks = 3;
constexpr int32_t kFullMeteoShadowTicks = 6;
constexpr int32_t kTravelShadowTicks = 10;
constexpr int32_t kFullMeteo = 100;

HResult blitSprite(platform::Surface* source, const platform::Rect& src, const platform::Rect& dst,
                   char mode, const platform::BltFx& fx) {
  uint32_t flags = platform::DDBLT_KEYSRC | platform::DDBLT_WAIT;
  if (mode != 'n') flags |= platform::DDBLT_DDFX;
  return display.back->Blt(&dst, source, &src, flags, mode != 'n' ? &fx : nullptr);
}

bool offScreen(const platform::Rect& r) {
  return r.left >= kScreenWidth || r.right <= 0 || r.top >= kScreenHeight || r.bottom <= 0;
}

bool isPowerUpRow(int32_t anim) {
  for (int32_t row : kPowerUpRows)
    if (anim == row) return true;
  return false;
}

}  // namespace

// Update, after movement: the mirror mode of the frame on show and its blit flags.
void Warrior::Update_Mirror() {
  mirror = mirrorMode(Shown_Frame().orientation, status.facing_left, mirror);
  setMirrorFlags(blt_fx, mirror);
}

// Update, for a drawable frame: src_rect and dst_rect, clipped to the screen alike.
void Warrior::Place_Frame() {
  const SpriteEntry* s = Drawable_Sprite(Shown_Frame());
  if (s == nullptr) return;
  const ImageEntry& img = Sheet().images[s->image];
  bool flipped = mirroredSideways(mirror);

  // Worked out wide: sprite offsets may be anything a file holds.
  int64_t srcLeft = 0, srcTop = 0, srcRight = img.width, srcBottom = img.height;
  int64_t dstLeft, dstRight;
  if (flipped) {
    dstRight = int64_t(status.x) - s->offset_x;
    dstLeft = dstRight - img.width;
  } else {
    dstLeft = int64_t(status.x) + s->offset_x;
    dstRight = dstLeft + img.width;
  }
  int64_t dstTop = int64_t(status.y) + s->offset_y;
  int64_t dstBottom = dstTop + img.height;

  // The source loses what the destination loses, from the side the picture shows there.
  if (dstLeft < 0) {
    if (flipped)
      srcRight += dstLeft;
    else
      srcLeft -= dstLeft;
    dstLeft = 0;
  }
  if (dstRight > kScreenWidth) {
    if (flipped)
      srcLeft += dstRight - kScreenWidth;
    else
      srcRight -= dstRight - kScreenWidth;
    dstRight = kScreenWidth;
  }
  if (dstTop < 0) {
    srcTop -= dstTop;
    dstTop = 0;
  }
  if (dstBottom > kScreenHeight) {
    srcBottom -= dstBottom - kScreenHeight;
    dstBottom = kScreenHeight;
  }

  src_left = saturate(srcLeft);
  src_top = saturate(srcTop);
  src_right = saturate(srcRight);
  src_bottom = saturate(srcBottom);
  dst_left = saturate(dstLeft);
  dst_top = saturate(dstTop);
  dst_right = saturate(dstRight);
  dst_bottom = saturate(dstBottom);
  status.src_rect = {src_left, src_top, src_right, src_bottom};
  status.dst_rect = {dst_left, dst_top, dst_right, dst_bottom};
}

void Warrior::Report_Unloaded_Picture(const FrameRecord& frame) {
  if (content_fault_logged || frame.sprite < 0 || frame.sprite >= kMaxSprites) return;
  const SpriteSheet& sheet = Sheet();
  int32_t image = sheet.sprites[frame.sprite].image;
  if (image < 0 || image >= kMaxImages || sheet.images[image].loaded) return;
  content_fault_logged = 1;
  std::string line = std::string(status.name) + ": sprite " + std::to_string(frame.sprite) +
                     " shows " + sheet.images[image].file + ", which did not load.";
  LogError(line.c_str());
}

// Update, after placing: the after-image, and what of the fighter shows.
void Warrior::Drawing_Handler() {
  if (status.shadow.frames_left > 0) {
    Draw_Shadow();
  } else {
    // A later cast replaces an earlier one of the same tick.
    if (status.state == kStateHighJumping || status.attack_kind == 4)
      Cast_Shadow(kHighJumpShadowTicks);
    if (status.meteo >= kFullMeteo) Cast_Shadow(kFullMeteoShadowTicks);
    if (status.anim == kRowTravelForward || status.anim == kRowTravelBack)
      Cast_Shadow(kTravelShadowTicks);
  }

  if (offScreen(status.dst_rect)) return;
  if (const SpriteEntry* s = Drawable_Sprite(Shown_Frame())) shown_image = s->image;
}

// Drawing_Handler and the Flickstep move: leaves an after-image of the frame on show.
void Warrior::Cast_Shadow(int32_t duration) {
  Shadow& shadow = status.shadow;
  shadow.frame = Shown_Frame();
  shadow.src_rect = status.src_rect;
  shadow.dst_rect = status.dst_rect;
  shadow.mirror = mirror;
  shadow.frames_left = duration;
  shadow.blink_phase = 0;
  shadow.fx.size = 100;
  shadow.fx.ddfx = blt_fx.ddfx;
  shadow_cast = duration;
}

// Drawing_Handler while an after-image lasts: shown on every second tick.
void Warrior::Draw_Shadow() {
  Shadow& shadow = status.shadow;
  setMirrorFlags(shadow.fx, shadow.mirror);
  if (shadow.blink_phase == 1) {
    if (const SpriteEntry* s = Drawable_Sprite(shadow.frame)) shadow_shown_image = s->image;
    shadow.blink_phase = 0;
  } else {
    shadow.blink_phase = 1;
  }
  --shadow.frames_left;
}

bool Draw_Warrior(const Warrior& w) {
  if (display.back == nullptr) return true;
  const WarriorStatus& s = w.status;
  // An after-image that cannot be drawn is simply not seen.
  if (platform::Surface* source = w.Form_Surface(w.shadow_shown_image))
    blitSprite(source, s.shadow.src_rect, s.shadow.dst_rect, s.shadow.mirror, s.shadow.fx);
  platform::Surface* source = w.Form_Surface(w.shown_image);
  if (source == nullptr) return true;
  const HResult result = blitSprite(source, s.src_rect, s.dst_rect, w.mirror, w.blt_fx);
  if (result != kOk) {
    LogError("Warrior::Drawing Handler Failed!");
    LogDDResult(result);
    return false;
  }
  return true;
}

// Update, after the advance: the sound tied to the frame on show, and power-up sounds ended.
void Warrior::Play_Cue(Random& random) {
  // Without a sound device the cues are still looked up, their variant drawn and their sounds
  // timed (there are no buffers to play), so a fight runs the same with or without one.
  cue_started = -1;
  cues_stopped = 0;
  const SoundList& sound_list = Sounds();
  if (sound_list.count <= 0) return;
  int32_t cues = sound_list.cueCount < kMaxSoundCues ? sound_list.cueCount : kMaxSoundCues;
  for (int32_t i = 0; i < cues; ++i) {
    const SoundCue& cue = sound_list.cues[i];
    // Leaving a power-up silences it; a form change (the entrance row) lets it ring on.
    if (isPowerUpRow(cue.animation) && !isPowerUpRow(shown_anim) && shown_anim != kRowEntrance) {
      const int32_t first = cue.soundCount > 0 ? cue.sounds[0] : -1;
      if (first >= 0 && first < kSoundBuffers && sound_left[first] > 0) {
        sound_left[first] = 0;
        cues_stopped |= 1u << first;
      }
    }
    if (shown_anim == cue.animation && shown_pos == cue.position) {
      // A cue without sounds (or with a count past its room) is found but plays nothing.
      if (cue.soundCount > 0 && cue.soundCount <= kMaxCueSounds) {
        const int32_t number = cue.sounds[random.next() % cue.soundCount];
        const int32_t frames = number >= 0 && number < kSoundBuffers
                                   ? content->forms[bank_form].sound_frames[number]
                                   : 0;
        if (frames > 0 && sound_left[number] == 0) {
          sound_left[number] = frames;
          cue_started = number;
        }
      }
      return;
    }
  }
}

int32_t Sound_Events(const Warrior& w, int8_t side, SoundEvent* out, int32_t room) {
  int32_t n = 0;
  auto add = [&](SoundEventKind kind, int32_t number) {
    if (n < room) out[n++] = {side, kind, int8_t(number)};
  };
  if (w.bank_released >= 0 && w.bank_released < kFormRows)
    add(SoundEventKind::ReleaseBank, w.bank_released);
  for (int32_t s = 0; s < kSoundBuffers; ++s)
    if ((w.cues_stopped >> s) & 1u) add(SoundEventKind::Stop, s);
  if (w.cue_started >= 0 && w.cue_started < kSoundBuffers)
    add(SoundEventKind::Start, w.cue_started);
  return n;
}

void Play_Sound_Event(const Warrior& w, const SoundEvent& e) {
  auto stop = [](platform::SoundBuffer* buffer) {
    if (buffer == nullptr) return;
    buffer->Stop();
    buffer->SetCurrentPosition(0);
  };
  switch (e.kind) {
    case SoundEventKind::ReleaseBank:
      for (platform::SoundBuffer* buffer : w.content->forms[e.number].sound_buffers) stop(buffer);
      break;
    case SoundEventKind::Stop:
      stop(w.Sound_Buffer(e.number));
      break;
    case SoundEventKind::Start:
      if (platform::SoundBuffer* buffer = w.Sound_Buffer(e.number)) DSPlayWave(buffer, 0, 0, 0);
      break;
  }
}
