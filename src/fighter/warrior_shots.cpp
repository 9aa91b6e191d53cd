// Ki shots in flight: each fighter's twenty slots advanced, moved, placed, hit-tested and drawn.
//
// Choices where damaged content or an odd moment could go several ways:
// - A shot sent on to its next row by a hit waits at position -1 until the next advance; for
//   the rest of that call it still shows, collides and draws with the frame it hit with.
// - A shot row, or a row's `next`, that names no row ends the shot (reported once a battle).
// - The 'C' cut is written into the shot's `dst_rect`, so the opponent's shots meet the cut
//   picture; a cut that leaves no width is simply not drawn.
// - A frame whose sprite's picture did not load is placed as an empty rectangle and drawn as
//   nothing (reported once a battle).
// - Positions wrap and placed edges saturate, never overflow, whatever steps or offsets a file
//   gives.
#include <algorithm>
#include <limits>
#include <string>

#include "fighter/fighter_math.h"
#include "fighter/warrior.h"
#include "graphics/display.h"
#include "shell/error_log.h"

namespace {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;

// The frame each slot shows during one UpdateShots call. Kept for the whole call because a
// shot sent on to its next row by a hit sits at position -1 until the next advance.
using ShownFrames = const FrameRecord* [kShots];

bool inTable(int32_t n, int32_t size) {
  return n >= 0 && n < size;
}

// The slot of a shot that has stopped is read at a position past its row's end (the row's
// trailing values stand there); the lookup there must neither index outside nor report.
const FrameRecord* peekFrame(const Warrior& w, int32_t anim, int32_t pos) {
  if (!inTable(anim, kMaxAnimations) || !inTable(pos, kRowValues)) return nullptr;
  return w.Frame_Number(w.Row(anim).steps[pos]);
}

void reportMissingRow(Warrior& w, int32_t anim) {
  if (w.content_fault_logged) return;
  w.content_fault_logged = 1;
  std::string line = std::string(w.status.name) + ": a ki shot plays animation " +
                     std::to_string(anim) + ", which does not exist.";
  LogError(line.c_str());
}

// The row a shot goes on to from its row. One naming no row is taken as the stance, which
// ends the shot, so a damaged file stops a shot rather than playing made-up frames.
int32_t followingRow(Warrior& w, int32_t anim) {
  int32_t next = w.Row(anim).next;
  if (inTable(next, kMaxAnimations)) return next;
  reportMissingRow(w, next);
  return kRowStance;
}

void advanceShots(Warrior& w, ShownFrames shown) {
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& s = w.status.shots[i];
    shown[i] = nullptr;
    if (!s.active) {
      s.live = 0;
      continue;
    }
    if (!inTable(s.anim, kMaxAnimations)) {
      reportMissingRow(w, s.anim);
      s.active = 0;
      continue;
    }
    ++s.pos;
    if (s.pos > w.Row(s.anim).last) {
      int32_t next = followingRow(w, s.anim);
      if (next == kRowStance) {
        s.active = 0;
      } else {
        s.anim = next;
        s.pos = 0;
        s.live = 1;
      }
    }
    // A shot that just stopped reads its row's trailing value as a frame; that frame can still
    // arm it, and the opponent's shots test armed slots whether they fly or not.
    const FrameRecord* f = s.active ? &w.Frame_At(s.anim, s.pos) : peekFrame(w, s.anim, s.pos);
    if (f != nullptr && f->hit_class != 'x' && f->hit_class != 'a' && s.live == 0) s.live = 1;
    shown[i] = f;
  }
}

void moveShots(Warrior& w, const ShownFrames shown) {
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& s = w.status.shots[i];
    if (!s.active) continue;
    const FrameRecord& f = *shown[i];
    if (s.kind == 'V' && s.pos > 0) {
      if (s.dir_x == 1) s.x = wrapAdd(s.x, f.dx);
      if (s.dir_x == 0) s.x = wrapSub(s.x, f.dx);
      if (s.dir_y == 1) s.y = wrapAdd(s.y, f.dy);
      if (s.dir_y == 0) s.y = wrapSub(s.y, f.dy);
    } else {
      s.x = s.facing_left ? wrapSub(s.x, f.dx) : wrapAdd(s.x, f.dx);
      s.y = wrapAdd(s.y, f.dy);
    }
  }
}

