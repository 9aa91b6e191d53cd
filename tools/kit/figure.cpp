// Rasterising the jointed figure: tapered capsules grouped by limb, each group outlined so
// the front limbs stand out against the body, two tones of shading from a light at the
// upper left.
#include "figure.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {
namespace {

// Poses a fighter as joints linked by tapered capsules, paints it on a magenta canvas and crops
// that to a sprite. drawFigure places the joints upright, turns them about the hip and gathers
// capsules into groups; rasterise then paints one group at a time, asking cover about each pixel
// in its box. The canvas keeps no depth, so the order of the rasterise calls alone decides what
// lies in front. Magenta marks empty pixels to the end, so a style colour equal to it would count
// as background.
constexpr int kCanvas = 150;
constexpr double kFootX = 60;   // the foot point inside the working canvas
constexpr double kFloorY = 130;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
// Direction of an angle from straight down, positive toward the front (+x).
Vec down(double a) { return {std::sin(a), std::cos(a)}; }

// The radius runs evenly from ra at a to rb at b. With a equal to b it is a disc of radius ra,
// which is how hands, head and orb are made.
struct Capsule {
  Vec a, b;
  double ra, rb;
  uint32_t colour;
};

// The parts share one outline round their union, so no line separates thigh from shin. Later parts
// hide earlier ones, so their order matters.
struct Group {
  std::vector<Capsule> parts;
  double tone = 1.0;  // back limbs are drawn darker
};

// Which capsule of a group covers a pixel (the last one listed wins), and the pixel's
// shading: true on the side turned from the light.
bool cover(const Group& g, double px, double py, uint32_t& colour, bool& dark) {
  bool hit = false;
  for (const Capsule& c : g.parts) {
    // Project the pixel on the axis and clamp to its ends, which gives round caps. A zero-length
    // capsule takes t = 0 to avoid dividing by zero.
    Vec ab = c.b - c.a, ap = Vec{px, py} - c.a;
    double len2 = ab.x * ab.x + ab.y * ab.y;
    double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
    Vec q = c.a + ab * t;
    double dx = px - q.x, dy = py - q.y, d = std::sqrt(dx * dx + dy * dy);
    double r = c.ra + (c.rb - c.ra) * t;
    if (d > r) continue;
    hit = true;
    colour = c.colour;
    // Light from the upper left: the lower right part of each round limb is in shadow.
    double lit = d < 0.6 ? 1.0 : (-dx * 0.55 - dy * 0.83) / d;
    // With r = 4, a pixel 2 to the right of the axis has lit = -0.55 and d above 1.4, so it is
    // dark; at 1 to the right it stays light, inside the unshaded core.
    dark = lit < -0.15 && d > r * 0.35;
  }
  return hit;
}

void rasterise(Image& img, const Group& g, uint32_t outline) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Capsule& c : g.parts) {
    double r = std::max(c.ra, c.rb);
    x0 = std::min({x0, c.a.x - r, c.b.x - r});
    y0 = std::min({y0, c.a.y - r, c.b.y - r});
    x1 = std::max({x1, c.a.x + r, c.b.x + r});
    y1 = std::max({y1, c.a.y + r, c.b.y + r});
  }
  // The margin leaves room for the outline, which lies one pixel outside the shape, and for the
  // truncation by int.
  int bx0 = std::max(0, int(x0) - 2), by0 = std::max(0, int(y0) - 2);
  int bx1 = std::min(img.width - 1, int(x1) + 2), by1 = std::min(img.height - 1, int(y1) + 2);
  int w = bx1 - bx0 + 1, h = by1 - by0 + 1;
  if (w <= 0 || h <= 0) return;
  std::vector<uint32_t> fill(size_t(w) * size_t(h), 0);
  // A separate mask is needed because 0 in fill is also a valid colour, black.
  std::vector<char> in(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0;
      bool dark = false;
      if (cover(g, bx0 + x + 0.5, by0 + y + 0.5, c, dark)) {
        in[size_t(y) * w + x] = 1;
        uint32_t toned = g.tone == 1.0 ? c : shade(c, g.tone);
        // Tone and shadow multiply: a channel of 200 on a limb with tone 0.72 becomes 144, and 98
        // in shadow.
        fill[size_t(y) * w + x] = dark ? shade(toned, 0.68) : toned;
      }
    }
  // The group's outline goes over whatever lies behind it; then its fill.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (in[size_t(y) * w + x]) continue;
      bool edge = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && in[size_t(ny) * w + nx]) edge = true;
      }
      if (edge) img.set(bx0 + x, by0 + y, outline);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (in[size_t(y) * w + x]) img.set(bx0 + x, by0 + y, fill[size_t(y) * w + x]);
}

