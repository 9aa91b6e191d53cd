// Can a player tell the kit's fighters apart from the stages and from each other? Measured on
// the frames the game draws: each fighter at its starting place on every stage, in CIE Lab.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/fight.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace {

struct Lab {
  double l = 0, a = 0, b = 0;
};

double linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double labCurve(double t) {
  return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// A 16-bit pixel (5, 6 and 5 bits) in CIE Lab under D65.
Lab toLab(uint16_t p) {
  const double r = linear(double(p >> 11) / 31.0), g = linear(double((p >> 5) & 0x3F) / 63.0),
               b = linear(double(p & 0x1F) / 31.0);
  const double x = labCurve((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
  const double y = labCurve(0.2126 * r + 0.7152 * g + 0.0722 * b);
  const double z = labCurve((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
  return {116 * y - 16, 500 * (x - y), 200 * (y - z)};
}

double distance(const Lab& p, const Lab& q) {
  return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

std::vector<uint16_t> backBuffer() {
  const platform::Surface& back = *display.back;
  std::vector<uint16_t> pixels;
  for (int32_t y = 0; y < back.height(); ++y)
    pixels.insert(pixels.end(), back.row(y), back.row(y) + back.width());
  return pixels;
}

// The first fighter as drawn over the stage: for each of its pixels, the colour drawn and the
// stage's colour behind it.
struct Seen {
  std::vector<Lab> fighter, behind;
};

Seen firstFighterOn(Fight& fight) {
  // One frame with nobody touching the keys puts both in their stance.
  constexpr StepRules kPlayers = {true, true, true, 1, 1, 1};
  fight.Step(kPlayers, {IdleInput(), IdleInput()});
  const int32_t width = display.back->width(), height = display.back->height();
  fight.set.stage->Draw(fight.state.camera);
  const std::vector<uint16_t> stage = backBuffer();
  EXPECT_TRUE(fight.Draw());
  const std::vector<uint16_t> frame = backBuffer();
  const platform::Rect r = fight.state.warriors[0].status.dst_rect;
  Seen seen;
  for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
    for (int32_t x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      if (frame[i] == stage[i]) continue;
      seen.fighter.push_back(toLab(frame[i]));
      seen.behind.push_back(toLab(stage[i]));
    }
  return seen;
}

// Colour distances: 2.3 is the smallest difference an eye notices side by side; 20 is plainly
// another colour.
constexpr double kStandsOut = 20;
constexpr double kMostInCommon = 50;  // per cent

}  // namespace

class KitContrastTest : public KitGameTest {};

TEST_F(KitContrastTest, EveryFighterStandsOutOnEveryStageAndFromEveryOther) {
  const int32_t n = roster.count;
  std::vector<std::vector<Lab>> looks{size_t(n)};  // each fighter's pixels, as drawn
  std::ostringstream table;
  table << std::fixed << std::setprecision(0);
  for (int32_t f = 0; f < n; ++f) {
    table << "\n" << std::setw(8) << roster.entries[f].name << ":";
    for (int32_t s = 0; s < n; ++s) {
      Fight fight;
      ASSERT_TRUE(fight.Start(f, s, 1));
      const Seen seen = firstFighterOn(fight);
      ASSERT_GT(seen.fighter.size(), 1000u) << roster.entries[f].name << " is drawn";
      if (s == 0) looks[size_t(f)] = seen.fighter;
      // The share of the fighter's pixels plainly unlike the stage behind them.
      size_t apart = 0;
      for (size_t i = 0; i < seen.fighter.size(); ++i)
        apart += distance(seen.fighter[i], seen.behind[i]) >= kStandsOut;
      const double share = 100.0 * double(apart) / double(seen.fighter.size());
      table << std::setw(5) << share;
      EXPECT_GE(share, 72.0) << roster.entries[f].name << " on " << roster.entries[s].name
                             << "'s stage";
    }
  }
  // Fighter against fighter: the share of their pixels the two have in common, by colour (the
  // overlap of their histograms over coarse bins of Lab).
  auto histogram = [](const std::vector<Lab>& pixels) {
    std::map<std::array<int, 3>, double> h;
    for (const Lab& p : pixels)
      h[{int(std::floor(p.l / 10)), int(std::floor(p.a / 12)), int(std::floor(p.b / 12))}] +=
          1.0 / double(pixels.size());
    return h;
  };
  std::vector<std::map<std::array<int, 3>, double>> histograms;
  for (const std::vector<Lab>& look : looks) histograms.push_back(histogram(look));
  table << "\n";
  for (int32_t f = 0; f < n; ++f) {
    table << "\n" << std::setw(8) << roster.entries[f].name << ":";
    for (int32_t g = 0; g < n; ++g) {
      double common = 0;
      for (const auto& [bin, share] : histograms[size_t(f)]) {
        const auto other = histograms[size_t(g)].find(bin);
        if (other != histograms[size_t(g)].end()) common += std::min(share, other->second);
      }
      table << std::setw(5) << 100 * common;
      if (g != f) {
        EXPECT_LE(100 * common, kMostInCommon)
            << roster.entries[f].name << " against " << roster.entries[g].name;
      }
    }
  }
  RecordProperty("contrast", table.str());
  std::cout << "share of each fighter's pixels unlike the stage (rows: fighters, columns: stages), "
               "then the share of their colours two fighters have in common:"
            << table.str() << "\n";
  EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
}
