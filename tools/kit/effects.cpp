// The hit sparks: effects/effects.dat (pictures) and effects/effects.mov (rows 0 to 4).
#include <cmath>
#include <numbers>
#include <string>

#include "parts.h"

namespace kit {
namespace {

// A star burst of the given radius: spikes from the centre, a hot core, hard edges.
Image burst(int radius, int spikes, double twist, uint32_t outer, uint32_t core) {
  int size = radius * 2 + 3;
  Image img(size, size, kMagenta);
  double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double dx = x + 0.5 - c, dy = y + 0.5 - c;
      double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx) + twist;
      double reach = radius * (0.45 + 0.55 * std::pow(std::fabs(std::cos(a * spikes / 2.0)), 6));
      if (r <= reach) img.set(x, y, r < reach * 0.5 ? core : outer);
    }
  img.outline(kMagenta, shade(outer, 0.55));
  return img;
}

// A ring for the guard spark: a flat arc facing the blow.
Image ring(int radius, uint32_t colour) {
  int size = radius * 2 + 3;
  Image img(size, size, kMagenta);
  double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double dx = x + 0.5 - c, dy = y + 0.5 - c, r = std::sqrt(dx * dx + dy * dy);
      if (r <= radius && r >= radius - 3 && dx < radius * 0.2) img.set(x, y, colour);
    }
  return img;
}

}  // namespace

bool makeEffects(Output& out) {
  struct Spark {
    uint32_t outer, core;
    int spikes, sizes[4];
  };
  // Row 0 plain strikes; rows 1 to 3 specials; row 4 (guard) is drawn as rings below.
  const Spark sparks[4] = {
      {rgb(255, 240, 160), kWhite, 8, {4, 8, 10, 6}},
      {rgb(255, 150, 40), rgb(255, 250, 200), 6, {6, 11, 15, 9}},
      {rgb(90, 170, 255), rgb(230, 250, 255), 10, {6, 12, 16, 8}},
      {rgb(220, 90, 255), rgb(255, 220, 255), 5, {7, 12, 14, 10}},
  };
  std::string sheet = "255 0 255\n=image=\n";
  std::string sprites;
  std::string rows;
  std::string frames;
  bool ok = true;
  int image = 0;
  for (int row = 0; row < 5; ++row) {
    rows += std::to_string(row);
    for (int step = 0; step < 4; ++step, ++image) {
      Image pic = row < 4 ? burst(sparks[row].sizes[step], sparks[row].spikes, step * 0.35,
                                  sparks[row].outer, sparks[row].core)
                          : ring(6 + step * 3, step < 2 ? rgb(160, 240, 255) : rgb(90, 160, 230));
      std::string path = "effects/spark" + std::to_string(image) + ".bmp";
      ok = out.bmp(path, pic) && ok;
      sheet += gamePath(path) + "\n";
      sprites += std::to_string(image) + " " + std::to_string(image) + " 0 0\n";
      // Sparks drift a little away from the blow as they fade.
      frames += std::to_string(image) + " " + std::to_string(image) + " " +
                std::to_string(row == 4 ? 0 : step / 2) + " 0 MNv 0\n";
      rows += " " + std::to_string(image);
    }
    rows += " 1 -1\n";
  }
  sheet += "=sprite=\n" + sprites + "-1\n";
  ok = out.text("effects/effects.dat", sheet) && ok;
  return out.text("effects/effects.mov", rows + "-1\n" + frames + "-1\n") && ok;
}

}  // namespace kit