// A jagged flame ring around the body, behind it; bigger with each level.
void drawAura(Image& img, Vec centre, double height, int level, uint32_t colour) {
  double rx = height * (0.32 + 0.07 * level), ry = height * (0.56 + 0.06 * level);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      double dx = (x + 0.5 - centre.x) / rx, dy = (y + 0.5 - centre.y) / ry;
      // The factor 9 used with this angle must stay a whole number, or the edge would jump where
      // atan2 wraps from pi to -pi, on the side behind the figure.
      double a = std::atan2(dy, dx);
      // Flames lick upward: the edge wavers more at the top.
      double edge = 1.0 + 0.12 * std::sin(a * 9 + level) * (dy < 0 ? 1.6 : 0.6);
      double d = std::sqrt(dx * dx + dy * dy);
      if (d <= edge && d > edge - 0.22) img.set(x, y, d > edge - 0.1 ? colour : shade(colour, 1.35));
    }
}

}  // namespace

Sprite drawFigure(const BodyStyle& s, const Pose& p) {
  const double u = s.height / 68.0;  // proportions are set for a 68-pixel fighter
  const double thigh = 14 * u, shin = 14 * u, upperArm = 11 * u, foreArm = 10 * u;
  const double torso = 19 * u, neck = 2.0 * u, headR = 5.8 * u;
  const double limb = 2.6 * u * s.bulk;
  Vec hip{kFootX + p.shiftX, kFloorY - (thigh + shin + 2 * u) + p.dropHips};
  Vec up{std::sin(p.lean), -std::cos(p.lean)};  // the torso's direction, up and forward
  Vec neckBase = hip + up * torso;
  Vec headC = neckBase + Vec{std::sin(p.lean + p.headTilt), -std::cos(p.lean + p.headTilt)} * (neck + headR);
  Vec shoulder = hip + up * (torso - 3 * u);

  // Knees and elbows bend opposite ways: a leg subtracts its bend, so the shin swings back, while
  // an arm adds it. An armF of 0.3 with elbowF 1.2 and no lean puts the forearm at 1.5 radians,
  // almost level in front.
  auto limbPoints = [&](Vec root, double a, double bend, double l1, double l2, bool leg) {
    Vec mid = root + down(a) * l1;
    Vec end = mid + down(leg ? a - bend : a + bend) * l2;
    return std::pair{mid, end};
  };
  auto [kneeF, ankleF] = limbPoints(hip + Vec{1.5 * u, 0}, p.legF, p.kneeF, thigh, shin, true);
  auto [kneeB, ankleB] = limbPoints(hip - Vec{1.5 * u, 0}, p.legB, p.kneeB, thigh, shin, true);
  auto [elbowF, handF] = limbPoints(shoulder + Vec{1.5 * u * s.shoulders, 0}, p.armF + p.lean, p.elbowF, upperArm, foreArm, false);
  auto [elbowB, handB] = limbPoints(shoulder - Vec{2.0 * u * s.shoulders, 0}, p.armB + p.lean, p.elbowB, upperArm, foreArm, false);

  // Every point turns about the hips for falls and flips.
  auto turn = [&](Vec v) {
    if (p.spin == 0) return v;
    // As y grows downward, a positive spin tips the head toward the front: at pi/2 a point above
    // the hip ends up straight ahead of it.
    double c = std::cos(p.spin), sn = std::sin(p.spin);
    Vec d = v - hip;
    return hip + Vec{d.x * c - d.y * sn, d.x * sn + d.y * c};
  };
  // hip is the pivot and needs no turn. up isn't turned either, so code below takes the torso's
  // direction from neckBase - hip.
  for (Vec* v : {&neckBase, &headC, &shoulder, &kneeF, &ankleF, &kneeB, &ankleB, &elbowF, &handF, &elbowB, &handB})
    *v = turn(*v);
  Vec footDir = turn(hip + Vec{1, 0}) - hip;

  uint32_t armColour = s.bareArms ? s.skin : s.top;
  auto legGroup = [&](Vec knee, Vec ankle, double tone) {
    // Boots come last to cover the end of the shin. The foot follows footDir, not the shin, so it
    // stays level until spin turns it.
    Group g{{{hip, knee, limb * 1.25, limb * 1.05, s.pants},
             {knee, ankle, limb * 1.05, limb * 0.85, s.pants},
             {ankle - footDir * (1.0 * u), ankle + footDir * (4.0 * u), limb * 0.85, limb * 0.75, s.boots},
             {ankle + Vec{0, -3 * u}, ankle, limb * 0.95, limb * 0.9, s.boots}},
            tone};
    return g;
  };
  auto armGroup = [&](Vec root, Vec elbow, Vec hand, double tone, bool fist) {
    Group g{{{root, elbow, limb * 1.05, limb * 0.9, armColour},
             {elbow, hand, limb * 0.9, limb * 0.8, s.bareArms ? s.skin : mix(armColour, s.skin, 0.0)},
             {hand, hand, limb * (fist ? 1.25 : 1.0), limb * (fist ? 1.25 : 1.0), s.gloves}},
            tone};
    return g;
  };
  Vec chestTop = neckBase - up * (1.5 * u);
  // neckBase - hip keeps the length torso after the turn, so this steps back 1.5 * u along the
  // turned axis, where up would point the wrong way.
  if (p.spin != 0) chestTop = neckBase - (neckBase - hip) * (1.5 * u / torso);
  Vec waist = hip + (neckBase - hip) * 0.45;
  Group body{{{hip, waist, limb * 1.8, limb * 1.9, mix(s.top, s.pants, 0.35)},
              {waist, chestTop, limb * 2.0, limb * 2.2 * s.shoulders, s.top},
              {hip + (neckBase - hip) * 0.12, hip + (neckBase - hip) * 0.2, limb * 2.0, limb * 2.0, s.belt}},
             1.0};
  Group head{{{neckBase, headC, limb * 0.9, limb * 0.9, s.skin}, {headC, headC, headR, headR, s.skin}}, 1.0};
  // Hair is placed along these two unit directions. top follows lean, tilt and spin, and dividing
  // by neck + headR makes its length 1; back follows spin alone.
  Vec back = turn(hip - Vec{1, 0}) - hip, top = (headC - neckBase) * (1.0 / (neck + headR));
  switch (s.hairStyle) {
    case Hair::kSpiky:
      // The tips fan from straight along top (i = -2, back factor 0) to equal parts top and back
      // (i = 2, factor 1). The cap added after the loop covers their roots.
      for (int i = -2; i <= 2; ++i) {
        Vec tipDir = top * 1.0 + back * (0.5 + 0.25 * i);
        head.parts.push_back({headC + top * (headR * 0.3) + back * (headR * 0.3), headC + tipDir * (headR * 2.0), headR * 0.55, 0.6, s.hair});
      }
      head.parts.push_back({headC + back * (headR * 0.15) + top * (headR * 0.35), headC + top * (headR * 0.4), headR * 0.85, headR * 0.8, s.hair});
      break;
    case Hair::kLong:
      head.parts.push_back({headC + top * (headR * 0.3), headC + back * (headR * 1.3) - top * (headR * 2.2), headR * 0.95, headR * 0.5, s.hair});
      break;
    case Hair::kBald:
      break;
    case Hair::kMohawk:
      head.parts.push_back({headC + back * (headR * 0.9), headC + top * (headR * 1.6) + back * (headR * 0.1), 1.2 * u, 1.8 * u, s.hair});
      break;
    case Hair::kTail:
      head.parts.push_back({headC + top * (headR * 0.35) + back * (headR * 0.2), headC + top * (headR * 0.4), headR * 0.8, headR * 0.8, s.hair});
      head.parts.push_back({headC + back * (headR * 1.0), headC + back * (headR * 2.2) - top * (headR * 1.6), 1.6 * u, 1.0 * u, s.hair});
      break;
    case Hair::kHood:
      head.parts.push_back({headC + back * (headR * 0.45) + top * (headR * 0.25), headC + back * (headR * 0.2), headR * 1.15, headR * 1.1, s.hair});
      break;
    case Hair::kCrest:
      for (int i = 0; i < 3; ++i)
        head.parts.push_back({headC + top * (headR * 0.5), headC + top * (headR * (1.6 + 0.3 * i)) + back * (headR * (0.6 * i - 0.2)), headR * 0.5, 0.7, s.hair});
      head.parts.push_back({headC + top * (headR * 0.3), headC + top * (headR * 0.35), headR * 0.85, headR * 0.85, s.hair});
      break;
  }

  Image img(kCanvas, kCanvas, kMagenta);
  if (p.aura > 0 && s.aura != 0) drawAura(img, (hip + neckBase) * 0.5, s.height, p.aura, s.aura);
  if (s.scarf) {
    Group scarf{{{neckBase, neckBase + back * (9 * u) + Vec{0, 3 * u}, 1.6 * u, 1.0 * u, s.belt}}, 0.85};
    rasterise(img, scarf, s.outline);
  }
  // Painted back to front from here on. The front arm comes after head and eye, so a raised guard
  // can hide the face.
  rasterise(img, armGroup(shoulder, elbowB, handB, 0.72, false), s.outline);
  rasterise(img, legGroup(kneeB, ankleB, 0.72), s.outline);
  rasterise(img, body, s.outline);
  rasterise(img, legGroup(kneeF, ankleF, 1.0), s.outline);
  rasterise(img, head, s.outline);
  // The eye: one dark pixel toward the front of the face.
  Vec eye = headC + turn(hip + Vec{headR * 0.5, 0}) - hip + top * (headR * 0.1);
  img.set(int(eye.x), int(eye.y), s.outline);
  rasterise(img, armGroup(shoulder, elbowF, handF, 1.0, p.fistF), s.outline);
  if (p.orb) {
    Group orb{{{handF + Vec{3 * u, 0}, handF + Vec{3 * u, 0}, 4.0 * u, 4.0 * u, s.aura ? s.aura : rgb(120, 200, 255)}}, 1.0};
    rasterise(img, orb, shade(orb.parts[0].colour, 0.5));
    img.fillCircle(handF.x + 3 * u, handF.y, 2.0 * u, kWhite);
  }

  // Ground the figure: its lowest pixel sits on the floor, raised by lift.
  int minX = kCanvas, minY = kCanvas, maxX = -1, maxY = -1;
  // Whatever isn't the key counts, the aura included, so a wider aura also widens the sprite and
  // moves offsetX.
  for (int y = 0; y < kCanvas; ++y)
    for (int x = 0; x < kCanvas; ++x)
      if (img.at(x, y) != kMagenta) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  Sprite out;
  if (maxX < 0) {
    out.image = Image(1, 1, kMagenta);
    return out;
  }
  out.image = Image(maxX - minX + 1, maxY - minY + 1, kMagenta);
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) out.image.set(x - minX, y - minY, img.at(x, y));
  // Measured from the fixed foot point and not from the hip, so shiftX survives the crop: minX =
  // 48 gives -12, and the same pose shifted by 5 gives -7.
  out.offsetX = minX - int(kFootX);
  out.above = int(std::lround(p.lift));
  return out;
}

}  // namespace kit
