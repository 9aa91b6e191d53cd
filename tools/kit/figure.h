// The jointed fighter figure: a body style, a pose, and the rasteriser that draws a posed
// figure as outlined, two-tone shaded pixel art on the magenta key, facing right.
#pragma once

#include <cstdint>

#include "image.h"

namespace kit {

enum class Hair { kSpiky, kLong, kBald, kMohawk, kTail, kHood, kCrest };

struct BodyStyle {
  double height = 68;    // standing height in pixels
  double bulk = 1.0;     // thickness of limbs and torso
  double shoulders = 1.0;
  uint32_t skin = 0, hair = 0, top = 0, pants = 0, boots = 0, gloves = 0, belt = 0;
  uint32_t outline = 0;
  Hair hairStyle = Hair::kSpiky;
  bool bareArms = false;  // arms in skin colour instead of the top's
  bool scarf = false;     // a band trailing from the neck in the belt colour
  uint32_t aura = 0;      // colour of the ki aura (0: the fighter has none)
};

// Angles in radians. Limb angles are measured from straight down, positive swinging forward
// (toward the facing side); bends are added to the outer segment.
struct Pose {
  double lean = 0;              // torso tilt forward from upright
  double headTilt = 0;
  double armF = 0.3, elbowF = 1.2;  // front arm: shoulder swing, elbow bend
  double armB = -0.2, elbowB = 1.4; // back arm
  double legF = 0.2, kneeF = 0.1;   // front leg: hip swing, knee bend (shin swings back)
  double legB = -0.2, kneeB = 0.1;
  double spin = 0;              // the whole figure turned about the hips (falls, flips)
  double dropHips = 0;          // pixels the hips sink (crouches) before the feet are grounded
  double shiftX = 0;            // pixels the figure moves forward in its picture
  double lift = 0;              // pixels above the floor (0: the lowest point touches it)
  int aura = 0;                 // 0 none, 1..3 growing
  bool orb = false;             // a ki ball glowing in the front hand
  bool fistF = false;           // a clenched, larger front fist (strikes)
};

// A picture cut to the figure: offsetX is where its left edge lies from the foot point,
// above the height of its bottom edge over the floor.
struct Sprite {
  Image image;
  int offsetX = 0;
  int above = 0;
};

// Draws the posed figure; the result is cropped to its pixels (never empty).
Sprite drawFigure(const BodyStyle& style, const Pose& pose);

}  // namespace kit