// Every slot, flying or not, as the shots were always mirrored; a slot whose frame cannot be
// read keeps its mode.
void mirrorShots(Warrior& w, ShownFrames shown) {
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& s = w.status.shots[i];
    if (shown[i] == nullptr) shown[i] = peekFrame(w, s.anim, s.pos);
    if (shown[i] == nullptr) continue;
    s.mirror = mirrorMode(shown[i]->orientation, s.facing_left, s.mirror);
    setMirrorFlags(s.blt_fx, s.mirror);
  }
}

// Clips a placed shot to the screen, stopping at the first edge it lies wholly beyond: a shot
// off to the side or above flies on unseen. False when it has dropped below the screen.
bool clipToScreen(platform::Rect& src, platform::Rect& dst, char mirror) {
  bool sideways = mirroredSideways(mirror);
  if (dst.left > kScreenWidth) return true;
  if (dst.left < 0) {
    if (sideways)
      src.right = saturate(int64_t(src.right) + dst.left);
    else
      src.left = saturate(int64_t(src.left) - dst.left);
    dst.left = 0;
  }
  if (dst.right < 0) return true;
  if (dst.right > kScreenWidth) {
    int64_t overhang = int64_t(dst.right) - kScreenWidth;
    if (sideways)
      src.left = saturate(src.left + overhang);
    else
      src.right = saturate(src.right - overhang);
    dst.right = kScreenWidth;
  }
  if (dst.top > kScreenHeight) return false;
  if (dst.top < 0) {
    src.top = saturate(int64_t(src.top) - dst.top);
    dst.top = 0;
  }
  if (dst.bottom < 0) return true;
  if (dst.bottom > kScreenHeight) {
    src.bottom = saturate(src.bottom - (int64_t(dst.bottom) - kScreenHeight));
    dst.bottom = kScreenHeight;
  }
  return true;
}

// Every frame with a sprite is placed. A sprite whose picture did not load (or that the sheet
// lacks) is placed as an empty rectangle at its anchor, so the shot still hits, collides and
// leaves at the bottom edge where it is, not where the slot's last shot was.
void placeShots(Warrior& w, const ShownFrames shown) {
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& s = w.status.shots[i];
    if (!s.active || shown[i]->sprite == -1) continue;
    const FrameRecord& f = *shown[i];
    const SpriteEntry* drawable = w.Drawable_Sprite(f);
    if (drawable == nullptr) w.Report_Unloaded_Picture(f);
    const SpriteEntry* sprite =
        inTable(f.sprite, kMaxSprites) ? &w.Sheet().sprites[f.sprite] : nullptr;
    const int64_t offsetX = sprite != nullptr ? sprite->offset_x : 0;
    const int64_t offsetY = sprite != nullptr ? sprite->offset_y : 0;
    const int32_t width = drawable != nullptr ? w.Sheet().images[drawable->image].width : 0;
    const int32_t height = drawable != nullptr ? w.Sheet().images[drawable->image].height : 0;
    platform::Rect src{0, 0, width, height};
    int64_t left =
        mirroredSideways(s.mirror) ? int64_t(s.x) - offsetX - width : int64_t(s.x) + offsetX;
    int64_t top = int64_t(s.y) + offsetY;
    platform::Rect dst{saturate(left), saturate(top), saturate(left + width),
                       saturate(top + height)};
    if (!clipToScreen(src, dst, s.mirror)) s.active = 0;
    s.src_rect = src;
    s.dst_rect = dst;
  }
}

// A shot that lands: what the hit does to the opponent and to the shot itself.
void hitBody(Warrior& w, Shot& s, const FrameRecord& f, WarriorStatus& opponent) {
  if (opponent.timed_form) {
    // Only the form ends; the shot stays armed and may hit again next frame.
    opponent.timed_form = 0;
    opponent.state = kStateHit;
    return;
  }
  if (opponent.current_frame.event != 'D') {
    opponent.life = wrapSub(opponent.life, f.damage);
    opponent.anim = Reaction_Anim(f.reaction);
    opponent.falling = 0;
    opponent.state = kStateHit;
  } else if (opponent.guarding) {
    opponent.state = kStateBlocking;
    if (opponent.anim == kRowGuard)
      opponent.anim = kRowGuardBlock;
    else if (opponent.anim == kRowCrouchGuard)
      opponent.anim = kRowCrouchGuardBlock;
    if (w.status.attack_kind != 1) opponent.life = wrapSub(opponent.life, 1);
    if (opponent.meteo_rule == 5) opponent.meteo += 5;
  }
  opponent.anim_pos = -1;
  if (f.hit_class == 'a') {
    s.live = 0;
  } else if (f.hit_class == 'C') {
    s.clip_x = opponent.x;
  } else {
    int32_t next = followingRow(w, s.anim);
    if (next == kRowStance) {
      s.active = 0;
    } else {
      s.anim = next;
      s.pos = -1;
    }
  }
  opponent.facing_left = s.facing_left ? 0 : 1;
  if (opponent.meteo_rule == 1 || opponent.meteo_rule == 3) opponent.meteo += 5;
}

