// Ridges, scattered dots and glowing discs for backgrounds.
#include "scenery.h"

#include <cmath>
#include <vector>

namespace kit {

void drawRidge(Image& img, Rng& rng, int baseY, int amplitude, uint32_t colour, double roughness) {
  // Midpoint displacement over a power-of-two span gives peaks that look eroded, not random.
  int n = 1;
  while (n < img.width) n <<= 1;
  std::vector<double> h(size_t(n) + 1, 0.0);
  h[0] = rng.signedUnit();
  h[size_t(n)] = rng.signedUnit();
  double spread = 1.0;
  for (int step = n; step > 1; step /= 2) {
    for (int i = 0; i < n; i += step)
      h[size_t(i + step / 2)] = (h[size_t(i)] + h[size_t(i + step)]) / 2 + rng.signedUnit() * spread;
    spread *= roughness;
  }
  for (int x = 0; x < img.width; ++x) {
    int top = baseY - int(h[size_t(x)] * amplitude);
    img.fillRect(x, top, 1, img.height - top, colour);
    // A lit rim on the ridge line.
    img.set(x, top, shade(colour, 1.25));
  }
}

void scatter(Image& img, Rng& rng, int count, int y0, int y1, uint32_t colour) {
  for (int i = 0; i < count; ++i) img.set(rng.range(0, img.width - 1), rng.range(y0, y1), colour);
}

void drawOrb(Image& img, int cx, int cy, int r, uint32_t core, uint32_t sky) {
  for (int ring = 4; ring >= 1; --ring)
    img.fillCircle(cx, cy, r + ring * r / 3.0, mix(sky, core, 0.12 * (5 - ring)));
  img.fillCircle(cx, cy, r, core);
}

}  // namespace kit