bool hitsAnything(const Shot& s, const FrameRecord& f) {
  return s.active && s.live && f.event == 'A' && f.hit_class != 'x';
}

void hitShots(Warrior& w, const ShownFrames shown, WarriorStatus& opponent) {
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& s = w.status.shots[i];
    if (!s.active) continue;
    const FrameRecord& f = *shown[i];
    if (hitsAnything(s, f) && opponent.current_frame.vulnerable != 'x' &&
        Rects_Touch(s.dst_rect, opponent.dst_rect))
      hitBody(w, s, f, opponent);
  }
  // The opponent's slots are tested by their arming alone, as they stood at its last update.
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& a = w.status.shots[i];
    for (Shot& b : opponent.shots) {
      if (!a.active || !hitsAnything(a, *shown[i])) break;
      if (!b.live || !Rects_Touch(a.dst_rect, b.dst_rect)) continue;
      if (a.attack_kind <= b.attack_kind) a.active = 0;
      if (b.attack_kind <= a.attack_kind) b.active = 0;
    }
  }
}

// A 'C' shot is cut where it met the opponent; the whole picture is squeezed into what is left.
void cutAtOpponent(const Warrior& w, Shot& s) {
  platform::Rect& d = s.dst_rect;
  if (w.status.facing_left) {
    if (d.left < s.clip_x) {
      d.left = s.clip_x;
      if (d.right < d.left) d.left = wrapSub(d.right, 1);
    }
  } else if (s.clip_x < d.right) {
    d.right = s.clip_x;
    if (d.right < d.left) d.right = wrapAdd(d.left, 1);
  }
}

// What each shot shows this frame, cut where it met the opponent.
void showShots(Warrior& w, const ShownFrames shown) {
  for (int32_t i = 0; i < kShots; ++i) {
    Shot& s = w.status.shots[i];
    if (!s.active || shown[i]->sprite == -1) continue;
    if (s.clip_x != -1) cutAtOpponent(w, s);
    const platform::Rect& d = s.dst_rect;
    if (!(d.left < kScreenWidth - 1 && d.right > 0 && d.bottom > 0 && d.top < kScreenHeight - 1))
      continue;
    // A cut that meets the picture's edge exactly leaves nothing to show; that is no failure.
    if (d.left >= d.right || d.top >= d.bottom) continue;
    if (const SpriteEntry* sprite = w.Drawable_Sprite(*shown[i])) s.shown_image = sprite->image;
  }
}

}  // namespace

// The battle and training, once per fighter a frame after both updates.
void Warrior::UpdateShots(WarriorStatus& opponent) {
  for (Shot& s : status.shots) s.shown_image = -1;
  // The opponent's move holds this fighter still: its shots neither fly nor show.
  if (opponent.freeze_opponent) return;
  ShownFrames shown;
  advanceShots(*this, shown);
  moveShots(*this, shown);
  mirrorShots(*this, shown);
  placeShots(*this, shown);
  if (!status.freeze_opponent) hitShots(*this, shown, opponent);
  showShots(*this, shown);
}

bool Draw_Shots(const Warrior& w) {
  if (display.back == nullptr) return true;
  for (const Shot& s : w.status.shots) {
    platform::Surface* image = w.Form_Surface(s.shown_image);
    if (image == nullptr) continue;
    uint32_t flags = platform::DDBLT_KEYSRC | platform::DDBLT_WAIT;
    const platform::BltFx* fx = nullptr;
    if (s.mirror != 'n') {
      flags |= platform::DDBLT_DDFX;
      fx = &s.blt_fx;
    }
    HResult result = display.back->Blt(&s.dst_rect, image, &s.src_rect, flags, fx);
    if (result != DD_OK) {
      LogError("projectile update failed!");
      LogDDResult(result);
      return false;
    }
  }
  return true;
}
